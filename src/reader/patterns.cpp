// Reader of pattern definitions: the pads with their pad styles, multiLayer
// keepouts and vias, the layerContents graphics and the reference point.
#include "reader/patterns.h"

#include <string>

#include "reader/board_objects.h"
#include "reader/item_lists.h"

namespace {

struct PatternReading {
  TokenReader& tokens;
  DesignState& design;
  Report& report;
  PatternDef& pattern;
  bool extended;
  bool graphics_read = false;  // the first patternGraphicsDef has been read
};

// ---- multiLayer ----

int16_t multi_layer_pad(PatternReading& reading) {
  return read_pattern_pad(reading.tokens, reading.design, reading.report, reading.pattern);
}

int16_t multi_layer_keepout(PatternReading& reading) {
  Shape* shape =
      read_poly_keep_out(reading.tokens, reading.design, reading.report, all_signal_layers);
  if (shape == nullptr) return item_failed;
  push_shape(reading.pattern.keepouts, shape);
  return item_read;
}

// A footprint's via only marks its style; it is never written.
int16_t multi_layer_via(PatternReading& reading) {
  return read_footprint_via(reading.tokens, reading.design, reading.report, reading.pattern.vias);
}

constexpr ItemRule<PatternReading> multi_layer_rules[] = {
    {"pad", multi_layer_pad},
    {"polyKeepOut", multi_layer_keepout},
    {"via", multi_layer_via},
};

// ---- refPoint ----

int16_t ref_point_point(PatternReading& reading) {
  return read_closed_coordinates(reading.tokens, reading.design, reading.pattern.ref_point);
}

constexpr ItemRule<PatternReading> ref_point_rules[] = {
    {"pt", ref_point_point},
    {"point", ref_point_point},
};

// ---- entry items ----

int16_t pattern_multi_layer(PatternReading& reading) {
  return read_item_list(reading, multi_layer_rules);
}

int16_t pattern_layer_contents(PatternReading& reading) {
  return read_layer_contents(reading.tokens, reading.design, reading.report, &reading.pattern);
}

int16_t pattern_ref_point(PatternReading& reading) {
  return read_item_list(reading, ref_point_rules);
}

// Several multiLayer or layerContents items add to the same lists.
constexpr ItemRule<PatternReading> pattern_rules[] = {
    {"multiLayer", pattern_multi_layer},
    {"layerContents", pattern_layer_contents},
    {"refPoint", pattern_ref_point},
};

// Only the first graphics definition of an extended entry counts: reading
// alternatives as well would double the footprint's pads. Its items are read
// as the entry's own, with no further nesting.
int16_t pattern_graphics_def(PatternReading& reading) {
  if (reading.graphics_read) return skip_item(reading.tokens);
  reading.graphics_read = true;
  return read_item_list(reading, pattern_rules);
}

// The entry items of the extended form: the older ones and the graphics
// definitions.
constexpr ItemRule<PatternReading> extended_pattern_rules[] = {
    {"multiLayer", pattern_multi_layer},
    {"layerContents", pattern_layer_contents},
    {"refPoint", pattern_ref_point},
    {"patternGraphicsDef", pattern_graphics_def},
};

// ---- pads ----

struct PadReading {
  TokenReader& tokens;
  DesignState& design;
  PatternPad& pad;
  bool has_position = false;
};

int16_t pad_number(PadReading& reading) {
  return read_closed_short(reading.tokens, reading.pad.pad_number);
}

// The name must match a pad style exactly, letter case included.
int16_t pad_style_ref(PadReading& reading) {
  std::string name;
  if (next_token(reading.tokens, name) != 0) return item_failed;
  PadStyle* style = find_pad_style(reading.design, name, pad_style);
  if (style == nullptr) {
    record_undefined(reading.tokens, Reference::pad_style, name);
    return item_failed;
  }
  style->flags |= padstack_wanted;
  reading.pad.style = style;
  return close_follows(reading.tokens) ? item_read : item_failed;
}

int16_t pad_position(PadReading& reading) {
  if (read_closed_coordinates(reading.tokens, reading.design, reading.pad.position) != 0)
    return item_failed;
  reading.has_position = true;
  return item_read;
}

int16_t pad_rotation(PadReading& reading) {
  return read_closed_real(reading.tokens, reading.pad.rotation);
}

int16_t pad_flip(PadReading& reading) {
  return read_closed_truth(reading.tokens, reading.pad.flipped);
}

constexpr ItemRule<PadReading> pad_rules[] = {
    {"padNum", pad_number},  {"padStyleRef", pad_style_ref}, {"pt", pad_position},
    {"point", pad_position}, {"rotation", pad_rotation},     {"isFlipped", pad_flip},
};

}  // namespace

int16_t read_pattern_def(TokenReader& tokens, DesignState& design, Report& report, bool extended) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  PatternDef* pattern = new_pattern_def(design, name);
  if (pattern == nullptr) return 1;
  PatternReading reading{tokens, design, report, *pattern, extended};
  // A pattern without refPoint keeps the reference point (0, 0).
  if (extended) return read_item_list(reading, extended_pattern_rules);
  return read_item_list(reading, pattern_rules);
}

int16_t read_pattern_pad(TokenReader& tokens, DesignState& design, Report&, PatternDef& pattern) {
  PatternPad* pad = new_pattern_pad(design, pattern);
  if (pad == nullptr) return 1;
  PadReading reading{tokens, design, *pad};
  if (read_item_list(reading, pad_rules) != 0) return 1;
  // A pad is written as a pin of its image, which needs both.
  if (pad->style == nullptr) {
    record_item_without(tokens, "pad", "padStyleRef");
    return 1;
  }
  if (!reading.has_position) {
    record_item_without(tokens, "pad", "pt");
    return 1;
  }
  if (pad->flipped) pad->style->flags |= flipped_padstack_wanted;
  return 0;
}
