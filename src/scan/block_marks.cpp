// Marks of the bytes of an input block that are not ordinary.
#include "scan/block_marks.h"

#include "scan/char_classes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// Turns every 64 bytes of input into two 64-bit masks, one for blanks and one for all other bytes
// that are not ordinary, so an ordinary byte is clear in both. wide_split_bytes first sorts a
// class table into byte lists; mark_bytes then compares against those lists with SSE2 where it is
// compiled in and the lists are complete, and otherwise looks up each byte's class. The two ways
// agree only when the lists were built from the same classes.
inline uint64_t mask_bits(__m128i matches, int part) {
  // Widened to 64 bits before the shift, since part 3 moves its 16 bits up by 48.
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(matches))) << (16 * part);
}

// The bits of the 64 bytes in `parts` that equal one of the listed bytes.
inline uint64_t matches_of(const __m128i (&parts)[4], const WideSplitBytes::Repeated* bytes,
                           size_t count) {
  __m128i found[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                      _mm_setzero_si128()};
  for (size_t index = 0; index < count; ++index) {
    // This load needs a 16-byte aligned address, which the alignas on the lists and their 16-byte
    // entries provide.
    const __m128i byte = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[index].data()));
    for (int part = 0; part < 4; ++part)
      found[part] = _mm_or_si128(found[part], _mm_cmpeq_epi8(parts[part], byte));
  }
  return mask_bits(found[0], 0) | mask_bits(found[1], 1) | mask_bits(found[2], 2) |
         mask_bits(found[3], 3);
}

void mark_by_lists(const char* bytes, size_t chunks, const WideSplitBytes& lists,
                   BlockMarks* marks) {
  for (size_t chunk = 0; chunk < chunks; ++chunk, bytes += 64) {
    const __m128i parts[4] = {
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 32)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 48)),
    };
    marks[chunk].blanks = matches_of(parts, lists.blanks.data(), lists.blank_count);
    marks[chunk].others = matches_of(parts, lists.others.data(), lists.other_count);
  }
}
#endif

// One byte at a time, for any classes.
void mark_by_classes(const char* bytes, size_t chunks, const uint8_t* classes,
                     BlockMarks* marks) {
  for (size_t chunk = 0; chunk < chunks; ++chunk, bytes += 64) {
    uint64_t blanks = 0;
    uint64_t others = 0;
    for (int index = 0; index < 64; ++index) {
      const uint8_t kind = classes[static_cast<unsigned char>(bytes[index])];
      // A blank at index 5 sets bit 5 here and leaves it clear in `others`.
      blanks |= static_cast<uint64_t>(kind == char_blank) << index;
      others |= static_cast<uint64_t>(kind != char_blank && kind != char_ordinary) << index;
    }
    marks[chunk] = {blanks, others};
  }
}

}  // namespace

void mark_bytes(const char* bytes, size_t length, const WideSplitBytes& lists,
                const uint8_t* classes, std::vector<BlockMarks>& marks) {
  // Rounds up: 65 bytes take 2 sets, 0 bytes take none.
  const size_t chunks = (length + 63) / 64;
  marks.resize(chunks + 1);
  // Cleared explicitly because resize keeps old entries of a reused vector; marks_from reads this
  // set when its position lies in the last 64 bytes.
  marks[chunks] = {};
#if defined(__SSE2__)
  if (lists.listed) {
    mark_by_lists(bytes, chunks, lists, marks.data());
    return;
  }
#endif
  mark_by_classes(bytes, chunks, classes, marks.data());
}

WideSplitBytes wide_split_bytes(const std::array<uint8_t, 256>& plain_classes) {
  WideSplitBytes bytes;
  bytes.listed = true;
  for (size_t value = 0; value < plain_classes.size(); ++value) {
    const uint8_t kind = plain_classes[value];
    if (kind == char_ordinary) continue;
    const bool blank = kind == char_blank;
    uint8_t& count = blank ? bytes.blank_count : bytes.other_count;
    // A thirteenth byte of one kind does not fit, so the lists are incomplete and mark_bytes must
    // go by classes.
    if (count == WideSplitBytes::most) {
      bytes.listed = false;
      continue;
    }
    (blank ? bytes.blanks : bytes.others)[count++].fill(static_cast<uint8_t>(value));
  }
  return bytes;
}
