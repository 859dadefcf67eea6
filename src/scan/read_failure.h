// Why reading an input failed and where: the catalogue of reasons (one row
// of words per kind of failure), the recording of a failure in the reading's
// context (the first failure recorded wins), the items open while reading,
// which the reasons name, and the reason line printed before the
// reading-aborted message: "# ERROR: NAME:LINE:COLUMN: REASON.". The records
// themselves are in scan/reading_context.h, which the token reader holds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "scan/reading_context.h"
#include "scan/token_reader.h"

struct Report;
struct TextPosition;
struct TokenReader;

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

// Marks an item open for as long as it lives. Inline, as every item read
// opens one.
class ItemScope {
 public:
  ItemScope(TokenReader& tokens, std::string_view keyword) : tokens_(tokens) {
    tokens.context.open_items.push_back({keyword, false, 0});
  }
  ~ItemScope() { tokens_.context.open_items.pop_back(); }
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
