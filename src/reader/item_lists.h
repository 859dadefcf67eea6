// Walking the item lists of the input: a list is a run of "(" keyword ... ")"
// items ended by the list's own ")". Each item is handed to a reader that
// consumes it up to and including its ")"; keyword dispatch goes through
// tables of rows. Also the small "value, then ')'" item readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "design/design.h"
#include "scan/ascii_case.h"
#include "scan/read_failure.h"
#include "scan/token_reader.h"

// What an item reader gives back. list_ended: the reader has consumed the
// rest of the list, its ")" included, and the list is complete.
enum ItemOutcome : int16_t {
  item_read = 0,
  item_failed = 1,
  list_ended = 2,
};

// One row of a keyword table: the keyword (compared ignoring ASCII case) and
// the reader of the item it starts, entered right after the keyword.
template <class Context>
struct ItemRule {
  std::string_view keyword;
  int16_t (*read)(Context&);
};

// One row of a table of words (compared ignoring ASCII case) and the codes
// they stand for.
struct WordCode {
  std::string_view word;
  int16_t code;
};

// The code of the first row naming the word, or `otherwise`.
template <size_t N>
int16_t code_for_word(const WordCode (&table)[N], std::string_view word, int16_t otherwise) {
  for (const WordCode& row : table)
    if (equals_ignore_case(row.word, word)) return row.code;
  return otherwise;
}

// Records that a list goes on with `found`, neither "(" nor ")".
void record_list_end_failure(TokenReader& tokens, std::string_view found);

// Walks a list: while "(" comes, reads the item keyword and hands it to
// read_item(keyword), which gives an ItemOutcome. The keyword is a view of
// the token, valid until read_item reads the next token. 0 when the list ends
// with ")", 1 on any failure.
template <class ReadItem>
int16_t read_item_list(TokenReader& tokens, ReadItem&& read_item) {
  std::string_view token;
  for (;;) {
    if (next_token_view(tokens, token) != 0) return 1;
    if (token != "(") {
      if (token == ")") return 0;
      record_list_end_failure(tokens, token);
      return 1;
    }
    if (next_token_view(tokens, token) != 0) return 1;
    const int16_t outcome = read_item(token);
    if (outcome == list_ended) return 0;
    if (outcome != item_read) return 1;
  }
}

// read_item_list that also hands read_item(keyword, open) the input offset
// of the item's "(". For the lists whose byte places are recorded.
template <class ReadItem>
int16_t read_item_list_at(TokenReader& tokens, ReadItem&& read_item) {
  std::string_view token;
  for (;;) {
    if (next_token_view(tokens, token) != 0) return 1;
    if (token != "(") return token == ")" ? 0 : 1;
    const int64_t open = last_token_offset(tokens);
    if (next_token_view(tokens, token) != 0) return 1;
    const int16_t outcome = read_item(token, open);
    if (outcome == list_ended) return 0;
    if (outcome != item_read) return 1;
  }
}

// Skips the item being read, up to and including its ")".
inline int16_t skip_item(TokenReader& tokens) {
  return skip_to_close(tokens) == 0 ? item_read : item_failed;
}

// Reads one item by the first row of `rules` naming its keyword; an item no
// row names is skipped whole.
template <class Context, size_t N>
int16_t read_item_by_rule(Context& context, const ItemRule<Context> (&rules)[N],
                          std::string_view keyword) {
  for (const ItemRule<Context>& rule : rules) {
    if (equals_ignore_case(rule.keyword, keyword)) {
      ItemScope open(context.tokens, rule.keyword);
      return rule.read(context);
    }
  }
  return skip_item(context.tokens);
}

// Walks a list whose items are all dispatched by `rules`.
template <class Context, size_t N>
int16_t read_item_list(Context& context, const ItemRule<Context> (&rules)[N]) {
  return read_item_list(context.tokens, [&](std::string_view keyword) {
    return read_item_by_rule(context, rules, keyword);
  });
}

// The kinds of records that items name, for the reasons of a name that
// names none.
enum class Reference : uint8_t {
  net,
  pad_style,
  via_style,
  pattern,
  comp_def,
  comp_inst,
};

// Records that `name` (the token handed out last, or the one at `offset`)
// names no record of the kind: not defined where such records are, or, when
// that section has not begun yet, read before it.
void record_undefined(TokenReader& tokens, Reference reference, std::string_view name);
void record_undefined_at(TokenReader& tokens, int64_t offset, Reference reference,
                         std::string_view name);
// Records that the item being read ended without the item `missing`.
void record_item_without(TokenReader& tokens, std::string_view item, std::string_view missing);

// Records that `found` came where the item's ")" was due; false.
bool record_close_missing(TokenReader& tokens, std::string_view found);
// True when the next token is ")" (consumed either way); a different token
// is recorded as the failure. Inline, as nearly every item ends with it.
inline bool close_follows(TokenReader& tokens) {
  std::string_view token;
  if (next_token_view(tokens, token) != 0) return false;
  if (token.size() == 1 && token[0] == ')') return true;
  return record_close_missing(tokens, token);
}
// An item holding one value, then its ")": 0 on success, 1 otherwise.
int16_t read_closed_word(TokenReader& tokens, std::string& word);
int16_t read_closed_short(TokenReader& tokens, int16_t& value);
int16_t read_closed_real(TokenReader& tokens, float& value);
int16_t read_closed_number(TokenReader& tokens, const DesignState& design, float& value);
int16_t read_closed_point(TokenReader& tokens, DesignState& design, Point*& point);
// A point item whose coordinates are copied into a point held by value; it
// is left as it was when the item fails.
int16_t read_closed_coordinates(TokenReader& tokens, DesignState& design, Point& at);
// An item whose word counts as a yes when it is "True", in any letter case.
int16_t read_closed_truth(TokenReader& tokens, int32_t& flag);
// An item naming a net of the netlist: 1 when no net has the name, as an
// object on a net the netlist never defined cannot be written. The name is
// looked up before the ")" is read.
int16_t read_closed_net(TokenReader& tokens, const DesignState& design, Net*& net);
