// Places in the input as an editor shows them: the physical line and the
// byte column of an input offset, counted over the input's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A place in the input as an editor shows it: the physical line (every line
// end counts, also one that a backslash joins) and the byte column, both
// counted from 1.
struct TextPosition {
  int32_t line = 0;
  int32_t column = 0;
};

// Counts lines over an input fed in pieces, up to a target offset.
struct PositionCounter {
  int64_t target = 0;
  int64_t seen = 0;
  // Line ends before the target, and the offset just after the last of them.
  int64_t line_ends = 0;
  int64_t line_start = 0;
  // The same over the whole input, for a target at or past its end.
  int64_t all_line_ends = 0;
  int64_t last_line_start = 0;
  int64_t previous_line_start = 0;
  char last = 0;
  char before_last = 0;

  void feed(const char* data, size_t size);
  // The place of the target. One at or past the end of the input gives the
  // last line and the column after its last character.
  TextPosition finish() const;
};

// The place of an offset in a text held in memory.
TextPosition position_in_text(std::string_view text, int64_t offset);
