// Chunks of text formed on a side thread and handed to the calling thread in
// order through a ring of slots: the side forms the chunks a pattern gives
// it, each into a slot of its own, while the calling thread forms the others
// and puts every chunk into its output in order.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>

#include "base/slot_ring.h"
#include "base/text_out.h"
#include "platform/platform.h"

// A chunk formed on the side thread, or the memory shortage that stopped it.
// A form that ends the work itself (a failure the caller reports) leaves its
// chunk incomplete.
struct TextChunk {
  std::string text;
  bool out_of_memory = false;
  bool complete = true;
};

using TextChunkRing = SlotRing<TextChunk>;

// The side thread's work: every chunk of `count` that `formed_beside` names
// is formed by `form(index)` through `out`, which collects into the chunk's
// slot. A memory shortage is handed on in the slot of the chunk it hit, where
// the calling thread raises it again; the side then stops. A form may give a
// truth: false ends the work after its chunk, which is handed on incomplete.
template <class FormedBeside, class Form>
void form_text_chunks(TextChunkRing& ring, size_t count, FormedBeside formed_beside,
                      TextOut& out, Form form) {
  for (size_t index = 0; index < count; ++index) {
    if (!formed_beside(index)) continue;
    TextChunk& slot = wait_for_empty_slot(ring);
    if (slot_ring_stopped(ring)) return;
    bool complete = true;
    try {
      slot.text.clear();
      out.collect_into(slot.text);
      if constexpr (std::is_void_v<decltype(form(index))>) {
        form(index);
      } else {
        complete = form(index);
      }
      out.flush();
    } catch (const std::bad_alloc&) {
      slot.out_of_memory = true;
      pass_filled_slot(ring);
      return;
    }
    slot.complete = complete;
    pass_filled_slot(ring);
    if (!complete) return;
  }
}

// The calling thread: the next chunk the side formed goes into `out`. False
// when the side ended its work within it.
inline bool put_text_chunk(TextChunkRing& ring, TextOut& out) {
  TextChunk& slot = wait_for_filled_slot(ring);
  if (slot.out_of_memory) throw std::bad_alloc();
  out.put(slot.text);
  const bool complete = slot.complete;
  give_back_slot(ring);
  return complete;
}

// Stops the ring and waits for the side thread on every way out of the
// calling thread's part, a memory shortage there included.
struct TextChunkGuard {
  TextChunkRing& ring;
  SideWork& work;
  ~TextChunkGuard() {
    stop_slot_ring(ring);
    wait_for_side_work(work);
  }
};
