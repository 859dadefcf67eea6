// Token lists of the design file: a list head, then items that wrap to a new
// line indented under the head once they would pass column 75.
#include "writer/design_stream.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int line_width = 75;

int16_t clamp_to_short(long long value) {
  return static_cast<int16_t>(std::clamp<long long>(value, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// Moves on past an item of `size` bytes, starting a new line first when
// the item would pass the line's width, and writes the blank before it.
void start_item(DesignStream& stream, size_t size) {
  const long long length = static_cast<long long>(size);
  long long column = stream.column + length + 1;
  if (column > line_width) {
    stream.out.put_char('\n');
    stream.out.put(std::string(static_cast<size_t>(std::max<int16_t>(stream.indent, 0)), ' '));
    column = stream.indent + length + 1;
  }
  stream.column = clamp_to_short(column);
  stream.out.put_char(' ');
}

}  // namespace

void write_token_list(DesignStream& stream, int16_t first, std::string_view text) {
  if (first == 1) {
    stream.out.put(text);
    stream.column = clamp_to_short(static_cast<long long>(text.size()));
    stream.indent = stream.column;
    return;
  }
  start_item(stream, text.size());
  stream.out.put(text);
}

void write_joined_item(DesignStream& stream, std::string_view head, char joint,
                       std::string_view tail) {
  start_item(stream, head.size() + 1 + tail.size());
  stream.out.put(head);
  stream.out.put_char(joint);
  stream.out.put(tail);
}
