// A ring of slots handed between two threads in order: one thread fills a
// slot and passes it on, the other takes the filled slots in the order they
// were filled and gives each back once it is done with it. The ring's few
// slots bound the memory of the work in flight however long the work is.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/platform.h"

// The size of the processor's cache line: what two threads write often is
// kept on lines of its own.
inline constexpr size_t cache_line_size = 64;

template <typename Slot>
struct SlotRing {
  std::vector<Slot> slots;
  SideSignal empty_slots;   // slots the filling side may take
  SideSignal filled_slots;  // slots the taking side may take
  alignas(cache_line_size) size_t next_to_fill = 0;
  // Written by the taking side alone; the filling side may read it to see
  // how far behind the taking side is.
  alignas(cache_line_size) std::atomic<size_t> next_to_take{0};
  // Set by the taking side when it needs no more slots: the filling side
  // stops at its next slot.
  alignas(cache_line_size) std::atomic<bool> stopped{false};

  SlotRing() = default;
  SlotRing(const SlotRing&) = delete;
  SlotRing& operator=(const SlotRing&) = delete;
  ~SlotRing() {
    close_side_signal(empty_slots);
    close_side_signal(filled_slots);
  }
};

// Makes `count` empty slots. False when the system gives no signals; the
// ring is then not to be used.
template <typename Slot>
bool open_slot_ring(SlotRing<Slot>& ring, size_t count) {
  ring.slots.resize(count);
  if (!open_side_signal(ring.empty_slots, static_cast<unsigned>(count))) return false;
  return open_side_signal(ring.filled_slots, 0);
}

// The filling side: the next slot to fill, once the taking side has given
// it back.
template <typename Slot>
Slot& wait_for_empty_slot(SlotRing<Slot>& ring) {
  wait_side_signal(ring.empty_slots);
  return ring.slots[ring.next_to_fill % ring.slots.size()];
}

template <typename Slot>
void pass_filled_slot(SlotRing<Slot>& ring) {
  ++ring.next_to_fill;
  raise_side_signal(ring.filled_slots);
}

// The taking side: the next filled slot, in the order of filling.
template <typename Slot>
Slot& wait_for_filled_slot(SlotRing<Slot>& ring) {
  wait_side_signal(ring.filled_slots);
  return ring.slots[ring.next_to_take.load(std::memory_order_relaxed) % ring.slots.size()];
}

template <typename Slot>
void give_back_slot(SlotRing<Slot>& ring) {
  ring.next_to_take.store(ring.next_to_take.load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
  raise_side_signal(ring.empty_slots);
}

// The filling side: the slots passed on that the taking side has not given
// back yet, the one it works on included. A glance, which may be behind.
template <typename Slot>
size_t slots_not_given_back(const SlotRing<Slot>& ring) {
  return ring.next_to_fill - ring.next_to_take.load(std::memory_order_relaxed);
}

// The taking side needs no more: the filling side sees it before it fills
// its next slot, and a filling side waiting for an empty slot gets one.
template <typename Slot>
void stop_slot_ring(SlotRing<Slot>& ring) {
  ring.stopped.store(true, std::memory_order_release);
  raise_side_signal(ring.empty_slots);
}

template <typename Slot>
bool slot_ring_stopped(const SlotRing<Slot>& ring) {
  return ring.stopped.load(std::memory_order_acquire);
}
