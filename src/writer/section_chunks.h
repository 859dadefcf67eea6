// The chunks of a section formed on two threads: where a second thread can be
// had it forms some chunks into buffers of its own while the calling thread
// forms the others straight into the stream, and every chunk goes into the
// stream in order, so the bytes are those of a run in one thread. The
// sections cut themselves into chunks; a chunk is formed by one thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/text_chunks.h"
#include "platform/platform.h"
#include "writer/design_stream.h"

// Which chunks the side thread forms, in a repeating pattern: three of every
// five, as the calling thread also hands every chunk on to the stream.
inline constexpr bool chunk_beside_pattern[] = {false, true, false, true, true};

inline bool chunk_formed_beside(size_t chunk) {
  return chunk_beside_pattern[chunk % std::size(chunk_beside_pattern)];
}

// Chunk buffers in flight between the threads.
inline constexpr size_t section_chunk_slots = 4;

// What each thread keeps of its own between the chunks it forms, on cache
// lines of its own: next to each other, the two would travel between the
// processors at every write.
template <class State>
struct alignas(cache_line_size) ThreadOwn {
  State state;
};

template <class Form>
struct SideSection {
  Form& form;
  size_t count;
  TextChunkRing ring;
  alignas(cache_line_size) DesignStream stream;

  SideSection(Form& chunk_form, size_t chunk_count) : form(chunk_form), count(chunk_count) {}
};

template <class Form>
void form_section_chunks_beside(void* data) {
  SideSection<Form>& side = *static_cast<SideSection<Form>*>(data);
  form_text_chunks(side.ring, side.count, chunk_formed_beside, side.stream.out,
                   [&side](size_t chunk) { return side.form(side.stream, chunk, 1) == 0; });
}

// 2 when no second thread can be had: nothing is formed then.
template <class Form>
int16_t form_section_on_two_threads(DesignStream& stream, size_t count, Form& form) {
  SideSection<Form> side(form, count);
  side.stream.profile = stream.profile;
  side.stream.decimals = stream.decimals;
  if (!open_slot_ring(side.ring, section_chunk_slots)) return 2;
  SideWork work;
  work.run = form_section_chunks_beside<Form>;
  work.data = &side;
  if (!start_side_work_beside(work)) return 2;
  TextChunkGuard guard{side.ring, work};
  for (size_t chunk = 0; chunk < count; ++chunk) {
    if (!chunk_formed_beside(chunk)) {
      if (form(stream, chunk, 0) != 0) return 1;
    } else if (!put_text_chunk(side.ring, stream.out)) {
      return 1;
    }
  }
  return 0;
}

// Forms chunks 0 to count - 1 of a section into `stream` through
// `form(stream, chunk, thread)`, which gives a status (1 ends the section
// after that chunk; thread is 0 on the calling thread and 1 on the side, for
// what each thread keeps of its own). On two threads unless the stream keeps
// to one or there is only one chunk. 0, or 1 after the first failed chunk.
template <class Form>
int16_t form_section_chunks(DesignStream& stream, size_t count, Form& form) {
  int16_t status = 2;
  if (!stream.one_thread && count > 1) status = form_section_on_two_threads(stream, count, form);
  if (status != 2) return status;
  for (size_t chunk = 0; chunk < count; ++chunk)
    if (form(stream, chunk, 0) != 0) return 1;
  return 0;
}
