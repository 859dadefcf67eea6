// Reader of the pcbDesign section: dispatches its entries, reads every
// layerDef into a Layer of the layer stack, and applies the disabled layers
// that the programState entry records.
#include "reader/layers.h"

#include <string>
#include <string_view>

#include "reader/board_objects.h"
#include "reader/placed_patterns.h"
#include "scan/ascii_case.h"
#include "scan/numbers.h"

namespace {

using EntryReader = int16_t (*)(TokenReader&, DesignState&, Report&);

struct KeywordEntry {
  std::string_view keyword;
  EntryReader read;
};

// 0 when the next token is the ")" that closes the current item.
int16_t expect_close(TokenReader& tokens) {
  std::string text;
  return next_token_is(tokens, ")", text) == 0 ? 0 : 1;
}

// The end of a list walked by "while the next token is (": 0 only when the
// token that ended the walk (left in `text`) is ")".
int16_t list_closed(int16_t walk_result, const std::string& text) {
  return (walk_result == 1 && text == ")") ? 0 : 1;
}

int16_t skip_item(TokenReader& tokens) { return skip_to_close(tokens) == 0 ? 0 : 1; }

// --- layerDef -------------------------------------------------------------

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

float LayerSettings::*clearance_field(std::string_view word) {
  for (const ClearanceWord& row : clearance_words)
    if (equals_ignore_case(word, row.keyword)) return row.field;
  return nullptr;
}

// Value words of layerType and layerBias; any other word leaves the field.
struct ValueWord {
  std::string_view word;
  int16_t value;
};

constexpr ValueWord layer_type_words[] = {
    {"Signal", type_signal},
    {"Plane", type_plane},
};

constexpr ValueWord layer_bias_words[] = {
    {"HorizBias", direction_horizontal},
    {"VertBias", direction_vertical},
};

template <size_t N>
int16_t read_value_word(TokenReader& tokens, const ValueWord (&words)[N], int16_t& field) {
  std::string word;
  if (next_token(tokens, word) != 0) return 1;
  for (const ValueWord& row : words)
    if (equals_ignore_case(word, row.word)) field = row.value;
  return expect_close(tokens);
}

int16_t read_layer_number(TokenReader& tokens, DesignState&, LayerSettings& settings) {
  if (read_short(tokens, settings.layer_number) != 0) return 1;
  return expect_close(tokens);
}

int16_t read_layer_type(TokenReader& tokens, DesignState&, LayerSettings& settings) {
  return read_value_word(tokens, layer_type_words, settings.layer_type);
}

int16_t read_layer_bias(TokenReader& tokens, DesignState&, LayerSettings& settings) {
  return read_value_word(tokens, layer_bias_words, settings.direction);
}

int16_t read_plane_net(TokenReader& tokens, DesignState& design, LayerSettings& settings) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  settings.plane_net = find_net(design, name);
  if (settings.plane_net == nullptr) return 1;
  return expect_close(tokens);
}

// The value token of a Width or clearance attr. A parenthesis is no value:
// it is stepped back, so that the skip that ends the attr sees it.
int16_t read_attr_dimension(TokenReader& tokens, const DesignState& design, float& field) {
  std::string value;
  if (next_token(tokens, value) != 0) return 1;
  if (value == "(" || value == ")") {
    unread_token(tokens);
    return 0;
  }
  parse_dimension(design, value, field);
  return 0;
}

int16_t read_layer_attr(TokenReader& tokens, DesignState& design, LayerSettings& settings) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  float* field = nullptr;
  if (equals_ignore_case(name, "Width")) {
    field = &settings.width;
  } else if (float LayerSettings::*clearance = clearance_field(name)) {
    field = &(settings.*clearance);
  } else if (name == "(" || name == ")") {
    unread_token(tokens);  // no name: the skip below ends the attr
  }
  if (field != nullptr && read_attr_dimension(tokens, design, *field) != 0) return 1;
  return skip_item(tokens);
}

using LayerItemReader = int16_t (*)(TokenReader&, DesignState&, LayerSettings&);

struct LayerItem {
  std::string_view keyword;
  LayerItemReader read;
};

constexpr LayerItem layer_items[] = {
    {"layerNum", read_layer_number},
    {"layerType", read_layer_type},
    {"layerBias", read_layer_bias},
    {"netNameRef", read_plane_net},
    {"attr", read_layer_attr},
};

int16_t read_layer_item(TokenReader& tokens, DesignState& design, LayerSettings& settings,
                        std::string_view keyword) {
  for (const LayerItem& row : layer_items)
    if (equals_ignore_case(keyword, row.keyword)) return row.read(tokens, design, settings);
  if (float LayerSettings::*clearance = clearance_field(keyword)) {
    if (read_number(tokens, design, settings.*clearance) != 0) return 1;
    return expect_close(tokens);
  }
  return skip_item(tokens);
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

// --- programState ---------------------------------------------------------

using NestedReader = int16_t (*)(TokenReader&, DesignState&);

// Walks a list whose items named `keyword` are read by `read`; every other
// item is skipped. The list must end with ")".
int16_t walk_list(TokenReader& tokens, DesignState& design, std::string_view keyword,
                  NestedReader read) {
  std::string text;
  int16_t walk;
  while ((walk = next_token_is(tokens, "(", text)) == 0) {
    if (next_token(tokens, text) != 0) return 1;
    int16_t status = equals_ignore_case(text, keyword) ? read(tokens, design) : skip_item(tokens);
    if (status != 0) return 1;
  }
  return list_closed(walk, text);
}

int16_t read_disabled_layer_ref(TokenReader& tokens, DesignState& design) {
  int16_t number = 0;
  if (read_short(tokens, number) != 0) return 1;
  // A number that no layer has is ignored.
  if (Layer* layer = find_layer_by_number(design, number)) layer->direction = direction_off;
  return expect_close(tokens);
}

int16_t read_layer_disabled(TokenReader& tokens, DesignState& design) {
  return walk_list(tokens, design, "layerNumRef", read_disabled_layer_ref);
}

int16_t read_layer_state(TokenReader& tokens, DesignState& design) {
  return walk_list(tokens, design, "layerDisabled", read_layer_disabled);
}

// --- the section ----------------------------------------------------------

int16_t read_board_layer_contents(TokenReader& tokens, DesignState& design, Report& report) {
  return read_layer_contents(tokens, design, report, nullptr);
}

constexpr KeywordEntry pcb_design_entries[] = {
    {"layerDef", read_layer_def},
    {"multiLayer", read_multi_layer},
    {"layerContents", read_board_layer_contents},
    {"programState", read_program_state},
};

int16_t read_pcb_design_entry(TokenReader& tokens, DesignState& design, Report& report,
                              std::string_view keyword) {
  for (const KeywordEntry& row : pcb_design_entries)
    if (equals_ignore_case(keyword, row.keyword)) return row.read(tokens, design, report);
  return skip_item(tokens);
}

}  // namespace

int16_t read_layer_def(TokenReader& tokens, DesignState& design, Report&) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  LayerSettings settings;
  std::string text;
  int16_t walk;
  while ((walk = next_token_is(tokens, "(", text)) == 0) {
    if (next_token(tokens, text) != 0) return 1;
    if (read_layer_item(tokens, design, settings, text) != 0) return 1;
  }
  // The board layer is known by its name whatever its layerType said; the
  // output draws the boundary on it under the name "signal".
  if (equals_ignore_case(name, "Board")) {
    settings.layer_type = type_board;
    name = "signal";
  }
  Layer* layer = add_layer(design, name);
  if (layer == nullptr) return 1;
  store_layer_settings(*layer, settings);
  return list_closed(walk, text);
}

int16_t read_program_state(TokenReader& tokens, DesignState& design, Report&) {
  return walk_list(tokens, design, "layerState", read_layer_state);
}

int16_t read_pcb_design(TokenReader& tokens, DesignState& design, Report& report) {
  std::string text;
  if (next_token(tokens, text) != 0) return 1;  // the design's name, not kept
  int16_t walk;
  while ((walk = next_token_is(tokens, "(", text)) == 0) {
    if (next_token(tokens, text) != 0) return 1;
    if (read_pcb_design_entry(tokens, design, report, text) != 0) return 1;
  }
  return list_closed(walk, text);
}
