// Routing rules of the network section. The rule and circuit lines of a rule
// set are one table of rows written in order; each row names the field it
// tests and the text around its value, or a small writer of its own for the
// lines that take more than one field. Each row also carries its group, so a
// later output form can leave whole groups out without touching the rows.
#include "writer/rules.h"
#include "writer/shapes.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "scan/ascii_case.h"
#include "writer/basic_profile.h"

namespace {

bool is_given(float value) { return value > -1.0f; }
bool is_given(int32_t value) { return value >= 0; }

void put_number_between(DesignStream& stream, std::string_view head, float value,
                   std::string_view tail) {
  stream.out.put(head);
  put_number(stream, value);
  stream.out.put(tail);
}

// --- Clearance slots -------------------------------------------------------

struct ClearanceRow {
  ClearanceType slot;
  std::string_view type_word;  // empty for the untyped clearance
};

constexpr std::array<ClearanceRow, clearance_slot_count> clearance_rows = {{
    {ClearanceType::general, ""},
    {ClearanceType::area_area, "area_area"},
    {ClearanceType::pin_pin, "pin_pin"},
    {ClearanceType::pin_smd, "pin_smd"},
    {ClearanceType::pin_via, "pin_via"},
    {ClearanceType::pin_wire, "pin_wire"},
    {ClearanceType::pin_area, "pin_area"},
    {ClearanceType::smd_smd, "smd_smd"},
    {ClearanceType::smd_via, "smd_via"},
    {ClearanceType::smd_wire, "smd_wire"},
    {ClearanceType::smd_area, "smd_area"},
    {ClearanceType::via_via, "via_via"},
    {ClearanceType::via_wire, "via_wire"},
    {ClearanceType::via_area, "via_area"},
    {ClearanceType::wire_wire, "wire_wire"},
    {ClearanceType::wire_area, "wire_area"},
    {ClearanceType::smd_via_same_net, "smd_via_same_net"},
    {ClearanceType::via_via_same_net, "via_via_same_net"},
    {ClearanceType::buried_via_gap, "buried_via_gap"},
    {ClearanceType::antipad_gap, "antipad_gap"},
    {ClearanceType::pad_to_turn_gap, "pad_to_turn_gap"},
    {ClearanceType::smd_to_turn_gap, "smd_to_turn_gap"},
    {ClearanceType::drill_gap, "drill_gap"},
}};

// --- Lines that take more than one field ----------------------------------

// The basic form names no style without copper: it has no padstack there.
void write_use_via(DesignState& design, DesignStream& stream, const RuleSet& rules) {
  if (rules.use_via == nullptr) return;
  if (is_basic(stream) && !style_has_copper(design, *rules.use_via)) return;
  std::string padstack = via_padstack_name(design, *rules.use_via);
  stream.out.put("   (circuit (use_via ");
  stream.out.put(quote_name(stream, padstack));
  stream.out.put(" ))\n");
}

// A bound that is not given is written as -1.
void write_length(DesignState&, DesignStream& stream, const RuleSet& set) {
  const RareRules& rules = rare_rules(set);
  if (!is_given(rules.length_max) && !is_given(rules.length_min)) return;
  float max = is_given(rules.length_max) ? rules.length_max : -1.0f;
  float min = is_given(rules.length_min) ? rules.length_min : -1.0f;
  stream.out.put("   (circuit (length ");
  put_number(stream, max);
  stream.out.put(" ");
  put_number(stream, min);
  if (is_given(rules.length_gap)) {
    stream.out.put(" (gap ");
    put_number(stream, rules.length_gap);
    stream.out.put(")");
  }
  stream.out.put("))\n");
}

void write_rule_clearances(DesignState&, DesignStream& stream, const RuleSet& rules) {
  write_clearance_lines(stream, rare_rules(rules).clearance);
}

void write_tjunction(DesignState&, DesignStream& stream, const RuleSet& rules) {
  stream.out.put(rules.tjunctions != 0 ? "   (rule (tjunction on))\n"
                                       : "   (rule (tjunction off))\n");
}

void write_parallel_noise(DesignState&, DesignStream& stream, const RuleSet& set) {
  const RareRules& rules = rare_rules(set);
  write_noise_lines(stream, "parallel_noise", rules.paral_noise_checks, rules.paral_noise_gap,
                    rules.paral_noise_thresh, rules.paral_noise_weight);
}

void write_parallel_segment(DesignState&, DesignStream& stream, const RuleSet& set) {
  const RareRules& rules = rare_rules(set);
  write_segment_lines(stream, "parallel_segment", rules.paral_seg_checks, rules.paral_seg_gap,
                      rules.paral_seg_limit);
}

void write_tandem_noise(DesignState&, DesignStream& stream, const RuleSet& set) {
  const RareRules& rules = rare_rules(set);
  write_noise_lines(stream, "tandem_noise", rules.tandem_noise_checks, rules.tandem_noise_gap,
                    rules.tandem_noise_thresh, rules.tandem_noise_weight);
}

void write_tandem_segment(DesignState&, DesignStream& stream, const RuleSet& set) {
  const RareRules& rules = rare_rules(set);
  write_segment_lines(stream, "tandem_segment", rules.tandem_seg_checks, rules.tandem_seg_gap,
                      rules.tandem_seg_limit);
}

// --- The rule line table ---------------------------------------------------

// What a line is about; an output form may leave a whole group out.
enum class RuleGroup {
  circuit,    // via style, priority, layers, length
  clearance,  // the clearance table
  routing,    // the other rule lines
  pin_list,   // expose, source, load and terminator pins
  net_fix,    // a net that the router must not touch
};

enum class ValueKind {
  integer,  // written when 0 or more
  real,     // written when above -1
  text,     // written as stored when present
  flag,     // the head alone, when set
  special,  // a writer of its own
};

using SpecialWriter = void (*)(DesignState&, DesignStream&, const RuleSet&);

struct RuleRow {
  RuleGroup group;
  ValueKind kind;
  std::string_view head = {};
  std::string_view tail = {};
  RuleField<int32_t> integer = {};
  RuleField<float> real = {};
  RuleField<std::optional<std::string>> text = {};
  SpecialWriter special = nullptr;
  bool special_reads_rare = false;  // the special writer reads rare values only
};

constexpr RuleRow integer_row(RuleGroup group, std::string_view head, RuleField<int32_t> field) {
  return {.group = group, .kind = ValueKind::integer, .head = head, .tail = "))\n",
          .integer = field};
}
constexpr RuleRow real_row(std::string_view head, RuleField<float> field) {
  return {.group = RuleGroup::routing, .kind = ValueKind::real, .head = head, .tail = "))\n",
          .real = field};
}
constexpr RuleRow text_row(RuleGroup group, std::string_view head, std::string_view tail,
                           RuleField<std::optional<std::string>> field) {
  return {.group = group, .kind = ValueKind::text, .head = head, .tail = tail, .text = field};
}
constexpr RuleRow special_row(RuleGroup group, SpecialWriter writer) {
  return {.group = group, .kind = ValueKind::special, .special = writer};
}
constexpr RuleRow rare_special_row(RuleGroup group, SpecialWriter writer) {
  return {.group = group, .kind = ValueKind::special, .special = writer,
          .special_reads_rare = true};
}

constexpr RuleGroup circuit = RuleGroup::circuit;
constexpr RuleGroup routing = RuleGroup::routing;
constexpr RuleGroup pin_list = RuleGroup::pin_list;

using RS = RuleSet;
using RR = RareRules;

const std::array<RuleRow, 26> rule_rows = {{
    integer_row(routing, "   (rule (limit_vias ", rule_field(&RR::max_vias)),
    special_row(circuit, write_use_via),
    integer_row(circuit, "   (circuit (priority ", rule_field(&RR::priority)),
    text_row(circuit, "   (circuit (use_layer ", "))\n", rule_field(&RR::use_layers)),
    rare_special_row(circuit, write_length),
    rare_special_row(RuleGroup::clearance, write_rule_clearances),
    special_row(routing, write_tjunction),
    text_row(routing, "   (rule (junction_type ", "))\n", rule_field(&RR::junction_type)),
    integer_row(routing, "   (rule (limit_bends ", rule_field(&RR::limit_bends)),
    integer_row(routing, "   (rule (limit_crossing ", rule_field(&RR::limit_crossing)),
    real_row("   (rule (limit_way ", rule_field(&RR::limit_way)),
    integer_row(routing, "   (rule (max_noise ", rule_field(&RR::max_noise)),
    real_row("   (rule (max_stagger ", rule_field(&RR::max_stagger)),
    real_row("   (rule (max_stub ", rule_field(&RR::max_stub)),
    rare_special_row(routing, write_parallel_noise),
    rare_special_row(routing, write_parallel_segment),
    text_row(routing, "   (rule (via_at_smd ", "))\n", rule_field(&RR::via_at_smd)),
    real_row("   (rule (width ", rule_field(&RS::width)),
    text_row(routing, "   (rule (reorder ", "))\n", rule_field(&RR::reorder)),
    rare_special_row(routing, write_tandem_noise),
    rare_special_row(routing, write_tandem_segment),
    text_row(pin_list, "   (expose ", ")\n", rule_field(&RS::expose_pins)),
    {.group = RuleGroup::net_fix, .kind = ValueKind::flag, .head = "   (type fix)\n",
     .integer = rule_field(&RS::no_autoroute)},
    text_row(pin_list, "   (source ", ")\n", rule_field(&RR::source_pins)),
    text_row(pin_list, "   (load ", ")\n", rule_field(&RR::load_pins)),
    text_row(pin_list, "   (terminator ", ")\n", rule_field(&RR::terminator_pins)),
}};

bool reads_only_rare(const RuleRow& row) {
  switch (row.kind) {
    case ValueKind::integer:
    case ValueKind::flag:
      return row.integer.rare != nullptr;
    case ValueKind::real:
      return row.real.rare != nullptr;
    case ValueKind::text:
      return row.text.rare != nullptr;
    case ValueKind::special:
      return row.special_reads_rare;
  }
  return false;
}

// Whether a group of lines belongs in the entry of this owner. Basic routers
// read a net entry's routing rules only; its circuit, clearance, pin role and
// fix lines are left out there (class entries keep theirs).
bool group_written(const DesignStream& stream, RuleGroup group, RuleOwner owner) {
  if (owner == RuleOwner::net_class) return group != RuleGroup::net_fix;
  return !is_basic(stream) || group == RuleGroup::routing;
}

void write_rule_row(DesignState& design, DesignStream& stream, const RuleSet& rules,
                    const RuleRow& row) {
  switch (row.kind) {
    case ValueKind::integer: {
      const int32_t value = rule_value(rules, row.integer);
      if (!is_given(value)) return;
      stream.out.put(row.head);
      stream.out.put_int(value);
      stream.out.put(row.tail);
      return;
    }
    case ValueKind::real: {
      const float value = rule_value(rules, row.real);
      if (!is_given(value)) return;
      put_number_between(stream, row.head, value, row.tail);
      return;
    }
    case ValueKind::text: {
      const std::optional<std::string>& text = rule_value(rules, row.text);
      if (!text.has_value()) return;
      stream.out.put(row.head);
      put_stored_text(stream, *text);
      stream.out.put(row.tail);
      return;
    }
    case ValueKind::flag:
      if (rule_value(rules, row.integer) != 0) stream.out.put(row.head);
      return;
    case ValueKind::special:
      row.special(design, stream, rules);
      return;
  }
}

// --- Class entries ---------------------------------------------------------

// The basic form names a member by the name of the net it stands for, as a
// basic router matches names exactly; a member that names no net stays as read.
void write_class_members(const DesignState& design, DesignStream& stream, NetClass& net_class) {
  for (NameItem* member = net_class.member_nets; member != nullptr; member = member->next) {
    if (!is_basic(stream)) {
      write_token_list(stream, 0, quote_name(stream, member->name));
      continue;
    }
    Net* net = find_net(design, member->name);
    std::string& name = net != nullptr ? net->name : member->name;
    write_token_list(stream, 0, output_name(stream, name, NameRule::general));
  }
}

// Net classes by name ignoring ASCII case; of classes that share a name, the
// one read last, as the other lookups give it.
std::unordered_map<std::string, NetClass*> classes_by_name(const DesignState& design) {
  std::unordered_map<std::string, NetClass*> classes;
  for (NetClass* net_class = design.net_classes; net_class != nullptr;
       net_class = net_class->next)
    classes.try_emplace(ascii_lowered(net_class->name), net_class);
  return classes;
}

// The names of a class_class entry in their output form. The basic form keeps
// only the names of net classes, each as its class is named.
std::vector<std::string> pair_class_names(DesignStream& stream, ClassPairRule& rule,
                                          const std::unordered_map<std::string, NetClass*>& classes) {
  std::vector<std::string> names;
  for (NameItem* item = rule.class_names; item != nullptr; item = item->next) {
    if (!is_basic(stream)) {
      names.emplace_back(quote_name(stream, item->name));
      continue;
    }
    auto found = classes.find(ascii_lowered(item->name));
    if (found == classes.end()) continue;
    names.emplace_back(output_name(stream, found->second->name, NameRule::general));
  }
  return names;
}

}  // namespace

void write_rule_lines(DesignState& design, DesignStream& stream, const RuleSet& rules,
                      RuleOwner owner) {
  // Unset rare values write no line: a rule set without them (most nets)
  // needs only the rows of the values every net carries.
  const bool no_rare = rules.rare == nullptr;
  for (const RuleRow& row : rule_rows) {
    if (no_rare && reads_only_rare(row)) continue;
    if (group_written(stream, row.group, owner)) write_rule_row(design, stream, rules, row);
  }
}

void write_clearance_lines(DesignStream& stream, const ClearanceTable& clearance) {
  for (const ClearanceRow& row : clearance_rows) {
    float value = clearance[static_cast<size_t>(row.slot)];
    if (!is_given(value)) continue;
    stream.out.put("   (rule (clearance ");
    put_number(stream, value);
    if (!row.type_word.empty()) {
      stream.out.put(" (type ");
      stream.out.put(row.type_word);
      stream.out.put(")");
    }
    stream.out.put("))\n");
  }
}

void write_noise_lines(DesignStream& stream, std::string_view rule_word, int32_t checks,
                       float gap, float threshold, int32_t weight) {
  if (checks == 0 || !is_given(gap)) return;
  stream.out.put("   (rule (");
  stream.out.put(rule_word);
  stream.out.put(" off))\n");
  stream.out.put("   (rule (");
  stream.out.put(rule_word);
  put_number_between(stream, " (gap ", gap, ")");
  put_number_between(stream, " (threshold ", is_given(threshold) ? threshold : gap, ")");
  if (is_given(weight)) {
    stream.out.put(" (weight ");
    stream.out.put_int(weight);
    stream.out.put(")");
  }
  stream.out.put("))\n");
}

void write_segment_lines(DesignStream& stream, std::string_view rule_word, int32_t checks,
                         float gap, float limit) {
  if (checks == 0 || !is_given(gap)) return;
  stream.out.put("   (rule (");
  stream.out.put(rule_word);
  stream.out.put(" off))\n");
  stream.out.put("   (rule (");
  stream.out.put(rule_word);
  put_number_between(stream, " (gap ", gap, ")");
  put_number_between(stream, " (limit ", is_given(limit) ? limit : gap, ")");
  stream.out.put("))\n");
}

void write_class_entries(DesignState& design, DesignStream& stream) {
  for (NetClass* net_class = design.net_classes; net_class != nullptr;
       net_class = net_class->next) {
    std::string head = "  (class ";
    head += quote_name(stream, net_class->name);
    head += ' ';
    write_token_list(stream, 1, head);
    write_class_members(design, stream, *net_class);
    stream.out.put("\n");
    write_rule_lines(design, stream, net_class->rules, RuleOwner::net_class);
    stream.out.put("  )\n");
  }
}

void write_class_pair_entries(DesignState& design, DesignStream& stream) {
  std::unordered_map<std::string, NetClass*> classes;
  if (is_basic(stream)) classes = classes_by_name(design);
  for (ClassPairRule* rule = design.class_pair_rules; rule != nullptr; rule = rule->next) {
    const std::vector<std::string> names = pair_class_names(stream, *rule, classes);
    // A rule between fewer than two classes means nothing to a basic router.
    if (is_basic(stream) && names.size() < 2) continue;
    write_token_list(stream, 1, "  (class_class (classes ");
    for (const std::string& name : names) write_token_list(stream, 0, name);
    stream.out.put(")\n");
    write_clearance_lines(stream, rule->clearance);
    write_noise_lines(stream, "parallel_noise", rule->paral_noise_checks, rule->paral_noise_gap,
                      rule->paral_noise_thresh, rule->paral_noise_weight);
    write_segment_lines(stream, "parallel_segment", rule->paral_seg_checks, rule->paral_seg_gap,
                        rule->paral_seg_limit);
    write_noise_lines(stream, "tandem_noise", rule->tandem_noise_checks, rule->tandem_noise_gap,
                      rule->tandem_noise_thresh, rule->tandem_noise_weight);
    write_segment_lines(stream, "tandem_segment", rule->tandem_seg_checks, rule->tandem_seg_gap,
                        rule->tandem_seg_limit);
    stream.out.put("  )\n");
  }
}
