// The pieces of a text between blanks, for option usage words and attribute
// values alike.
#pragma once

#include <string_view>
#include <vector>

// The pieces of `text` between blanks; empty pieces are passed over. The
// views point into `text`.
inline std::vector<std::string_view> blank_separated(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t blank = text.find(' ', at);
    if (blank == std::string_view::npos) blank = text.size();
    if (blank > at) pieces.push_back(text.substr(at, blank - at));
    at = blank + 1;
  }
  return pieces;
}
