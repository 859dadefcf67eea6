// The catalogue of reading failures and the reason line: one row of words
// per kind, filled with the failure's arguments, and the place of the token
// that made the reading fail as an editor shows it.
#include "scan/read_failure.h"

#include <cstdio>

#include "base/report.h"
#include "scan/token_reader.h"

namespace {

// Turns the first failure a reading meets into one printed line. While reading, scopes push the
// open sections and items onto the context's stack, and the readers take words for a failure's
// arguments from that stack. Recording stores a kind, an offset and argument copies in the same
// context. Reporting comes last: it looks up the kind's words, fills them in and turns the offset
// into a line and column, so it needs the reader still open with its context intact.
struct ReasonRow {
  ReasonKind kind;
  std::string_view words;
};

// Rows are found by kind, not by position, so their order is free. The words carry no final full
// stop, because reason_line adds it.
constexpr ReasonRow reason_rows[] = {
    {reason_cannot_open, "the file cannot be opened for reading"},
    {reason_empty_file, "the file is empty: expected the header keyword ORVEX_ASCII"},
    {reason_not_header,
     "the file does not begin with the header keyword ORVEX_ASCII (found \"{1}\")"},
    {reason_no_section, "the file ends before its first section: expected \"(\" after the "
                        "header keyword"},
    {reason_file_ends_inside, "the file ends inside the {1} section, opened on line {2}"},
    {reason_file_ends_after_open,
     "the file ends after the \"(\" on line {1}, before a section keyword"},
    {reason_expected_close, "expected \")\" to close {1}, found \"{2}\""},
    {reason_expected_item,
     "expected \"(\" to begin an item or \")\" to close {1}, found \"{2}\""},
    {reason_expected_open, "expected \"(\" after \"{1}\", found \"{2}\""},
    {reason_expected_number, "expected a number after \"{1}\", found \"{2}\""},
    {reason_expected_whole_number, "expected a whole number after \"{1}\", found \"{2}\""},
    {reason_number_out_of_range, "the number \"{1}\" is out of range for {2}"},
    {reason_bad_file_units, "fileUnits \"{1}\" is not one of mil, mm, in"},
    {reason_expected_polygon, "expected poly or pcbPoly in {1}, found \"{2}\""},
    {reason_not_defined, "{1} \"{2}\" is not defined in the {3} section"},
    {reason_section_order, "the {1} section refers to {2}, but no {3} section came before it"},
    {reason_item_without, "{1} item without {2}"},
    {reason_polygon_without_outline, "{1} item of shape type Polygon without shapeOutline"},
    {reason_not_allowed, "a {1} item cannot stand in {2}"},
    {reason_instance_without_definition, "component instance \"{1}\" has no compRef"},
    {reason_instance_without_name,
     "component instance \"{1}\" has no originalName to name its image after"},
    {reason_out_of_memory, "out of memory while reading"},
    {reason_unexplained, "the reading stopped here"},
};

constexpr size_t shown_token_length = 40;

std::string_view words_of(ReasonKind kind) {
  for (const ReasonRow& row : reason_rows)
    if (row.kind == kind) return row.words;
  // Reached for a kind without a row, reason_none among them.
  return "the reading stopped here";
}

void append_hex_byte(std::string& out, unsigned char byte) {
  constexpr char digits[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(digits[byte >> 4]);
  out.push_back(digits[byte & 0x0F]);
}

// The placeholder "{N}" at words[at], N from 1 to 9: its number, else 0.
size_t placeholder_at(std::string_view words, size_t at) {
  // The whole three-character form must fit, so a "{1}" that ends the words still counts, while a
  // lone brace gives 0 and is copied as plain text.
  if (at + 2 >= words.size() || words[at] != '{' || words[at + 2] != '}') return 0;
  const char digit = words[at + 1];
  return (digit >= '1' && digit <= '9') ? static_cast<size_t>(digit - '0') : 0;
}

}  // namespace

std::string shown_token(std::string_view token) {
  std::string out;
  // The limit counts bytes of the token, not characters shown: 41 tab bytes come out as 40 times
  // "\x09" plus "...", 163 characters.
  const bool cut = token.size() > shown_token_length;
  for (char c : token.substr(0, shown_token_length)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126)
      append_hex_byte(out, byte);
    else
      out.push_back(c);
  }
  if (cut) out += "...";
  return out;
}

std::string reason_text(const ReadFailure& failure) {
  const std::string_view words = words_of(failure.kind);
  std::string out;
  for (size_t at = 0; at < words.size();) {
    const size_t number = placeholder_at(words, at);
    if (number == 0) {
      out.push_back(words[at++]);
      continue;
    }
    // A number beyond the arguments given leaves nothing in its place. Arguments are appended
    // without being scanned again, so a token that itself reads "{2}" is shown as it stands.
    if (number <= failure.args.size()) out += shown_token(failure.args[number - 1]);
    at += 3;
  }
  return out;
}

std::string reason_line(std::string_view name, const TextPosition& position,
                        std::string_view reason) {
  std::string line = "# ERROR: ";
  line += name;
  line += ':' + std::to_string(position.line) + ':' + std::to_string(position.column) + ": ";
  line += reason;
  line += ".\n";
  return line;
}

void record_failure_at(TokenReader& tokens, int64_t offset, ReasonKind kind,
                       std::initializer_list<std::string_view> args) {
  ReadFailure& failure = tokens.context.failure;
  // Callers further out may record a broader reason as they give up; it is ignored, and the offset
  // and arguments stay those of the first.
  if (failure.kind != reason_none) return;
  failure.kind = kind;
  failure.offset = offset;
  // Copied into strings because the views may point into the current line, whose text is gone once
  // the next line is read.
  failure.args.assign(args.begin(), args.end());
}

void record_failure(TokenReader& tokens, ReasonKind kind,
                    std::initializer_list<std::string_view> args) {
  record_failure_at(tokens, last_token_offset(tokens), kind, args);
}

bool failure_recorded(const TokenReader& tokens) {
  return tokens.context.failure.kind != reason_none;
}

std::string_view innermost_keyword(const TokenReader& tokens) {
  const auto& open = tokens.context.open_items;
  return open.empty() ? std::string_view() : open.back().keyword;
}

std::string innermost_place(const TokenReader& tokens) {
  const auto& open = tokens.context.open_items;
  if (open.empty()) return "the file";
  const OpenItem& item = open.back();
  // An open pt item gives "the pt item". Scopes pop as the readers return, so this must be asked
  // before the item's scope ends.
  return "the " + std::string(item.keyword) + (item.is_section ? " section" : " item");
}

const OpenItem* current_section(const TokenReader& tokens) {
  const auto& open = tokens.context.open_items;
  // The pointer goes into the open_items vector: opening another item may move the storage, so it
  // must not be kept across that.
  return (!open.empty() && open.front().is_section) ? &open.front() : nullptr;
}

bool section_begun(const TokenReader& tokens, std::string_view keyword) {
  for (std::string_view begun : tokens.context.sections_begun)
    if (begun == keyword) return true;
  return false;
}

SectionScope::SectionScope(TokenReader& tokens, std::string_view keyword, int64_t open_offset)
    : tokens_(tokens) {
  tokens.context.open_items.push_back({keyword, true, open_offset});
  // Unlike the open entry, this one outlives the scope, so section_begun stays true after the
  // section closes. A repeated section is listed once.
  if (!section_begun(tokens, keyword)) tokens.context.sections_begun.push_back(keyword);
}

// Pops whatever is last, so scopes must end in the reverse of the order they began.
SectionScope::~SectionScope() { tokens_.context.open_items.pop_back(); }

void report_read_failure(Report& report, const TokenReader& tokens, std::string_view name) {
  // A copy, so the fallback below can be filled in while the reader stays const.
  ReadFailure failure = tokens.context.failure;
  if (failure.kind == reason_none) {
    failure.kind = reason_unexplained;
    failure.offset = last_token_offset(tokens);
  }
  const TextPosition position = position_of_offset(tokens, failure.offset);
  report_text(report, reason_line(name, position, reason_text(failure)));
}
