// Tests of forming a section's chunks on two threads: every chunk goes out
// once and in order whichever thread formed it, a failed chunk ends the
// section right after its own text, and a memory shortage on either thread
// reaches the caller.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "writer/section_chunks.h"
#include "test_support.h"

namespace {

struct ChunkRun {
  int16_t status = 0;
  std::string output;
  // How many times each chunk was formed.
  std::vector<int> formed;
};

// Forms `count` chunks "<n>\n"; the chunk `failing` writes "<n> half" and
// fails.
ChunkRun form_chunks(bool one_thread, size_t count, size_t failing = SIZE_MAX) {
  StreamToFile file("chunks.out");
  file.stream.one_thread = one_thread;
  ChunkRun run;
  run.formed.assign(count, 0);
  auto form = [&](DesignStream& out, size_t chunk, int) -> int16_t {
    ++run.formed[chunk];
    if (chunk == failing) {
      out.out.put(std::to_string(chunk) + " half");
      return 1;
    }
    out.out.put(std::to_string(chunk) + "\n");
    return 0;
  };
  run.status = form_section_chunks(file.stream, count, form);
  run.output = file.text();
  return run;
}

std::string chunks_up_to(size_t end) {
  std::string text;
  for (size_t chunk = 0; chunk < end; ++chunk) text += std::to_string(chunk) + "\n";
  return text;
}

TEST(SectionChunks, EveryChunkOnceAndInOrder) {
  for (const bool one_thread : {false, true}) {
    for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{23}}) {
      const ChunkRun run = form_chunks(one_thread, count);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output, chunks_up_to(count)) << one_thread << " " << count;
      EXPECT_EQ(run.formed, std::vector<int>(count, 1)) << one_thread << " " << count;
    }
  }
}

// A chunk that fails is the last text of the section, whether the calling
// thread formed it or the side did; what the side formed after it never
// goes out.
TEST(SectionChunks, AFailedChunkEndsTheSectionAfterItsText) {
  for (const bool one_thread : {false, true}) {
    for (size_t failing : {size_t{0}, size_t{1}, size_t{3}, size_t{10}}) {
      const ChunkRun run = form_chunks(one_thread, 23, failing);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.output, chunks_up_to(failing) + std::to_string(failing) + " half")
          << one_thread << " " << failing;
    }
  }
}

TEST(SectionChunks, AShortageOnEitherThreadReachesTheCaller) {
  for (const bool one_thread : {false, true}) {
    for (size_t short_at : {size_t{2}, size_t{3}}) {
      StreamToFile file("chunks.out");
      file.stream.one_thread = one_thread;
      auto form = [&](DesignStream& out, size_t chunk, int) -> int16_t {
        if (chunk == short_at) throw std::bad_alloc();
        out.out.put("x");
        return 0;
      };
      EXPECT_THROW(form_section_chunks(file.stream, 9, form), std::bad_alloc)
          << one_thread << " " << short_at;
      file.text();
    }
  }
}

}  // namespace
