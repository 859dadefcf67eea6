// The small item readers shared by the section readers: one value, then the
// item's ")".
#include "reader/item_lists.h"

#include "scan/numbers.h"
#include "scan/read_failure.h"

namespace {

struct ReferenceRow {
  Reference reference;
  std::string_view singular;
  std::string_view plural;
  std::string_view defining_section;  // a section keyword of the reader frame
};

// Every Reference value needs a row here: record_undefined_at records no failure for a kind it
// cannot find.
constexpr ReferenceRow reference_rows[] = {
    {Reference::net, "net", "nets", "netlist"},
    {Reference::pad_style, "pad style", "pad styles", "library"},
    {Reference::via_style, "via style", "via styles", "library"},
    {Reference::pattern, "pattern", "patterns", "library"},
    {Reference::comp_def, "component definition", "component definitions", "library"},
    {Reference::comp_inst, "component instance", "component instances", "netlist"},
};

}  // namespace

void record_list_end_failure(TokenReader& tokens, std::string_view found) {
  record_failure(tokens, reason_expected_item, {innermost_place(tokens), found});
}

// Fits only while the name is still the last token read; once another token has followed, use
// record_undefined_at with the name's saved offset.
void record_undefined(TokenReader& tokens, Reference reference, std::string_view name) {
  record_undefined_at(tokens, last_token_offset(tokens), reference, name);
}

void record_undefined_at(TokenReader& tokens, int64_t offset, Reference reference,
                         std::string_view name) {
  for (const ReferenceRow& row : reference_rows) {
    if (row.reference != reference) continue;
    const OpenItem* section = current_section(tokens);
    // Tells a wrong section order from a missing definition. A netNameRef in a pcbDesign that
    // comes before any netlist gives reason_section_order with "pcbDesign", "nets" and "netlist";
    // once the netlist has begun, the same name gives reason_not_defined with "net", the name and
    // "netlist".
    if (section != nullptr && !section_begun(tokens, row.defining_section)) {
      record_failure_at(tokens, offset, reason_section_order,
                        {section->keyword, row.plural, row.defining_section});
    } else {
      record_failure_at(tokens, offset, reason_not_defined,
                        {row.singular, name, row.defining_section});
    }
    return;
  }
}

void record_item_without(TokenReader& tokens, std::string_view item, std::string_view missing) {
  record_failure(tokens, reason_item_without, {item, missing});
}

// Gives false so that close_follows can record the failure and return it in one statement.
bool record_close_missing(TokenReader& tokens, std::string_view found) {
  record_failure(tokens, reason_expected_close, {innermost_place(tokens), found});
  return false;
}

int16_t read_closed_word(TokenReader& tokens, std::string& word) {
  if (next_token(tokens, word) != 0) return 1;
  return close_follows(tokens) ? 0 : 1;
}

// The number goes straight into the caller's field, so it stays there even when the missing ")"
// makes the item fail. The word, real and number readers work the same way.
int16_t read_closed_short(TokenReader& tokens, int16_t& value) {
  if (read_short(tokens, value) != 0) return 1;
  return close_follows(tokens) ? 0 : 1;
}

int16_t read_closed_real(TokenReader& tokens, float& value) {
  if (read_real(tokens, value) != 0) return 1;
  return close_follows(tokens) ? 0 : 1;
}

int16_t read_closed_number(TokenReader& tokens, const DesignState& design, float& value) {
  if (read_number(tokens, design, value) != 0) return 1;
  return close_follows(tokens) ? 0 : 1;
}

int16_t read_closed_point(TokenReader& tokens, DesignState& design, Point*& point) {
  Point* read = read_point(tokens, design);
  if (read == nullptr) return 1;
  // Replaced only once a point was read, so a failed read keeps the caller's pointer; a missing
  // ")" after it does not.
  point = read;
  return close_follows(tokens) ? 0 : 1;
}

// The coordinates go straight where they are held: no point record is made
// for a place that is copied anyway.
int16_t read_closed_coordinates(TokenReader& tokens, DesignState& design, Point& at) {
  float x = 0.0f;
  float y = 0.0f;
  if (read_number(tokens, design, x) != 0 || read_number(tokens, design, y) != 0) return 1;
  if (!close_follows(tokens)) return 1;
  // Assigned last, so a good x followed by a bad y cannot leave a mixed point.
  at.x = x;
  at.y = y;
  return 0;
}

int16_t read_closed_truth(TokenReader& tokens, int32_t& flag) {
  std::string word;
  if (read_closed_word(tokens, word) != 0) return 1;
  // Only a yes is written: "TRUE" sets 1, while any other word, "False" included, leaves the flag
  // at the caller's value and still succeeds.
  if (equals_ignore_case(word, "True")) flag = 1;
  return 0;
}

int16_t read_closed_net(TokenReader& tokens, const DesignState& design, Net*& net) {
  std::string_view name;
  // The view holds only until the next token is read, so the lookup and any failure record must
  // come before close_follows.
  if (next_token_view(tokens, name) != 0) return 1;
  // A name that no net has fails here, before the ")" is read.
  Net* found = find_net(design, name);
  if (found == nullptr) {
    // The name is still the last token here, so the recorded offset points at it and not at the
    // ")".
    record_undefined(tokens, Reference::net, name);
    return 1;
  }
  net = found;
  return close_follows(tokens) ? 0 : 1;
}
