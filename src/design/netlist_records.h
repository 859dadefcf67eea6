// Netlist records: component instances, nets with their nodes, net classes,
// class-to-class rules and the routing-rule set of nets and classes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "design/board_records.h"

struct CompDef;
struct Image;
struct PadStyle;
struct Attribute;

// The clearance slots; the names are the output's clearance type words.
enum class ClearanceType : int {
  general = 0,
  area_area,
  pin_pin,
  pin_smd,
  pin_via,
  pin_wire,
  pin_area,
  smd_smd,
  smd_via,
  smd_wire,
  smd_area,
  via_via,
  via_wire,
  via_area,
  wire_wire,
  wire_area,
  smd_via_same_net,
  via_via_same_net,
  buried_via_gap,
  antipad_gap,
  pad_to_turn_gap,
  smd_to_turn_gap,
  drill_gap,
};
constexpr int clearance_slot_count = 23;
using ClearanceTable = std::array<float, clearance_slot_count>;

inline ClearanceTable unset_clearances() {
  ClearanceTable table;
  table.fill(-1.0f);
  return table;
}

// The rule values that few nets or classes have, held apart from the rule
// set behind one pointer made when the first of them is read: most nets of a
// board have none, and keeping them in every net would make up most of a
// net's memory.
struct RareRules {
  int32_t max_vias = -1;
  float length_min = -1.0f;
  float length_max = -1.0f;
  float length_gap = -1.0f;
  ClearanceTable clearance = unset_clearances();
  int32_t paral_noise_checks = 0;
  int32_t paral_seg_checks = 0;
  int32_t tandem_noise_checks = 0;
  int32_t tandem_seg_checks = 0;
  std::optional<std::string> use_layers;
  std::optional<std::string> junction_type;
  std::optional<std::string> load_pins;
  std::optional<std::string> source_pins;
  std::optional<std::string> reorder;
  std::optional<std::string> terminator_pins;
  std::optional<std::string> via_at_smd;
  int32_t priority = -1;
  int32_t limit_bends = -1;
  int32_t limit_crossing = -1;
  float limit_way = -1.0f;
  int32_t max_noise = -1;
  float max_stagger = -1.0f;
  float max_stub = -1.0f;
  float paral_noise_gap = -1.0f;
  float paral_noise_thresh = -1.0f;
  int32_t paral_noise_weight = -1;
  float paral_seg_gap = -1.0f;
  float paral_seg_limit = -1.0f;
  float tandem_noise_gap = -1.0f;
  float tandem_noise_thresh = -1.0f;
  int32_t tandem_noise_weight = -1;
  float tandem_seg_gap = -1.0f;
  float tandem_seg_limit = -1.0f;
};

// The routing rules of a net or net class. The values the writers read for
// every net (and the expose list they add fanout pins to) are held here;
// the others are in `rare`, null while none of them is given.
struct RuleSet {
  int32_t no_autoroute = 0;
  int32_t no_ripup = 0;
  PadStyle* use_via = nullptr;
  float width = -1.0f;
  int32_t tjunctions = 1;
  std::optional<std::string> expose_pins;
  std::unique_ptr<RareRules> rare;
};

// The rare values of a rule set; every one unset when it has none.
inline const RareRules& rare_rules(const RuleSet& rules) {
  static const RareRules unset;
  return rules.rare != nullptr ? *rules.rare : unset;
}

// The rare values of a rule set for writing, made unset on the first call;
// std::bad_alloc when no memory is left for them.
inline RareRules& writable_rare_rules(RuleSet& rules) {
  if (rules.rare == nullptr) rules.rare = std::make_unique<RareRules>();
  return *rules.rare;
}

// One value of a rule set, wherever it is held: exactly one of the two
// member pointers is set. Lets the tables of readers and writers name a
// value without knowing where it lives.
template <class T>
struct RuleField {
  T RuleSet::*common = nullptr;
  T RareRules::*rare = nullptr;
};

template <class T>
constexpr RuleField<T> rule_field(T RuleSet::*field) {
  return {field, nullptr};
}

template <class T>
constexpr RuleField<T> rule_field(T RareRules::*field) {
  return {nullptr, field};
}

template <class T>
const T& rule_value(const RuleSet& rules, RuleField<T> field) {
  return field.common != nullptr ? rules.*field.common : rare_rules(rules).*field.rare;
}

// May make the rare values (std::bad_alloc when no memory is left).
template <class T>
T& writable_rule_value(RuleSet& rules, RuleField<T> field) {
  return field.common != nullptr ? rules.*field.common : writable_rare_rules(rules).*field.rare;
}

struct NameItem {
  std::string name;
  NameItem* next = nullptr;
};

// A pin of a net. Its two names lie one after the other in the design's
// node texts: a net list holds many nodes, and two strings of their own
// would make up most of the memory a node takes.
struct NetNode {
  const char* text = nullptr;
  uint32_t comp_size = 0;
  uint32_t pin_size = 0;
  NetNode* next = nullptr;

  std::string_view comp_ref() const { return {text, comp_size}; }
  std::string_view pin_ref() const { return {text + comp_size, pin_size}; }
};

struct Net {
  std::string name;
  NetNode* nodes = nullptr;
  RuleSet rules;
  Net* next = nullptr;
};

struct NetClass {
  std::string name;
  NameItem* member_nets = nullptr;
  RuleSet rules;
  NetClass* next = nullptr;
};

struct ClassPairRule {
  NameItem* class_names = nullptr;
  ClearanceTable clearance = unset_clearances();
  int32_t paral_noise_checks = 0;
  int32_t paral_seg_checks = 0;
  int32_t tandem_noise_checks = 0;
  int32_t tandem_seg_checks = 0;
  float paral_noise_gap = -1.0f;
  float paral_noise_thresh = -1.0f;
  int32_t paral_noise_weight = -1;
  float paral_seg_gap = -1.0f;
  float paral_seg_limit = -1.0f;
  float tandem_noise_gap = -1.0f;
  float tandem_noise_thresh = -1.0f;
  int32_t tandem_noise_weight = -1;
  float tandem_seg_gap = -1.0f;
  float tandem_seg_limit = -1.0f;
  ClassPairRule* next = nullptr;
};

// The name, definition and image lead, so that the lookups of a net's pins,
// which meet the instances in no particular order, find them together. The
// rotation stands with the flags, where it fills the room before the place.
struct CompInst {
  std::string name;
  CompDef* comp_def = nullptr;
  Image* image = nullptr;
  std::optional<std::string> original_name;
  int32_t placed = 0;
  int32_t flipped = 0;
  int32_t fixed = 0;
  float rotation = 0.0f;
  Point location;
  Attribute* attrs = nullptr;
  CompInst* next = nullptr;
};
