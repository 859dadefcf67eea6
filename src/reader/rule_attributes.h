// The routing-rule vocabulary of nets and net classes, the attr entry that
// nets, classes, class pairs and globalAttrs share, the reader of netclass
// entries, and the small entry-list loop every netlist reader is built on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "design/design.h"
#include "base/report.h"
#include "scan/ascii_case.h"
#include "scan/read_failure.h"
#include "scan/token_reader.h"

// ---- The attr entry: (attr name value ...) ----

// Reads the two tokens after "attr": the attribute name and the attribute
// value, whatever they are (also "(" or ")"). 1 when either read fails.
int16_t read_attr_entry(TokenReader& tokens, std::string& name, std::string& value);
// Consumes the rest of the attr entry after its value: a value "(" is stepped
// back first, then everything up to and including the ")" closing the entry
// is skipped. 1 when the input ends first.
int16_t finish_attr_entry(TokenReader& tokens, const std::string& value);

// ---- Value kinds of the vocabulary ----

// "yes", "1" or "true", ignoring case.
bool is_yes_word(std::string_view text);
// "no", "0" or "false", ignoring case.
bool is_no_word(std::string_view text);
// The dimension held in the text, in design units (0 when it does not start
// with a number).
float dimension_value(const DesignState& design, std::string_view text);

// Clearance and coupling attributes of class pairs (nets and classes take
// them through apply_rule_attr). Each returns true when the name is one of
// its vocabulary (and then acts).
bool apply_clearance_attr(const DesignState& design, ClearanceTable& clearance,
                          std::string_view attr_name, std::string_view value);
bool apply_coupling_attr(const DesignState& design, ClassPairRule& rule,
                         std::string_view attr_name, std::string_view value);

// Applies one attribute of a net or net class to its rule set; `owner_name`
// names the net or class in message 17. 0, or 1 when a VIASTYLE value names no
// via style (message 17 printed) or memory runs out for a copy of the text
// or for the rare values (message 1 printed).
int16_t apply_rule_attr(DesignState& design, Report& report, RuleSet& rules,
                        std::string_view owner_name, std::string_view attr_name,
                        std::string_view value);

// Records why apply_rule_attr failed on the value just read: a VIASTYLE
// naming no via style (a memory shortage is told by the reader frame).
// Gives 1.
int16_t record_rule_attr_failure(TokenReader& tokens, std::string_view value);

// Entered right after the keyword "netclass"; adds one NetClass.
int16_t read_net_class(TokenReader& tokens, DesignState& design, Report& report);

// ---- Entry lists ----

// What an entry reader works on: the run's state and the record being read
// (void at the section level).
template <class Record>
struct EntryContext {
  DesignState& design;
  Report& report;
  Record* record;
};

template <class Record>
struct EntryRow {
  std::string_view keyword;
  int16_t (*read)(TokenReader&, EntryContext<Record>&);
};

// 0 when the token just read ends a list: next_token_is reported "not (" and
// the token is ")". Any other token is recorded as the failure.
inline int16_t list_end_status(TokenReader& tokens, int16_t open_status, std::string_view text) {
  if (open_status == 1 && text == ")") return 0;
  if (open_status == 1)
    record_failure(tokens, reason_expected_item, {innermost_place(tokens), text});
  return 1;
}

// Reads the next token, which must be ")".
inline int16_t expect_close(TokenReader& tokens) {
  std::string_view text;
  if (next_token_view(tokens, text) != 0) return 1;
  if (text == ")") return 0;
  record_failure(tokens, reason_expected_close, {innermost_place(tokens), text});
  return 1;
}

// A list's quick way to its most common entry: called right after an
// entry's "(", it reads the whole entry and gives true, the entry's status
// in `status`, when the entry has the form it knows; otherwise it gives
// false and leaves the reader as it was. A list without one has this.
struct NoQuickEntry {
  template <class Context>
  bool operator()(TokenReader&, Context&, int16_t&) const {
    return false;
  }
};

// Reads "(" keyword ... entries up to the list's ")", handing each entry to
// the row of its keyword (ignoring case) and skipping entries of any other
// keyword whole; `quick` may read an entry first. 1 on the first failure.
template <class Record, size_t N, class Quick = NoQuickEntry>
int16_t read_entry_list(TokenReader& tokens, EntryContext<Record>& context,
                        const std::array<EntryRow<Record>, N>& rows, Quick quick = {}) {
  std::string_view text;
  int16_t open_status;
  while ((open_status = next_token_view_is(tokens, "(", text)) == 0) {
    int16_t quick_status = 0;
    if (quick(tokens, context, quick_status)) {
      if (quick_status != 0) return 1;
      continue;
    }
    if (next_token_view(tokens, text) != 0) return 1;
    const EntryRow<Record>* match = nullptr;
    for (const EntryRow<Record>& row : rows) {
      if (equals_ignore_case(text, row.keyword)) {
        match = &row;
        break;
      }
    }
    if (match == nullptr) {
      if (skip_to_close(tokens) != 0) return 1;
      continue;
    }
    ItemScope open(tokens, match->keyword);
    if (match->read(tokens, context) != 0) return 1;
  }
  return list_end_status(tokens, open_status, text);
}
