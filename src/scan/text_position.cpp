// Counting lines and columns up to an input offset.
#include "scan/text_position.h"

namespace {

int32_t clamp(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace

void PositionCounter::feed(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != '\n') continue;
    const int64_t at = seen + static_cast<int64_t>(i);
    if (at < target) {
      line_ends++;
      line_start = at + 1;
    }
    all_line_ends++;
    previous_line_start = last_line_start;
    last_line_start = at + 1;
  }
  if (size >= 2) {
    before_last = data[size - 2];
  } else if (size == 1) {
    before_last = last;
  }
  if (size > 0) last = data[size - 1];
  seen += static_cast<int64_t>(size);
}

TextPosition PositionCounter::finish() const {
  if (target < seen) return {clamp(line_ends + 1), clamp(target - line_start + 1)};
  if (seen == 0) return {1, 1};
  if (last != '\n') return {clamp(all_line_ends + 1), clamp(seen - last_line_start + 1)};
  // The input ends with a line end: its last line is the one that ends
  // there, without the line end's bytes.
  int64_t length = seen - 1 - previous_line_start;
  if (length > 0 && before_last == '\r') length--;
  return {clamp(all_line_ends), clamp(length + 1)};
}

TextPosition position_in_text(std::string_view text, int64_t offset) {
  PositionCounter counter;
  counter.target = offset;
  counter.feed(text.data(), text.size());
  return counter.finish();
}
