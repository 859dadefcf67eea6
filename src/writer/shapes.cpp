// The shape writer: turns one Shape into one figure of the design file. Every
// section that writes geometry (boundary, planes, keepouts, pad shapes, wires)
// comes through here; the caller writes the entry around the figure.
#include "writer/shapes.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "writer/basic_profile.h"

namespace {

// Sizes that differ by no more than this make a round oval; centre offsets no
// larger than this leave a circle without a centre.
constexpr double size_tolerance = 0.0001;

// The layer name of a figure: the two layer-group codes have fixed names,
// every other code names a layer of the stack. None when no layer has it.
std::optional<std::string_view> layer_name_of(DesignState& design, int16_t layer) {
  if (const std::optional<std::string_view> group = layer_group_name(layer)) return group;
  const Layer* found = find_layer_by_number(design, layer);
  if (found == nullptr) return std::nullopt;
  return found->name;
}

// The layer name in its output form, formed from a copy: quote_name rewrites
// the name it is given, and the layer record keeps its name. The form of the
// last layer is kept while its stored name stays the same.
std::optional<std::string_view> layer_output_text(DesignState& design, DesignStream& stream,
                                                  int16_t layer) {
  const std::optional<std::string_view> name = layer_name_of(design, layer);
  if (!name) return std::nullopt;
  if (stream.layer_text_valid && stream.layer_text_number == layer &&
      stream.layer_text_source == *name)
    return stream.layer_text;
  stream.layer_text_valid = false;
  stream.layer_text_source.assign(*name);
  std::string copy(*name);
  stream.layer_text.assign(quote_name(stream, copy));
  stream.layer_text_number = layer;
  stream.layer_text_valid = true;
  return stream.layer_text;
}

// What a figure writer gets: the stream, the shape, the layer name in its
// output form, and the centre offsets.
struct Figure {
  DesignStream& stream;
  const Shape& shape;
  std::string_view layer;
  float x_offset;
  float y_offset;
};

void put_number_after_blank(DesignStream& stream, float value) {
  stream.out.put_char(' ');
  put_number(stream, value);
}

void open_figure(const Figure& figure, std::string_view keyword) {
  TextOut& out = figure.stream.out;
  out.put("    (");
  out.put(keyword);
  out.put_char(' ');
  out.put(figure.layer);
}

void write_circle(const Figure& figure) {
  TextOut& out = figure.stream.out;
  open_figure(figure, "circle");
  put_number_after_blank(figure.stream, figure.shape.width);
  if (circle_has_centre(figure.x_offset, figure.y_offset)) {
    put_number_after_blank(figure.stream, figure.x_offset);
    put_number_after_blank(figure.stream, figure.y_offset);
  }
  out.put_char(')');
}

// An oval is a path along the line between the centres of its round ends; a
// round one is a circle.
void write_oval(const Figure& figure) {
  const std::optional<OvalLine> line = oval_line(figure.shape, figure.x_offset, figure.y_offset);
  if (!line) {
    write_circle(figure);
    return;
  }
  TextOut& out = figure.stream.out;
  open_figure(figure, "path");
  for (float value : {line->width, line->x1, line->y1, line->x2, line->y2})
    put_number_after_blank(figure.stream, value);
  out.put_char(')');
}

void write_rect(const Figure& figure) {
  const Box corners = rect_box(figure.shape, figure.x_offset, figure.y_offset);
  TextOut& out = figure.stream.out;
  open_figure(figure, "rect");
  for (float value : {corners.min_x, corners.min_y, corners.max_x, corners.max_y})
    put_number_after_blank(figure.stream, value);
  out.put_char(')');
}

// The width line of a path or polygon, then its points as a wrapped list.
void write_point_list_figure(const Figure& figure, std::string_view keyword, bool negate_x) {
  DesignStream& stream = figure.stream;
  open_figure(figure, keyword);
  put_number_after_blank(stream, figure.shape.width);
  stream.out.put_char('\n');
  write_token_list(stream, 1, "      ");
  NumberText x_text;
  NumberText y_text;
  char item[2 * sizeof(NumberText) + 1];
  for (const Point* point = figure.shape.first_point; point != nullptr; point = point->next) {
    const std::string_view x = number_text(x_text, stream, negate_x ? -point->x : point->x);
    const std::string_view y = number_text(y_text, stream, point->y);
    // "x y" as one item of the list.
    std::memcpy(item, x.data(), x.size());
    item[x.size()] = ' ';
    std::memcpy(item + x.size() + 1, y.data(), y.size());
    write_token_list(stream, 0, std::string_view(item, x.size() + 1 + y.size()));
  }
  stream.out.put_char(')');
}

void write_path(const Figure& figure) { write_point_list_figure(figure, "path", false); }

void write_polygon(const Figure& figure) {
  write_point_list_figure(figure, "polygon", figure.shape.mirrored != 0);
}

// A plane figure is written as a polygon and is never mirrored.
void write_plane(const Figure& figure) { write_point_list_figure(figure, "polygon", false); }

// A quarter arc: start, end and centre on one line, not wrapped.
void write_qarc(const Figure& figure) {
  TextOut& out = figure.stream.out;
  open_figure(figure, "qarc");
  put_number_after_blank(figure.stream, figure.shape.width);
  out.put("\n     ");
  for (const Point* point = figure.shape.first_point; point != nullptr; point = point->next) {
    put_number_after_blank(figure.stream, point->x);
    put_number_after_blank(figure.stream, point->y);
  }
  out.put_char(')');
}

struct FigureWriter {
  int16_t kind;
  void (*write)(const Figure&);
};

constexpr FigureWriter figure_writers[] = {
    {shape_oval, write_oval},       {shape_rect, write_rect},   {shape_circle, write_circle},
    {shape_path, write_path},       {shape_polygon, write_polygon},
    {shape_qarc, write_qarc},       {shape_plane, write_plane},
};

const FigureWriter* figure_writer_for(int16_t kind) {
  for (const FigureWriter& row : figure_writers)
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace

bool shape_has_figure(int16_t kind) { return figure_writer_for(kind) != nullptr; }

bool keepout_is_written(DesignState& design, const Shape& keepout) {
  if (keepout.layer == all_signal_layers) return true;
  const Layer* layer = find_layer_by_number(design, keepout.layer);
  return layer != nullptr && is_copper_layer(*layer);
}

std::optional<OvalLine> oval_line(const Shape& oval, float x_offset, float y_offset) {
  const float w = oval.width;
  const float h = oval.height;
  const float difference = w - h;
  if (std::fabs(static_cast<double>(difference)) <= size_tolerance) return std::nullopt;
  if (w > h) {
    const float half = (w - h) / 2.0f;
    return OvalLine{h, x_offset - half, y_offset, x_offset + half, y_offset};
  }
  const float half = (h - w) / 2.0f;
  return OvalLine{w, x_offset, y_offset - half, x_offset, y_offset + half};
}

Box rect_box(const Shape& rect, float x_offset, float y_offset) {
  const float half_w = rect.width / 2.0f;
  const float half_h = rect.height / 2.0f;
  return Box{x_offset - half_w, y_offset - half_h, x_offset + half_w, y_offset + half_h};
}

bool circle_has_centre(float x_offset, float y_offset) {
  return std::fabs(static_cast<double>(x_offset)) > size_tolerance ||
         std::fabs(static_cast<double>(y_offset)) > size_tolerance;
}

void write_shape(DesignState& design, DesignStream& stream, const Shape& shape, float x_offset,
                 float y_offset) {
  const FigureWriter* writer = figure_writer_for(shape.kind);
  if (writer == nullptr) return;
  const std::optional<std::string_view> layer_text = layer_output_text(design, stream, shape.layer);
  if (!layer_text) return;
  writer->write(Figure{stream, shape, *layer_text, x_offset, y_offset});
}

void write_figure(DesignStream& stream, const Shape& shape, std::string_view layer_text,
                  float x_offset, float y_offset) {
  const FigureWriter* writer = figure_writer_for(shape.kind);
  if (writer == nullptr) return;
  writer->write(Figure{stream, shape, layer_text, x_offset, y_offset});
}

std::optional<std::string_view> layer_group_name(int16_t layer) {
  if (layer == all_signal_layers) return "signal";
  if (layer == all_plane_layers) return "power";
  return std::nullopt;
}

bool style_has_copper(DesignState& design, const PadStyle& style) {
  for (const Layer* layer = design.layers; layer != nullptr; layer = layer->next) {
    if (!is_copper_layer(*layer)) continue;
    const Shape* signal_fallback = nullptr;
    const Shape* plane_fallback = nullptr;
    const Shape* shape = nullptr;
    for (const Shape* candidate = style.shapes; candidate != nullptr; candidate = candidate->next) {
      if (candidate->layer == layer->layer_number) {
        shape = candidate;
        break;
      }
      if (candidate->layer == all_signal_layers) signal_fallback = candidate;
      if (candidate->layer == all_plane_layers) plane_fallback = candidate;
    }
    if (shape == nullptr) {
      // The fallback goes by the type of the layer the number names, as
      // shape_for_layer takes it.
      const Layer* numbered = find_layer_by_number_unremembered(design, layer->layer_number);
      if (numbered == nullptr) continue;
      if (numbered->layer_type == type_signal) shape = signal_fallback;
      if (numbered->layer_type == type_plane) shape = plane_fallback;
    }
    if (shape != nullptr && shape_has_figure(shape->kind)) return true;
  }
  return false;
}
