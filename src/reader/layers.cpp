// Reader of the pcbDesign section: dispatches its entries, reads every
// layerDef into a Layer of the layer stack, and applies the disabled layers
// that the programState entry records.
#include "reader/layers.h"

#include <string>
#include <string_view>

#include "reader/board_objects.h"
#include "reader/item_lists.h"
#include "reader/placed_patterns.h"
#include "reader/rule_attributes.h"
#include "scan/ascii_case.h"
#include "scan/numbers.h"

namespace {

struct SectionReading {
  TokenReader& tokens;
  DesignState& design;
  Report& report;
};

// ---- layerDef ----

// The fields that a layerDef's items fill, gathered before the record exists.
struct LayerSettings {
  int16_t layer_number = 0;
  int16_t layer_type = type_other;
  int16_t direction = direction_none;
  Net* plane_net = nullptr;
  float width = -1.0f;
  float pad_to_line_clearance = -1.0f;
  float pad_to_pad_clearance = -1.0f;
  float line_to_line_clearance = -1.0f;
  float via_to_pad_clearance = -1.0f;
  float via_to_line_clearance = -1.0f;
  float via_to_via_clearance = -1.0f;
};

struct LayerReading {
  TokenReader& tokens;
  DesignState& design;
  LayerSettings settings;
};

// The clearance words, both as item keywords and as attr names.
struct ClearanceWord {
  std::string_view keyword;
  float LayerSettings::*field;
};

constexpr ClearanceWord clearance_words[] = {
    {"padToPadClearance", &LayerSettings::pad_to_pad_clearance},
    {"padToLineClearance", &LayerSettings::pad_to_line_clearance},
    {"lineToLineClearance", &LayerSettings::line_to_line_clearance},
    {"viaToPadClearance", &LayerSettings::via_to_pad_clearance},
    {"viaToLineClearance", &LayerSettings::via_to_line_clearance},
    {"viaToViaClearance", &LayerSettings::via_to_via_clearance},
};

const ClearanceWord* clearance_word(std::string_view word) {
  for (const ClearanceWord& row : clearance_words)
    if (equals_ignore_case(word, row.keyword)) return &row;
  return nullptr;
}

float* clearance_field(LayerSettings& settings, std::string_view word) {
  const ClearanceWord* row = clearance_word(word);
  return row != nullptr ? &(settings.*row->field) : nullptr;
}

// Value words of layerType and layerBias; any other word leaves the field.
constexpr WordCode layer_type_words[] = {
    {"Signal", type_signal},
    {"Plane", type_plane},
};

constexpr WordCode layer_bias_words[] = {
    {"HorizBias", direction_horizontal},
    {"VertBias", direction_vertical},
};

template <size_t N>
int16_t read_value_word(TokenReader& tokens, const WordCode (&words)[N], int16_t& field) {
  std::string word;
  if (read_closed_word(tokens, word) != 0) return item_failed;
  field = code_for_word(words, word, field);
  return item_read;
}

int16_t layer_number(LayerReading& reading) {
  return read_closed_short(reading.tokens, reading.settings.layer_number);
}

int16_t layer_type(LayerReading& reading) {
  return read_value_word(reading.tokens, layer_type_words, reading.settings.layer_type);
}

int16_t layer_bias(LayerReading& reading) {
  return read_value_word(reading.tokens, layer_bias_words, reading.settings.direction);
}

// The net of a plane layer must exist.
int16_t layer_plane_net(LayerReading& reading) {
  return read_closed_net(reading.tokens, reading.design, reading.settings.plane_net);
}

// An attr whose name is Width or a clearance word sets that field from its
// value token, a number with an optional unit suffix; a token that does not
// begin with a number gives 0. The attr then ends like every attr entry: a
// "(" value is stepped back and skipped whole, and whatever else the entry
// holds is skipped up to its ")".
int16_t layer_attr(LayerReading& reading) {
  TokenReader& tokens = reading.tokens;
  std::string name;
  if (next_token(tokens, name) != 0) return item_failed;
  float* field = equals_ignore_case(name, "Width") ? &reading.settings.width
                                                   : clearance_field(reading.settings, name);
  std::string value;
  if (field != nullptr) {
    if (next_token(tokens, value) != 0) return item_failed;
    parse_dimension(reading.design, value, *field);
  }
  return finish_attr_entry(tokens, value) == 0 ? item_read : item_failed;
}

constexpr ItemRule<LayerReading> layer_rules[] = {
    {"layerNum", layer_number},     {"layerType", layer_type}, {"layerBias", layer_bias},
    {"netNameRef", layer_plane_net}, {"attr", layer_attr},
};

int16_t read_layer_item(LayerReading& reading, std::string_view keyword) {
  if (const ClearanceWord* clearance = clearance_word(keyword)) {
    ItemScope open(reading.tokens, clearance->keyword);
    return read_closed_number(reading.tokens, reading.design, reading.settings.*clearance->field);
  }
  return read_item_by_rule(reading, layer_rules, keyword);
}

void store_layer_settings(Layer& layer, const LayerSettings& settings) {
  layer.layer_number = settings.layer_number;
  layer.direction = settings.direction;
  layer.layer_type = settings.layer_type;
  layer.plane_net = settings.plane_net;
  layer.width = settings.width;
  layer.pad_to_line_clearance = settings.pad_to_line_clearance;
  layer.pad_to_pad_clearance = settings.pad_to_pad_clearance;
  layer.line_to_line_clearance = settings.line_to_line_clearance;
  layer.via_to_pad_clearance = settings.via_to_pad_clearance;
  layer.via_to_line_clearance = settings.via_to_line_clearance;
  layer.via_to_via_clearance = settings.via_to_via_clearance;
}

// ---- programState ----

int16_t disabled_layer(SectionReading& reading) {
  int16_t number = 0;
  if (read_closed_short(reading.tokens, number) != 0) return item_failed;
  // A number that no layer has (yet) is ignored.
  if (Layer* layer = find_layer_by_number(reading.design, number))
    layer->direction = direction_off;
  return item_read;
}

constexpr ItemRule<SectionReading> layer_disabled_rules[] = {
    {"layerNumRef", disabled_layer},
};

int16_t layer_disabled(SectionReading& reading) {
  return read_item_list(reading, layer_disabled_rules);
}

constexpr ItemRule<SectionReading> layer_state_rules[] = {
    {"layerDisabled", layer_disabled},
};

int16_t layer_state(SectionReading& reading) { return read_item_list(reading, layer_state_rules); }

constexpr ItemRule<SectionReading> program_state_rules[] = {
    {"layerState", layer_state},
};

// ---- the section's entries ----

int16_t section_layer_def(SectionReading& reading) {
  return read_layer_def(reading.tokens, reading.design, reading.report);
}

int16_t section_multi_layer(SectionReading& reading) {
  return read_multi_layer(reading.tokens, reading.design, reading.report);
}

int16_t section_layer_contents(SectionReading& reading) {
  return read_layer_contents(reading.tokens, reading.design, reading.report, nullptr);
}

int16_t section_program_state(SectionReading& reading) {
  return read_item_list(reading, program_state_rules);
}

constexpr ItemRule<SectionReading> pcb_design_rules[] = {
    {"layerDef", section_layer_def},
    {"multiLayer", section_multi_layer},
    {"layerContents", section_layer_contents},
    {"programState", section_program_state},
};

}  // namespace

int16_t read_layer_def(TokenReader& tokens, DesignState& design, Report&) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  LayerReading reading{tokens, design, {}};
  const int16_t status = read_item_list(
      tokens, [&](std::string_view keyword) { return read_layer_item(reading, keyword); });
  // The board layer is known by its name whatever its layerType said; the
  // output draws the boundary on it under the name "signal".
  if (equals_ignore_case(name, "Board")) {
    reading.settings.layer_type = type_board;
    name = "signal";
  }
  // The layer joins the stack even when its list ended badly.
  Layer* layer = add_layer(design, name);
  if (layer == nullptr) return 1;
  store_layer_settings(*layer, reading.settings);
  return status;
}

int16_t read_program_state(TokenReader& tokens, DesignState& design, Report& report) {
  SectionReading reading{tokens, design, report};
  return section_program_state(reading);
}

int16_t read_pcb_design(TokenReader& tokens, DesignState& design, Report& report) {
  BytePlaces& places = design.places;
  if (places.wanted) places.section_keyword = last_token_offset(tokens);
  std::string name;
  if (next_token(tokens, name) != 0) return 1;  // the design's name, not kept
  SectionReading reading{tokens, design, report};
  const int16_t status = read_item_list(reading, pcb_design_rules);
  if (status == 0 && places.wanted) places.section_close = last_token_offset(tokens);
  return status;
}
