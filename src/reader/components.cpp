// Reader of component definitions: every padPinMap of every attachedPattern
// adds its pad-number-to-pin-name pairs to the definition's one pin map.
#include "reader/components.h"

#include <string>

#include "reader/item_lists.h"

namespace {

struct CompDefReading {
  TokenReader& tokens;
  DesignState& design;
  Report& report;
  CompDef& comp_def;
  PinMapEntry* current = nullptr;  // the entry of the latest padNum
};

// ---- padPinMap ----

int16_t pin_map_pad(CompDefReading& reading) {
  PinMapEntry* entry = new_pin_map_entry(reading.design, reading.comp_def);
  if (entry == nullptr) return item_failed;
  reading.current = entry;
  return read_closed_short(reading.tokens, entry->pad_number);
}

// Names the pin of the latest padNum; one before any padNum is ignored.
int16_t pin_map_pin(CompDefReading& reading) {
  std::string pin_name;
  if (read_closed_word(reading.tokens, pin_name) != 0) return item_failed;
  if (reading.current != nullptr) reading.current->pin_name = pin_name;
  return item_read;
}

constexpr ItemRule<CompDefReading> pin_map_rules[] = {
    {"padNum", pin_map_pad},
    {"compPinRef", pin_map_pin},
};

// ---- attachedPattern and the entry ----

int16_t attached_pin_map(CompDefReading& reading) {
  return read_pad_pin_map(reading.tokens, reading.design, reading.report, reading.comp_def);
}

constexpr ItemRule<CompDefReading> attached_pattern_rules[] = {
    {"padPinMap", attached_pin_map},
};

int16_t comp_def_attached_pattern(CompDefReading& reading) {
  return read_item_list(reading, attached_pattern_rules);
}

constexpr ItemRule<CompDefReading> comp_def_rules[] = {
    {"attachedPattern", comp_def_attached_pattern},
};

}  // namespace

int16_t read_comp_def(TokenReader& tokens, DesignState& design, Report& report) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  CompDef* comp_def = new_comp_def(design, name);
  if (comp_def == nullptr) return 1;
  CompDefReading reading{tokens, design, report, *comp_def};
  return read_item_list(reading, comp_def_rules);
}

int16_t read_pad_pin_map(TokenReader& tokens, DesignState& design, Report& report,
                         CompDef& comp_def) {
  CompDefReading reading{tokens, design, report, comp_def};
  return read_item_list(reading, pin_map_rules);
}
