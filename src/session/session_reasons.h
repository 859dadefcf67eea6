// The reasons a session file does not read, kept in one catalogue: each kind
// has one row with its words, and "%s" in a row takes the next argument.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum SessionReason : int32_t {
  reason_empty_file = 0,
  reason_session_open,      // found
  reason_session_keyword,   // found
  reason_list_close,        // list, found
  reason_list_item,         // list, found
  reason_list_keyword,      // found
  reason_number,            // found
  reason_number_range,      // found
  reason_name,              // found
  reason_ends_inside,       // list, line
  reason_unclosed_quote,
  reason_no_routes,
  reason_no_resolution,     // list
  reason_second_list,       // inner list, outer list
  reason_unknown_unit,      // found
  reason_resolution_steps,  // found
  reason_odd_count,         // figure word
  reason_qarc_numbers,
  reason_no_figure,
  reason_second_figure,
  reason_via_place,
  reason_side,              // found
  reason_quote_character,   // found
  reason_text_after,        // found
};

// The reason's words with its arguments filled in (without final period).
std::string session_reason_text(SessionReason reason,
                                std::initializer_list<std::string_view> arguments = {});
