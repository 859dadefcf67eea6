// Reader of the pcbDesign section's multiLayer list. A placed pattern names a
// component instance and a pattern definition; it gives the instance its
// place, side, rotation, lock and attributes, and the library image of the
// pairing of the instance's component definition with the pattern, found or
// created here. Free pads, vias and keepout polygons go to the board lists.
#include "reader/placed_patterns.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "reader/board_objects.h"
#include "reader/item_lists.h"
#include "scan/ascii_case.h"
#include "scan/read_failure.h"

namespace {

// The items of one placed pattern, gathered before the instance is touched.
struct PlacedPatternReading {
  PlacedPatternReading(TokenReader& tokens, DesignState& design, Report& report)
      : tokens(tokens), design(design), report(report) {}

  TokenReader& tokens;
  DesignState& design;
  Report& report;
  std::optional<std::string> ref_des;
  int64_t ref_des_offset = 0;  // where the reference designator stands
  std::optional<Point> position;
  PatternDef* pattern = nullptr;
  float rotation = 0.0f;
  int32_t flipped = 0;
  int32_t fixed = 0;
  Attribute* attrs = nullptr;  // newest first
};

// The package outline layer of a pattern comes from the first placed pattern
// whose attr names it after its patternRef; a layer the pattern already has
// is kept.
void take_package_outline_layer(PlacedPatternReading& reading, const Attribute& attribute) {
  if (reading.pattern == nullptr || !attribute.value) return;
  if (!equals_ignore_case(attribute.name, "PackageOutlineLayer")) return;
  if (reading.pattern->outline_layer) return;
  reading.pattern->outline_layer = *attribute.value;
}

// One attr item, from its name up to its ")": a new attribute at the head of
// the placed pattern's list. Every attr of a placed pattern, wherever it
// stands, is read here.
int16_t pattern_attr(PlacedPatternReading& reading) {
  Attribute* attribute = new_attribute(reading.design, reading.attrs);
  if (attribute == nullptr) return item_failed;
  if (read_attribute(reading.tokens, reading.design, reading.report, *attribute) != 0)
    return item_failed;
  take_package_outline_layer(reading, *attribute);
  return item_read;
}

int16_t pattern_ref_des(PlacedPatternReading& reading) {
  std::string name;
  if (next_token(reading.tokens, name) != 0) return item_failed;
  reading.ref_des = std::move(name);
  reading.ref_des_offset = last_token_offset(reading.tokens);
  return close_follows(reading.tokens) ? item_read : item_failed;
}

int16_t pattern_position(PlacedPatternReading& reading) {
  Point at;
  if (read_closed_coordinates(reading.tokens, reading.design, at) != 0) return item_failed;
  reading.position = at;
  return item_read;
}

// The name is looked up before the ")" is read.
int16_t pattern_ref(PlacedPatternReading& reading) {
  std::string_view name;
  if (next_token_view(reading.tokens, name) != 0) return item_failed;
  reading.pattern = find_pattern_def(reading.design, name);
  if (reading.pattern == nullptr) {
    record_undefined(reading.tokens, Reference::pattern, name);
    return item_failed;
  }
  return close_follows(reading.tokens) ? item_read : item_failed;
}

int16_t pattern_rotation(PlacedPatternReading& reading) {
  return read_closed_real(reading.tokens, reading.rotation);
}

int16_t pattern_flipped(PlacedPatternReading& reading) {
  return read_closed_truth(reading.tokens, reading.flipped);
}

int16_t pattern_fixed(PlacedPatternReading& reading) {
  return read_closed_truth(reading.tokens, reading.fixed);
}

// The newer writer's patternGraphicsRef list: its attr items join the placed
// pattern's attributes as if they stood in the pattern list itself; its other
// items are skipped.
constexpr ItemRule<PlacedPatternReading> graphics_ref_rules[] = {
    {"attr", pattern_attr},
};

int16_t pattern_graphics_ref(PlacedPatternReading& reading) {
  return read_item_list(reading, graphics_ref_rules);
}

constexpr ItemRule<PlacedPatternReading> placed_pattern_rules[] = {
    {"refDesRef", pattern_ref_des},
    {"pt", pattern_position},
    {"point", pattern_position},
    {"patternRef", pattern_ref},
    {"rotation", pattern_rotation},
    {"isFlipped", pattern_flipped},
    {"isFixed", pattern_fixed},
    {"attr", pattern_attr},
    {"patternGraphicsRef", pattern_graphics_ref},
};

// The image of the pairing of the instance's component definition with the
// pattern: the one the instance's originalName names when it draws this
// pairing, else the pairing's image under any name, else a new image named
// after the originalName. Null when none can be found or made.
Image* image_for_pairing(DesignState& design, const CompInst& instance, PatternDef* pattern) {
  const std::optional<std::string>& original_name = instance.original_name;
  if (original_name) {
    Image* named = find_image_by_name(design, *original_name);
    if (named != nullptr && named->comp_def == instance.comp_def && named->pattern == pattern)
      return named;
  }
  if (Image* shared = find_image(design, instance.comp_def, pattern)) return shared;
  if (!original_name) return nullptr;  // no image yet, and nothing to name one after
  return new_image(design, *original_name, instance.comp_def, pattern);
}

// The first item a placed pattern must have and lacks, or null.
const char* missing_pattern_item(const PlacedPatternReading& reading) {
  if (!reading.ref_des) return "refDesRef";
  if (reading.pattern == nullptr) return "patternRef";
  if (!reading.position) return "pt";
  return nullptr;
}

// Completes the named instance from the gathered items; entered with the
// pattern list's ")" read last, where every failure here is told.
int16_t place_instance(const PlacedPatternReading& reading) {
  DesignState& design = reading.design;
  TokenReader& tokens = reading.tokens;
  // Without a pattern or a place the instance could be neither drawn nor placed.
  if (const char* missing = missing_pattern_item(reading)) {
    record_item_without(tokens, "pattern", missing);
    return 1;
  }
  CompInst* instance = find_comp_inst(design, *reading.ref_des);
  if (instance == nullptr) {
    record_undefined_at(tokens, reading.ref_des_offset, Reference::comp_inst, *reading.ref_des);
    return 1;
  }
  instance->placed = 1;
  instance->flipped = reading.flipped;
  instance->fixed = reading.fixed;
  instance->rotation = reading.rotation;
  instance->location.x = reading.position->x;
  instance->location.y = reading.position->y;
  instance->attrs = reading.attrs;
  if (instance->comp_def == nullptr) {
    record_failure_at(tokens, reading.ref_des_offset, reason_instance_without_definition,
                      {*reading.ref_des});
    return 1;
  }
  Image* image = image_for_pairing(design, *instance, reading.pattern);
  if (image == nullptr) {
    // Without a name the pairing has no image yet; with one, memory ran short.
    if (!instance->original_name)
      record_failure_at(tokens, reading.ref_des_offset, reason_instance_without_name,
                        {*reading.ref_des});
    return 1;
  }
  instance->image = image;
  return 0;
}

// ---- the multiLayer list ----

struct MultiLayerReading {
  TokenReader& tokens;
  DesignState& design;
  Report& report;
};

int16_t multi_layer_pattern(MultiLayerReading& reading) {
  return read_placed_pattern(reading.tokens, reading.design, reading.report);
}

// Free pads and vias must name their style and stand somewhere to be written.
int16_t multi_layer_via(MultiLayerReading& reading) {
  return read_board_pad(reading.tokens, reading.design, reading.report, board_via,
                        reading.design.board_pads);
}

int16_t multi_layer_pad(MultiLayerReading& reading) {
  return read_board_pad(reading.tokens, reading.design, reading.report, board_pad,
                        reading.design.board_pads);
}

// A keepout polygon on every signal layer.
int16_t multi_layer_keepout(MultiLayerReading& reading) {
  Shape* polygon =
      read_poly_keep_out(reading.tokens, reading.design, reading.report, all_signal_layers);
  if (polygon == nullptr) return item_failed;
  push_shape(reading.design.keepout_shapes, polygon);
  return item_read;
}

constexpr ItemRule<MultiLayerReading> multi_layer_rules[] = {
    {"pattern", multi_layer_pattern},
    {"via", multi_layer_via},
    {"pad", multi_layer_pad},
    {"polyKeepOut", multi_layer_keepout},
};

// The board's multiLayer list read with its byte places: the span of every
// via and free pad, and the list's own place.
int16_t read_placed_multi_layer(MultiLayerReading& reading) {
  TokenReader& tokens = reading.tokens;
  BytePlaces& places = reading.design.places;
  ListPlace list;
  list.kind = list_multi_layer;
  list.keyword = last_token_offset(tokens);
  const int16_t status = read_item_list_at(tokens, [&](std::string_view keyword, int64_t open) {
    BoardPad* const newest = reading.design.board_pads;
    const int16_t outcome = read_item_by_rule(reading, multi_layer_rules, keyword);
    if (outcome == item_read && reading.design.board_pads != newest)
      places.pads.push_back({reading.design.board_pads, {open, last_token_offset(tokens)}});
    return outcome;
  });
  if (status != 0) return status;
  list.close = last_token_offset(tokens);
  places.lists.push_back(list);
  return 0;
}

}  // namespace

int16_t read_placed_pattern(TokenReader& tokens, DesignState& design, Report& report) {
  PlacedPatternReading reading(tokens, design, report);
  if (read_item_list(reading, placed_pattern_rules) != 0) return 1;
  return place_instance(reading);
}

int16_t read_multi_layer(TokenReader& tokens, DesignState& design, Report& report) {
  MultiLayerReading reading{tokens, design, report};
  if (design.places.wanted) return read_placed_multi_layer(reading);
  return read_item_list(reading, multi_layer_rules);
}
