// The output stream of the design file: the buffered text with the output
// profile, the list-wrapping state and the room for a quoted name that the
// section writers share, and the wrapping of token lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/options.h"
#include "base/text_out.h"

// The decimals of the file units "mil", which a design without a fileUnits
// entry is in.
constexpr int16_t default_resolution_decimals = 2;

struct DesignStream {
  TextOut out;
  OutputProfile profile = OutputProfile::quorvane;
  // Set: the writers keep to the calling thread (Options::one_thread).
  bool one_thread = false;
  // Wrapping state of write_token_list.
  int16_t column = 0;
  int16_t indent = 0;
  // Holds the quoted form of the last name passed to quote_name.
  std::string quoted;
  // Decimals of a number under the basic profile: one per power of ten of
  // the resolution's steps per unit (resolution_decimals).
  int16_t decimals = default_resolution_decimals;
  // The output form of the layer name the last shape was drawn on, and the
  // name it was formed from: shapes come in long runs on the same layer.
  bool layer_text_valid = false;
  int16_t layer_text_number = 0;
  std::string layer_text_source;
  std::string layer_text;
};

// Flag 1: `text` is the list head; otherwise an item, wrapped past column 75.
void write_token_list(DesignStream& stream, int16_t first, std::string_view text);
// As write_token_list for an item whose text is `head`, `joint` and `tail`
// one after the other.
void write_joined_item(DesignStream& stream, std::string_view head, char joint,
                       std::string_view tail);
