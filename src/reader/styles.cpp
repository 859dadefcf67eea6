// Reader of the library section: dispatches its entries, and reads the pad
// and via styles with their per-layer pad shapes.
#include "reader/styles.h"

#include <string>
#include <string_view>

#include "reader/board_objects.h"
#include "reader/components.h"
#include "reader/item_lists.h"
#include "reader/patterns.h"
#include "scan/ascii_case.h"
#include "scan/read_failure.h"

namespace {

// ---- library entries ----

struct LibraryReading {
  TokenReader& tokens;
  DesignState& design;
  Report& report;
};

int16_t library_pad_style(LibraryReading& reading) {
  return read_style_def(reading.tokens, reading.design, reading.report, style_kind_pad);
}

int16_t library_via_style(LibraryReading& reading) {
  return read_style_def(reading.tokens, reading.design, reading.report, style_kind_via);
}

// Text styles are not used.
int16_t library_text_style(LibraryReading& reading) { return skip_item(reading.tokens); }

int16_t library_pattern(LibraryReading& reading) {
  return read_pattern_def(reading.tokens, reading.design, reading.report, false);
}

// The newer writer's form of a footprint, with its graphics in a nested
// definition.
int16_t library_extended_pattern(LibraryReading& reading) {
  return read_pattern_def(reading.tokens, reading.design, reading.report, true);
}

int16_t library_component(LibraryReading& reading) {
  return read_comp_def(reading.tokens, reading.design, reading.report);
}

constexpr ItemRule<LibraryReading> library_rules[] = {
    {"padStyleDef", library_pad_style},   {"viaStyleDef", library_via_style},
    {"textStyleDef", library_text_style}, {"patternDef", library_pattern},
    {"compDef", library_component},       {"patternDefExtended", library_extended_pattern},
};

// ---- styles ----

// A via style gets a padstack and a place in the via list from the start.
constexpr uint16_t via_style_flags = via_style | padstack_wanted | in_via_list;
constexpr uint16_t pad_style_flags = pad_style;

struct StyleReading {
  TokenReader& tokens;
  DesignState& design;
  Report& report;
  PadStyle& style;
};

int16_t style_shape(StyleReading& reading) {
  return read_style_shape(reading.tokens, reading.design, reading.report, reading.style);
}

int16_t style_hole_offset(StyleReading& reading) {
  return read_closed_coordinates(reading.tokens, reading.design, reading.style.drill_offset);
}

// Both shape words are taken in both kinds of style.
constexpr ItemRule<StyleReading> style_rules[] = {
    {"padShape", style_shape},
    {"viaShape", style_shape},
    {"holeOffset", style_hole_offset},
};

// ---- pad shapes ----

struct ShapeReading {
  TokenReader& tokens;
  DesignState& design;
  Report& report;
  int16_t layer_number = 0;
  int16_t layer_code = 0;
  int16_t shape_type = 0;
  float width = 0.0f;
  float height = 0.0f;
  Shape* outline = nullptr;
};

// Layer type words that give a shape for a whole class of layers; any other
// word leaves the layer code as it is.
constexpr WordCode layer_type_codes[] = {
    {"Signal", all_signal_layers},
    {"Plane", all_plane_layers},
};

// Pad shape type words; any other word (thermals among them) is a circle.
constexpr WordCode shape_type_codes[] = {
    {"Ellipse", shape_oval}, {"Oval", shape_oval},       {"Rect", shape_rect},
    {"RndRect", shape_rect}, {"Polygon", shape_polygon},
};

int16_t shape_layer_number(ShapeReading& reading) {
  return read_closed_short(reading.tokens, reading.layer_number);
}

int16_t shape_layer_type(ShapeReading& reading) {
  std::string word;
  if (read_closed_word(reading.tokens, word) != 0) return item_failed;
  reading.layer_code = code_for_word(layer_type_codes, word, reading.layer_code);
  return item_read;
}

int16_t shape_type(ShapeReading& reading) {
  std::string word;
  if (read_closed_word(reading.tokens, word) != 0) return item_failed;
  reading.shape_type = code_for_word(shape_type_codes, word, shape_circle);
  return item_read;
}

int16_t shape_width(ShapeReading& reading) {
  return read_closed_number(reading.tokens, reading.design, reading.width);
}

int16_t shape_height(ShapeReading& reading) {
  return read_closed_number(reading.tokens, reading.design, reading.height);
}

int16_t shape_outline(ShapeReading& reading) {
  reading.outline = read_polygon(reading.tokens, reading.design, reading.report, all_signal_layers);
  return reading.outline != nullptr ? item_read : item_failed;
}

// A pad shape's rotation and polygon side count are not used: "sides" and
// "rotation" are skipped like any unknown item.
constexpr ItemRule<ShapeReading> shape_rules[] = {
    {"layerNumRef", shape_layer_number}, {"layerType", shape_layer_type},
    {"padShapeType", shape_type},        {"viaShapeType", shape_type},
    {"shapeWidth", shape_width},         {"outsideDiam", shape_width},
    {"shapeHeight", shape_height},       {"insideDiam", shape_height},
    {"shapeOutline", shape_outline},
};

constexpr double smallest_pad_size = 0.00001;

bool too_small_to_write(float width, float height) {
  return static_cast<double>(width) < smallest_pad_size ||
         static_cast<double>(height) < smallest_pad_size;
}

// The shape record of a pad shape read whole; null on failure.
Shape* make_style_shape(const ShapeReading& reading) {
  if (reading.shape_type == shape_polygon) {
    // The outline itself is the shape; a polygon has no width or height.
    Shape* polygon = reading.outline;
    if (polygon == nullptr) {
      record_failure(reading.tokens, reason_polygon_without_outline,
                     {innermost_keyword(reading.tokens)});
      return nullptr;
    }
    polygon->width = 0.0f;
    polygon->height = 0.0f;
    return polygon;
  }
  Shape* shape = new_shape(reading.design);
  if (shape == nullptr) return nullptr;
  shape->kind = reading.shape_type;
  if (too_small_to_write(reading.width, reading.height)) shape->kind = shape_none;
  shape->width = reading.width;
  shape->height = reading.height;
  return shape;
}

}  // namespace

int16_t read_library_section(TokenReader& tokens, DesignState& design, Report& report) {
  std::string library_name;
  if (next_token(tokens, library_name) != 0) return 1;
  LibraryReading reading{tokens, design, report};
  return read_item_list(reading, library_rules);
}

int16_t read_style_def(TokenReader& tokens, DesignState& design, Report& report, int16_t kind) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  PadStyle* style =
      new_pad_style(design, name, kind == style_kind_via ? via_style_flags : pad_style_flags);
  if (style == nullptr) return 1;
  StyleReading reading{tokens, design, report, *style};
  return read_item_list(reading, style_rules);
}

int16_t read_style_shape(TokenReader& tokens, DesignState& design, Report& report,
                         PadStyle& style) {
  ShapeReading reading{tokens, design, report};
  if (read_item_list(reading, shape_rules) != 0) return 1;
  // A shape that names no layer is dropped.
  if (reading.layer_number == 0 && reading.layer_code == 0) return 0;
  Shape* shape = make_style_shape(reading);
  if (shape == nullptr) return 1;
  // A layer number wins over a layer type, whichever comes first.
  shape->layer = reading.layer_number != 0 ? reading.layer_number : reading.layer_code;
  push_shape(style.shapes, shape);
  return 0;
}
