// What a reading records about where it is and why it failed: the kinds of
// failure, the failure record (its kind, its arguments and the offset of the
// token that made it fail) and the items and sections open while reading.
// The token reader carries one; scan/read_failure fills it in and reports it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every way a reading can fail. Each kind has one row of words in the
// catalogue; its arguments fill the row's placeholders {1}, {2}, ... in order.
enum ReasonKind : int16_t {
  reason_none = 0,
  reason_cannot_open,            // (none)
  reason_empty_file,             // (none)
  reason_not_header,             // found
  reason_no_section,             // (none)
  reason_file_ends_inside,       // section, line of its "("
  reason_file_ends_after_open,   // line of the "("
  reason_expected_close,         // where ("the pt item"), found
  reason_expected_item,          // where, found
  reason_expected_open,          // keyword, found
  reason_expected_number,        // keyword, found
  reason_expected_whole_number,  // keyword, found
  reason_number_out_of_range,    // number, keyword
  reason_bad_file_units,         // found
  reason_expected_polygon,       // where, found
  reason_not_defined,            // what ("net"), name, section
  reason_section_order,          // section, what ("nets"), section
  reason_item_without,           // item, missing item
  reason_polygon_without_outline,  // item
  reason_not_allowed,            // item, where
  reason_instance_without_definition,  // name
  reason_instance_without_name,  // name
  reason_out_of_memory,          // (none)
  reason_unexplained,            // (none)
};

// The failure of a reading: its kind, the arguments of its words (as read,
// not yet shown), and the input offset of the token that made it fail.
struct ReadFailure {
  ReasonKind kind = reason_none;
  std::vector<std::string> args;
  int64_t offset = 0;
};

// An item or section open while reading; the keyword is one of the readers'
// own constant words. A section keeps the offset of its "(".
struct OpenItem {
  std::string_view keyword;
  bool is_section = false;
  int64_t open_offset = 0;
};

// What the readers tell about where they are, and the failure of the reading.
struct ReadingContext {
  std::vector<OpenItem> open_items;  // innermost last
  std::vector<std::string_view> sections_begun;
  ReadFailure failure;
};
