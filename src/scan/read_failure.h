// Why reading an input failed and where: the catalogue of reasons (one row
// of words per kind of failure), the failure record a reading fills in (the
// first failure recorded wins), the items open while reading, which the
// reasons name, and the reason line printed before the reading-aborted
// message: "# ERROR: NAME:LINE:COLUMN: REASON.".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct Report;
struct TextPosition;
struct TokenReader;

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

// The words of a reason, arguments filled in.
std::string reason_text(const ReadFailure& failure);
// A token as a reason shows it: at most 40 characters, then "..." when cut;
// bytes below 32 and above 126 as \xHH.
std::string shown_token(std::string_view token);
// "# ERROR: NAME:LINE:COLUMN: REASON.\n"
std::string reason_line(std::string_view name, const TextPosition& position,
                        std::string_view reason);

// Records a failure at the token handed out last, or at `offset`, unless one
// has been recorded already.
void record_failure(TokenReader& tokens, ReasonKind kind,
                    std::initializer_list<std::string_view> args = {});
void record_failure_at(TokenReader& tokens, int64_t offset, ReasonKind kind,
                       std::initializer_list<std::string_view> args = {});
bool failure_recorded(const TokenReader& tokens);

// The innermost open item's keyword, and its description ("the pt item",
// "the library section"); empty, and "the file", when none is open.
std::string_view innermost_keyword(const TokenReader& tokens);
std::string innermost_place(const TokenReader& tokens);
// The outermost open section, or null.
const OpenItem* current_section(const TokenReader& tokens);
bool section_begun(const TokenReader& tokens, std::string_view keyword);

// Marks an item open for as long as it lives.
class ItemScope {
 public:
  ItemScope(TokenReader& tokens, std::string_view keyword);
  ~ItemScope();
  ItemScope(const ItemScope&) = delete;
  ItemScope& operator=(const ItemScope&) = delete;

 private:
  TokenReader& tokens_;
};

// Marks a top-level section open (its "(" was the token handed out last)
// and begun, for as long as it lives.
class SectionScope {
 public:
  SectionScope(TokenReader& tokens, std::string_view keyword, int64_t open_offset);
  ~SectionScope();
  SectionScope(const SectionScope&) = delete;
  SectionScope& operator=(const SectionScope&) = delete;

 private:
  TokenReader& tokens_;
};

// Prints the reason line of the failure recorded in `tokens`, for the input
// `name`; a reading that failed without recording why is reported as
// unexplained at the token handed out last.
void report_read_failure(Report& report, const TokenReader& tokens, std::string_view name);
