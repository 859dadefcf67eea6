// Two independent pieces of the merge's work run at once: one in the
// caller's thread, the other beside it. Each piece writes only its own
// results, so the outcome is the same whether they ran side by side or one
// after the other.
#pragma once

#include <exception>

#include "platform/platform.h"

template <class Beside>
struct SideTask {
  Beside& beside;
  std::exception_ptr failure;
  SideWork work;

  static void run(void* record) {
    auto& task = *static_cast<SideTask*>(record);
    try {
      task.beside();
    } catch (...) {
      task.failure = std::current_exception();
    }
  }
};

// Waits for the side work on every way out of the caller's piece.
struct SideWait {
  SideWork& work;
  ~SideWait() { wait_for_side_work(work); }
};

// Runs `here` in the caller's thread while `beside` runs beside it, and
// returns when both have finished; in one thread (`one_thread`, or no
// thread to be had) `here` runs first, then `beside`. A failure of `here`
// (a memory shortage) leaves after `beside` has finished; one of `beside`
// is raised in the caller once both have.
template <class Here, class Beside>
void run_side_by_side(bool one_thread, Here&& here, Beside&& beside) {
  if (one_thread) {
    here();
    beside();
    return;
  }
  SideTask<Beside> task{beside, nullptr, SideWork{}};
  task.work.run = &SideTask<Beside>::run;
  task.work.data = &task;
  start_side_work(task.work);
  {
    SideWait wait{task.work};
    here();
  }
  if (task.failure) std::rethrow_exception(task.failure);
}
