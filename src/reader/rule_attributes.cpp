// The routing-rule vocabulary: attr entries of nets and net classes turned
// into the fields of their rule set, plus the reader of netclass entries.
// The vocabulary is held as three tables walked in a fixed order of
// comparison; the first row whose name matches acts.
#include "reader/rule_attributes.h"

#include <new>
#include <optional>

#include "reader/item_lists.h"
#include "scan/numbers.h"

namespace {

// Each kind settles both how the value text is read and which field of a row is written. General
// rows and coupling rows share the enum, but coupling rows use just yes_word, dimension and
// integer.
enum class ValueKind : uint8_t {
  dimension,       // number with an optional unit word, in design units
  integer,         // decimal integer at the start of the text
  text,            // the whole value, copied
  yes_word,        // sets the flag on yes / 1 / true
  no_word,         // sets the flag to its row value on no / 0 / false
  any,             // sets the flag to its row value, whatever the value
  via_style_name,  // a via style looked up by its exact name
};

// One general attribute. Exactly one of the fields is used, chosen by the
// kind; `flag_value` is what a flag row stores.
struct GeneralRow {
  // Compared without regard to letter case unless exact_while_unset is set.
  std::string_view name;
  ValueKind kind;
  // The name must match exactly, and the row matches only while its length
  // field still holds exactly -1; otherwise the name falls through.
  bool exact_while_unset = false;
  // Written by dimension rows. It is also the field whose current value decides whether an
  // exact_while_unset row matches.
  RuleField<float> length = {};
  // Written by integer rows and by all the flag kinds; integer rows store the parsed number, flag
  // rows store flag_value.
  RuleField<int32_t> number = {};
  RuleField<std::optional<std::string>> text = {};
  // Lets one kind serve flags of opposite sense: "RIPUP no" stores 1 in no_ripup, while
  // "TJUNCTIONS no" stores 0 in tjunctions.
  int32_t flag_value = 0;
};

constexpr GeneralRow dimension_row(std::string_view name, RuleField<float> field) {
  return {name, ValueKind::dimension, false, field, {}, {}, 0};
}
// Makes a row that gives way to a length already stored. After LENGTH_MIN 5, a MinNetLength 3 no
// longer matches, finds no row in the later tables either and is ignored, so 5 stays. In the other
// order LENGTH_MIN, a plain dimension row, overwrites the 3 with 5.
constexpr GeneralRow dimension_while_unset_row(std::string_view name, RuleField<float> field) {
  return {name, ValueKind::dimension, true, field, {}, {}, 0};
}
constexpr GeneralRow integer_row(std::string_view name, RuleField<int32_t> field) {
  return {name, ValueKind::integer, false, {}, field, {}, 0};
}
constexpr GeneralRow text_row(std::string_view name, RuleField<std::optional<std::string>> field) {
  return {name, ValueKind::text, false, {}, {}, field, 0};
}
// For yes_word, no_word and any only: these kinds write the number field, and the other kinds
// would need a field this row leaves empty.
constexpr GeneralRow flag_row(std::string_view name, ValueKind kind, RuleField<int32_t> field,
                              int32_t flag_value) {
  return {name, kind, false, {}, field, {}, flag_value};
}

using RR = RareRules;
using RS = RuleSet;

// General attributes of nets and classes. The rows up to USE_LAYERS are
// compared before the clearance table, the rest after it.
constexpr std::array<GeneralRow, 26> general_rows = {{
    dimension_row("WIDTH", rule_field(&RS::width)),
    {"VIASTYLE", ValueKind::via_style_name},
    integer_row("MAXVIAS", rule_field(&RR::max_vias)),
    flag_row("RIPUP", ValueKind::no_word, rule_field(&RS::no_ripup), 1),
    flag_row("NOAUTOROUTE", ValueKind::any, rule_field(&RS::no_autoroute), 1),
    dimension_while_unset_row("MinNetLength", rule_field(&RR::length_min)),
    dimension_row("LENGTH_MIN", rule_field(&RR::length_min)),
    dimension_while_unset_row("MaxNetLength", rule_field(&RR::length_max)),
    dimension_row("LENGTH_MAX", rule_field(&RR::length_max)),
    dimension_row("LENGTH_GAP", rule_field(&RR::length_gap)),
    integer_row("PRIORITY", rule_field(&RR::priority)),
    text_row("USE_LAYERS", rule_field(&RR::use_layers)),
    // Compared after the clearance attributes:
    flag_row("TJUNCTIONS", ValueKind::no_word, rule_field(&RS::tjunctions), 0),
    text_row("JUNCTION_TYPE", rule_field(&RR::junction_type)),
    text_row("EXPOSE_PIN", rule_field(&RS::expose_pins)),
    text_row("LOAD_PIN", rule_field(&RR::load_pins)),
    text_row("SOURCE_PIN", rule_field(&RR::source_pins)),
    text_row("REORDER", rule_field(&RR::reorder)),
    text_row("TERMINATOR_PIN", rule_field(&RR::terminator_pins)),
    text_row("VIA_AT_SMD", rule_field(&RR::via_at_smd)),
    integer_row("LIMIT_BENDS", rule_field(&RR::limit_bends)),
    integer_row("LIMIT_CROSSING", rule_field(&RR::limit_crossing)),
    dimension_row("LIMIT_WAY", rule_field(&RR::limit_way)),
    integer_row("MAX_NOISE", rule_field(&RR::max_noise)),
    dimension_row("MAX_STAGGER", rule_field(&RR::max_stagger)),
    dimension_row("MAX_STUB", rule_field(&RR::max_stub)),
}};
// Index of the first row compared after the clearance table: rows 0 to 11 come before it, rows 12
// to 25 after. Adding or removing a row up to USE_LAYERS means changing this count as well.
constexpr size_t general_rows_before_clearance = 12;
// Stops the build when the count and the table drift apart, since the split would otherwise move
// without notice.
static_assert(general_rows[general_rows_before_clearance - 1].name == "USE_LAYERS");

// One clearance attribute: a plain one replaces its slot, a shortcut fills
// each of its slots only while that slot is not given.
struct ClearanceRow {
  std::string_view name;
  bool shortcut;
  // How many leading entries of slots are used. The rest only repeat a slot to fill the array and
  // are never read.
  uint8_t slot_count;
  std::array<ClearanceType, 3> slots;
};

// A plain row. The slot stands three times to fill the array, but the count of 1 means it is
// written once.
constexpr ClearanceRow slot_row(std::string_view name, ClearanceType slot) {
  return {name, false, 1, {slot, slot, slot}};
}

using CT = ClearanceType;
// Given gaps win over shortcuts in either order. PIN_PIN_GAP 8 followed by PADTOPADCLEARANCE 10
// keeps pin_pin at 8 and puts 10 in pin_smd and smd_smd; the reverse order first fills all three
// with 10, then replaces pin_pin with 8. CLEARANCE writes the general slot alone and does not
// spread to the others.
constexpr std::array<ClearanceRow, 29> clearance_rows = {{
    slot_row("CLEARANCE", CT::general),
    {"PADTOPADCLEARANCE", true, 3, {CT::pin_pin, CT::pin_smd, CT::smd_smd}},
    {"PADTOLINECLEARANCE", true, 2, {CT::pin_wire, CT::smd_wire, CT::smd_wire}},
    {"VIATOPADCLEARANCE", true, 2, {CT::pin_via, CT::smd_via, CT::smd_via}},
    {"VIATOLINECLEARANCE", true, 1, {CT::via_wire, CT::via_wire, CT::via_wire}},
    {"LINETOLINECLEARANCE", true, 1, {CT::wire_wire, CT::wire_wire, CT::wire_wire}},
    {"VIATOVIACLEARANCE", true, 1, {CT::via_via, CT::via_via, CT::via_via}},
    slot_row("AREA_AREA_GAP", CT::area_area),
    slot_row("PIN_PIN_GAP", CT::pin_pin),
    slot_row("PIN_SMD_GAP", CT::pin_smd),
    slot_row("PIN_VIA_GAP", CT::pin_via),
    slot_row("PIN_WIRE_GAP", CT::pin_wire),
    slot_row("PIN_AREA_GAP", CT::pin_area),
    slot_row("SMD_SMD_GAP", CT::smd_smd),
    slot_row("SMD_VIA_GAP", CT::smd_via),
    slot_row("SMD_WIRE_GAP", CT::smd_wire),
    slot_row("SMD_AREA_GAP", CT::smd_area),
    slot_row("VIA_VIA_GAP", CT::via_via),
    slot_row("VIA_WIRE_GAP", CT::via_wire),
    slot_row("VIA_AREA_GAP", CT::via_area),
    slot_row("WIRE_WIRE_GAP", CT::wire_wire),
    slot_row("WIRE_AREA_GAP", CT::wire_area),
    slot_row("SMD_VIA_SAME_NET_GAP", CT::smd_via_same_net),
    slot_row("VIA_VIA_SAME_NET_GAP", CT::via_via_same_net),
    slot_row("BURIED_VIA_GAP", CT::buried_via_gap),
    slot_row("ANTIPAD_GAP", CT::antipad_gap),
    slot_row("PAD_TO_TURN_GAP", CT::pad_to_turn_gap),
    slot_row("SMD_TO_TURN_GAP", CT::smd_to_turn_gap),
    slot_row("DRILL_GAP", CT::drill_gap),
}};

// One coupling attribute of a record that carries the coupling fields (a
// rule set or a class pair rule).
template <class Record>
struct CouplingRow {
  std::string_view name;
  ValueKind kind;  // yes_word, dimension or integer
  // Set for dimension rows and null for the others, just as number is null for dimension rows.
  // Kind and pointer must agree, because apply_coupling_row goes through the pointer without
  // testing it.
  float Record::*length;
  int32_t Record::*number;
};

// One table per record type, so RareRules and ClassPairRule must both have all these fields under
// the same names. A coupling attribute added here becomes valid for nets, net classes and class
// pairs at once.
template <class R>
constexpr std::array<CouplingRow<R>, 14> coupling_rows = {{
    {"PARAL_NOISE_CHECKS", ValueKind::yes_word, nullptr, &R::paral_noise_checks},
    {"PARAL_NOISE_GAP", ValueKind::dimension, &R::paral_noise_gap, nullptr},
    {"PARAL_NOISE_THRESH", ValueKind::dimension, &R::paral_noise_thresh, nullptr},
    {"PARAL_NOISE_WEIGHT", ValueKind::integer, nullptr, &R::paral_noise_weight},
    {"PARAL_SEG_CHECKS", ValueKind::yes_word, nullptr, &R::paral_seg_checks},
    {"PARAL_SEG_GAP", ValueKind::dimension, &R::paral_seg_gap, nullptr},
    {"PARAL_SEG_LIMIT", ValueKind::dimension, &R::paral_seg_limit, nullptr},
    {"TANDEM_NOISE_CHECKS", ValueKind::yes_word, nullptr, &R::tandem_noise_checks},
    {"TANDEM_NOISE_GAP", ValueKind::dimension, &R::tandem_noise_gap, nullptr},
    {"TANDEM_NOISE_THRESH", ValueKind::dimension, &R::tandem_noise_thresh, nullptr},
    {"TANDEM_NOISE_WEIGHT", ValueKind::integer, nullptr, &R::tandem_noise_weight},
    {"TANDEM_SEG_CHECKS", ValueKind::yes_word, nullptr, &R::tandem_seg_checks},
    {"TANDEM_SEG_GAP", ValueKind::dimension, &R::tandem_seg_gap, nullptr},
    {"TANDEM_SEG_LIMIT", ValueKind::dimension, &R::tandem_seg_limit, nullptr},
}};

// Compares the whole text, so a word followed by anything else does not match.
bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words)
    if (equals_ignore_case(text, word)) return true;
  return false;
}

template <class Record>
const CouplingRow<Record>* find_coupling_row(std::string_view attr_name) {
  for (const CouplingRow<Record>& row : coupling_rows<Record>)
    if (equals_ignore_case(attr_name, row.name)) return &row;
  return nullptr;
}

// Writes exactly one field, or none when a yes_word row gets another word. A later "no" therefore
// does not clear a flag that an earlier "yes" set.
template <class Record>
void apply_coupling_row(const DesignState& design, Record& record, const CouplingRow<Record>& row,
                        std::string_view value) {
  switch (row.kind) {
    case ValueKind::yes_word:
      if (is_yes_word(value)) record.*row.number = 1;
      break;
    case ValueKind::integer:
      record.*row.number = integer_prefix(value);
      break;
    // Stands for dimension. A row of any further kind would also end up here and be written
    // through its length pointer, so a new kind needs its own case.
    default:
      record.*row.length = dimension_value(design, value);
      break;
  }
}

const ClearanceRow* find_clearance_row(std::string_view attr_name) {
  for (const ClearanceRow& row : clearance_rows)
    if (equals_ignore_case(attr_name, row.name)) return &row;
  return nullptr;
}

void apply_clearance_row(const DesignState& design, ClearanceTable& clearance,
                         const ClearanceRow& row, std::string_view value) {
  // Converted once, before the loop, so that all slots of a shortcut are offered the same number.
  const float converted = dimension_value(design, value);
  for (uint8_t i = 0; i < row.slot_count; ++i) {
    // The table is indexed by the numeric value of ClearanceType, so each enumerator used in a row
    // must be a valid index of it.
    float& slot = clearance[static_cast<size_t>(row.slots[i])];
    if (row.shortcut)
      set_if_unset(converted, &slot);
    else
      slot = converted;
  }
}

bool general_row_matches(const GeneralRow& row, const RuleSet& rules, std::string_view attr_name) {
  // The exact comparison with -1 works because -1 is a stored marker for "not given", not a
  // computed length. This is the one place where matching depends on the rule set and not on the
  // name alone.
  if (row.exact_while_unset) return attr_name == row.name && rule_value(rules, row.length) == -1.0f;
  return equals_ignore_case(attr_name, row.name);
}

// Searches rows first up to but not including end, and the earliest match wins. The result points
// into the constant table, so it stays valid; null means that the caller should try the next
// table.
const GeneralRow* find_general_row(const RuleSet& rules, std::string_view attr_name, size_t first,
                                   size_t end) {
  for (size_t i = first; i < end; ++i)
    if (general_row_matches(general_rows[i], rules, attr_name)) return &general_rows[i];
  return nullptr;
}

// Replaces any earlier text. Memory shortage is caught here and not left to apply_rule_attr,
// because the size to report is that of the text plus one. As emplace drops the old text first,
// the field is empty after a failure.
int16_t store_text(Report& report, std::optional<std::string>& field, std::string_view value) {
  try {
    field.emplace(value);
    return 0;
  } catch (const std::bad_alloc&) {
    report_memory_shortage(report, static_cast<long long>(value.size()) + 1);
    return 1;
  }
}

// The rule set keeps a pointer to the design's own style, not a copy. When the name is unknown,
// use_via keeps its former value, and owner_name serves only to say in the message whose attribute
// it was.
int16_t apply_via_style(DesignState& design, Report& report, RuleSet& rules,
                        std::string_view owner_name, std::string_view style_name) {
  PadStyle* style = find_pad_style(design, style_name, via_style);
  if (style == nullptr) {
    report_message(report, msg_unknown_via_style, {owner_name, style_name});
    return 1;
  }
  rules.use_via = style;
  return 0;
}

// Fails only for a text that finds no memory or a via style that is not defined; the other kinds
// accept whatever value they get.
int16_t apply_general_row(DesignState& design, Report& report, RuleSet& rules,
                          std::string_view owner_name, const GeneralRow& row,
                          std::string_view value) {
  switch (row.kind) {
    case ValueKind::dimension:
      writable_rule_value(rules, row.length) = dimension_value(design, value);
      return 0;
    case ValueKind::integer:
      writable_rule_value(rules, row.number) = integer_prefix(value);
      return 0;
    case ValueKind::text:
      return store_text(report, writable_rule_value(rules, row.text), value);
    case ValueKind::yes_word:
      if (is_yes_word(value)) writable_rule_value(rules, row.number) = row.flag_value;
      return 0;
    case ValueKind::no_word:
      // Any word other than no, 0 or false leaves the flag as it was: "RIPUP yes" does not reset a
      // no_ripup set earlier.
      if (is_no_word(value)) writable_rule_value(rules, row.number) = row.flag_value;
      return 0;
    case ValueKind::any:
      writable_rule_value(rules, row.number) = row.flag_value;
      return 0;
    case ValueKind::via_style_name:
      return apply_via_style(design, report, rules, owner_name, value);
  }
  return 0;
}

// ---- netclass entries ----

using ClassContext = EntryContext<NetClass>;

int16_t read_class_member(TokenReader& tokens, ClassContext& context) {
  // A copy, not a view: reading the ")" may load a new line, and views of the old line's tokens
  // would not outlive that. The member is added only once its entry is closed.
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  if (expect_close(tokens) != 0) return 1;
  return add_class_member(context.design, context.record, &name) != nullptr ? 0 : 1;
}

// Attributes act in the order they stand in the class, which matters for shortcuts and for the
// rows that match only while unset. The failure is recorded before any further token is read.
int16_t read_class_attr(TokenReader& tokens, ClassContext& context) {
  std::string name;
  std::string value;
  if (read_attr_entry(tokens, name, value) != 0) return 1;
  NetClass& net_class = *context.record;
  if (apply_rule_attr(context.design, context.report, net_class.rules, net_class.name, name,
                      value) != 0)
    return record_rule_attr_failure(tokens, value);
  return finish_attr_entry(tokens, value);
}

constexpr std::array<EntryRow<NetClass>, 2> net_class_entries = {{
    {"netNameRef", read_class_member},
    {"attr", read_class_attr},
}};

}  // namespace

// Returns 1 every time, so that the attr readers of nets and classes can record the failure and
// return in one statement.
int16_t record_rule_attr_failure(TokenReader& tokens, std::string_view value) {
  record_undefined(tokens, Reference::via_style, value);
  return 1;
}

// First half of an attr entry; finish_attr_entry is the second, and callers apply the value in
// between. Both results are copies because reading the value may load a new line after the name.
int16_t read_attr_entry(TokenReader& tokens, std::string& name, std::string& value) {
  if (next_token(tokens, name) != 0) return 1;
  if (next_token(tokens, value) != 0) return 1;
  return 0;
}

int16_t finish_attr_entry(TokenReader& tokens, const std::string& value) {
  // A "(" in the value's place opens a nested item. It is given back so that skip_to_close meets
  // that item from its start and does not take the item's ")" for the end of the entry.
  if (value == "(") unread_token(tokens);
  return skip_to_close(tokens) == 0 ? 0 : 1;
}

// Not the opposite of is_no_word: a word such as "on" is neither, and then both kinds of flag row
// leave their flag alone.
bool is_yes_word(std::string_view text) { return is_one_of(text, {"yes", "1", "true"}); }

bool is_no_word(std::string_view text) { return is_one_of(text, {"no", "0", "false"}); }

float dimension_value(const DesignState& design, std::string_view text) {
  // The result of parse_dimension is not looked at, so this start value is what the caller gets
  // when nothing is stored.
  float value = 0.0f;
  parse_dimension(design, text, value);
  return value;
}

// The result tells whether the name belongs to the clearance table, not whether the value made
// sense. On false nothing has been written and the caller can try another table.
bool apply_clearance_attr(const DesignState& design, ClearanceTable& clearance,
                          std::string_view attr_name, std::string_view value) {
  const ClearanceRow* row = find_clearance_row(attr_name);
  if (row == nullptr) return false;
  apply_clearance_row(design, clearance, *row, value);
  return true;
}

// Counterpart of the coupling step in apply_rule_attr, for a class pair rule: it uses the
// ClassPairRule table and writes straight into the rule.
bool apply_coupling_attr(const DesignState& design, ClassPairRule& rule,
                         std::string_view attr_name, std::string_view value) {
  const CouplingRow<ClassPairRule>* row = find_coupling_row<ClassPairRule>(attr_name);
  if (row == nullptr) return false;
  apply_coupling_row(design, rule, *row, value);
  return true;
}

// The rare values of the rule set are made only once an attribute sets one
// of them, so that a net of other attributes stays small.
int16_t apply_rule_attr(DesignState& design, Report& report, RuleSet& rules,
                        std::string_view owner_name, std::string_view attr_name,
                        std::string_view value) {
  // Covers the making of the rare values, which the writable_ functions may do in any of the steps
  // below. Text copies handle their own shortage in store_text.
  try {
    const GeneralRow* row = find_general_row(rules, attr_name, 0, general_rows_before_clearance);
    if (row != nullptr) return apply_general_row(design, report, rules, owner_name, *row, value);
    // The rare values are asked for only after a row is found, so a name that matches nothing does
    // not create them.
    if (const ClearanceRow* clearance = find_clearance_row(attr_name)) {
      apply_clearance_row(design, writable_rare_rules(rules).clearance, *clearance, value);
      return 0;
    }
    row = find_general_row(rules, attr_name, general_rows_before_clearance, general_rows.size());
    if (row != nullptr) return apply_general_row(design, report, rules, owner_name, *row, value);
    if (const CouplingRow<RareRules>* coupling = find_coupling_row<RareRules>(attr_name))
      apply_coupling_row(design, writable_rare_rules(rules), *coupling, value);
    // A name found in no table is not an error: the attribute is ignored and the caller goes on to
    // the end of the entry.
    return 0;
  } catch (const std::bad_alloc&) {
    report_memory_shortage(report, static_cast<long long>(sizeof(RareRules)));
    return 1;
  }
}

// The class is created before its entries are read, and both entry readers fill it through
// context.record. An unknown via style in one attr thus makes its entry reader return 1.
int16_t read_net_class(TokenReader& tokens, DesignState& design, Report& report) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  NetClass* net_class = new_net_class(design, name);
  if (net_class == nullptr) return 1;
  ClassContext context{design, report, net_class};
  return read_entry_list(tokens, context, net_class_entries);
}
