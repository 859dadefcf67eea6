// Marks of the bytes of an input block that are not ordinary, a bit for each
// byte, made 16 bytes at a time where the processor can: the splitter of
// lines finds its tokens by these bits instead of looking at every byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The groups of bytes that are not ordinary in a line taken straight from
// the input block: blanks, separators, and the hard bytes (the quote, stop
// characters, the line end) that the splitter looks at one by one.
enum MarkGroup : uint8_t {
  mark_blank = 0,
  mark_separator,
  mark_hard,
};
constexpr size_t mark_group_count = 3;

// The bytes of each group, each repeated over 16 bytes to be compared 16
// bytes at a time. `listed` is false when a group has more than its list
// holds: bytes are then marked one at a time through their classes.
struct WideSplitBytes {
  static constexpr size_t most = 12;
  using Repeated = std::array<uint8_t, 16>;
  alignas(16) std::array<std::array<Repeated, most>, mark_group_count> lists{};
  std::array<uint8_t, mark_group_count> counts{};
  bool listed = false;
};

// The lists for the classes of a line taken straight from the input block.
WideSplitBytes wide_split_bytes(const std::array<uint8_t, 256>& plain_classes);

// Bit n stands for the byte n of 64 bytes.
struct BlockMarks {
  uint64_t blanks = 0;
  uint64_t separators = 0;
  uint64_t hard = 0;
};

// Marks `length` bytes, in sets of 64, with one more set after the last,
// all clear. The bytes past `length` up to the next multiple of 64 are read
// and marked too: they must be readable.
void mark_bytes(const char* bytes, size_t length, const WideSplitBytes& lists,
                const uint8_t* classes, std::vector<BlockMarks>& marks);

// The bits from bit `shift` of `low` on, followed by those of `high`.
inline uint64_t bits_from(uint64_t low, uint64_t high, unsigned shift) {
  // Shifted in two steps, so that no shift is by 64.
  return (low >> shift) | ((high << 1) << (63 - shift));
}

// The marks of the 64 bytes from block position `at` on.
inline BlockMarks marks_from(const BlockMarks* marks, size_t at) {
  const BlockMarks& low = marks[at / 64];
  const BlockMarks& high = marks[at / 64 + 1];
  const unsigned shift = static_cast<unsigned>(at % 64);
  return {bits_from(low.blanks, high.blanks, shift),
          bits_from(low.separators, high.separators, shift),
          bits_from(low.hard, high.hard, shift)};
}
