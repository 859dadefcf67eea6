// Writes one Shape as one figure of the design file (path, rect, circle, qarc
// or polygon on a named layer), and gives the geometry of the figures that
// are not written point by point, for every other drawing of the same shapes;
// also whether a pad or via style has copper that it draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "design/design.h"
#include "writer/design_stream.h"

// An axis-aligned rectangle in design units.
struct Box {
  float min_x = 0.0f;
  float min_y = 0.0f;
  float max_x = 0.0f;
  float max_y = 0.0f;

  void widen(const Point& point) {
    if (point.x < min_x) min_x = point.x;
    if (point.x > max_x) max_x = point.x;
    if (point.y < min_y) min_y = point.y;
    if (point.y > max_y) max_y = point.y;
  }
  bool has_area() const { return min_x < max_x && min_y < max_y; }
};

// The line an oval is written as: as wide as its smaller size, between the
// centres of its two round ends on the longer axis.
struct OvalLine {
  float width;
  float x1;
  float y1;
  float x2;
  float y2;
};

// Signal and plane layers: the ones that carry copper.
inline bool is_copper_layer(const Layer& layer) {
  return layer.layer_type == type_signal || layer.layer_type == type_plane;
}
// Keepouts on every signal layer, or on one copper layer, are written; others
// name a layer that no section draws.
bool keepout_is_written(DesignState& design, const Shape& keepout);

// The offsets place the centre of ovals, rects and circles; points of paths,
// qarcs and polygons are written where they are.
void write_shape(DesignState& design, DesignStream& stream, const Shape& shape, float x_offset,
                 float y_offset);
// The figure write_shape writes, on a layer whose name is given in its output
// form: for writers that look the layer up themselves.
void write_figure(DesignStream& stream, const Shape& shape, std::string_view layer_text,
                  float x_offset, float y_offset);
// The fixed name of a layer-group code (all signal or all plane layers),
// which a figure is drawn on instead of a layer of the stack.
std::optional<std::string_view> layer_group_name(int16_t layer);
// True when write_shape draws a figure for shapes of this kind.
bool shape_has_figure(int16_t kind);

// True when some signal or plane layer gets a shape of the style that the
// shape writer draws: a style without copper would give an empty padstack.
// Looks up the shapes as shape_for_layer does, without making copies.
bool style_has_copper(DesignState& design, const PadStyle& style);

// The line of an oval centred at the offsets; none when its sizes are so
// close that it is round and written as a circle.
std::optional<OvalLine> oval_line(const Shape& oval, float x_offset, float y_offset);
// The corners of a rect centred at the offsets.
Box rect_box(const Shape& rect, float x_offset, float y_offset);
// True when a circle is written with its centre: an offset is not negligible.
bool circle_has_centre(float x_offset, float y_offset);
