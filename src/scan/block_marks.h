// Marks of the bytes of an input block that are not ordinary, a bit for each
// byte, made 16 bytes at a time where the processor can: the splitter of
// lines finds its tokens by these bits instead of looking at every byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes that are not ordinary in a line taken straight from the input
// block: the blanks, and all the others (separators, the quote, stop
// characters, the line end), each repeated over 16 bytes to be compared 16
// bytes at a time. `listed` is false when there are more than the lists
// hold: bytes are then marked one at a time through their classes.
struct WideSplitBytes {
  static constexpr size_t most = 12;
  using Repeated = std::array<uint8_t, 16>;
  alignas(16) std::array<Repeated, most> blanks{};
  alignas(16) std::array<Repeated, most> others{};
  uint8_t blank_count = 0;
  uint8_t other_count = 0;
  bool listed = false;
};

// The lists for the classes of a line taken straight from the input block.
WideSplitBytes wide_split_bytes(const std::array<uint8_t, 256>& plain_classes);

// Bit n stands for the byte n of 64 bytes.
struct BlockMarks {
  uint64_t blanks = 0;
  uint64_t others = 0;
};

// Marks `length` bytes, in sets of 64, with one more set after the last,
// all clear. The bytes past `length` up to the next multiple of 64 are read
// and marked too: they must be readable.
void mark_bytes(const char* bytes, size_t length, const WideSplitBytes& lists,
                const uint8_t* classes, std::vector<BlockMarks>& marks);

// The marks of the 64 bytes from block position `at` on.
inline BlockMarks marks_from(const BlockMarks* marks, size_t at) {
  const BlockMarks& low = marks[at / 64];
  const BlockMarks& high = marks[at / 64 + 1];
  const unsigned shift = static_cast<unsigned>(at % 64);
  // Shifted in two steps, so that no shift is by 64.
  return {(low.blanks >> shift) | ((high.blanks << 1) << (63 - shift)),
          (low.others >> shift) | ((high.others << 1) << (63 - shift))};
}
