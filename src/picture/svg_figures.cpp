// The figures of the picture: one Shape as one SVG element, in the geometry
// the design file gives it (oval ends, rectangle corners and circle centres
// come from the shape writer), with the points and numbers of the design as
// the design file prints them. Paint comes from classes and the inherited
// colour.
#include "picture/svg_figures.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "picture/svg_text.h"
#include "scan/float_narrowing.h"
#include "writer/basic_profile.h"

// A number of the design, as the design file prints it; a value that is no
// finite number cannot be drawn and stands as 0.
void put_design_number(Picture& picture, float value) {
  if (std::isfinite(value))
    put_number(picture.stream, value);
  else
    picture.out().put_char('0');
}

void put_attribute(Picture& picture, std::string_view name, double value) {
  TextOut& out = picture.out();
  out.put_char(' ');
  out.put(name);
  out.put("=\"");
  put_layout_number(out, value);
  out.put_char('"');
}

// ---------------------------------------------------------------------------
// Points of a shape.

size_t point_count(const Shape& shape) {
  size_t count = 0;
  for_each_point(shape, [&](const Point&) { ++count; });
  return count;
}

void put_point(Picture& picture, const Point& point, bool negate_x) {
  TextOut& out = picture.out();
  put_design_number(picture, negate_x ? -point.x : point.x);
  out.put_char(' ');
  put_design_number(picture, point.y);
}

// "x y x y ..." of a polygon's points attribute.
void put_point_list(Picture& picture, const Shape& shape, bool negate_x) {
  TextOut& out = picture.out();
  bool first = true;
  for_each_point(shape, [&](const Point& point) {
    if (!first) out.put_char(' ');
    first = false;
    put_point(picture, point, negate_x);
  });
}

// The four corners of a box as a polygon's points, counter-clockwise from
// its lower left.
void put_box_corners(Picture& picture, const Box& box) {
  const Point corners[] = {{box.min_x, box.min_y, nullptr}, {box.max_x, box.min_y, nullptr},
                           {box.max_x, box.max_y, nullptr}, {box.min_x, box.max_y, nullptr}};
  for (const Point& corner : corners) {
    if (&corner != corners) picture.out().put_char(' ');
    put_point(picture, corner, false);
  }
}

// "M x y L x y ..." of an open path through the points; a single point is
// drawn as a path of no length, which round caps show as a dot.
size_t put_path_data(Picture& picture, const Shape& shape) {
  TextOut& out = picture.out();
  size_t index = 0;
  const Point* only = nullptr;
  for_each_point(shape, [&](const Point& point) {
    out.put(index == 0 ? "M " : (index == 1 ? " L " : " "));
    put_point(picture, point, false);
    only = index == 0 ? &point : nullptr;
    ++index;
  });
  if (only != nullptr) {
    out.put(" L ");
    put_point(picture, *only, false);
  }
  return index;
}

// ---------------------------------------------------------------------------
// Figures.

namespace {

void open_element(Picture& picture, std::string_view tag, std::string_view css_class,
                  const FigureStyle& style) {
  TextOut& out = picture.out();
  out.put_char('<');
  out.put(tag);
  put_text_attribute(out, "class", css_class);
  if (!style.colour.empty()) put_text_attribute(out, "color", style.colour);
}

}  // namespace

// The stroke width of a line figure: its own width, or a hairline where that
// would not show.
void put_line_width(Picture& picture, float width) {
  TextOut& out = picture.out();
  out.put(" stroke-width=\"");
  const double magnitude = std::fabs(static_cast<double>(width));
  if (std::isfinite(width) && magnitude >= picture.hairline)
    put_design_number(picture, std::fabs(width));
  else
    put_layout_number(out, picture.hairline);
  out.put_char('"');
}

namespace {

// The class (and edge width) of a filled figure; `width` is the outline
// width of copper polygons.
void open_filled(Picture& picture, std::string_view tag, const FigureStyle& style, float width) {
  switch (style.role) {
    case Role::copper:
      if (width > 0.0f) {
        open_element(picture, tag, "as", style);
        put_line_width(picture, width);
      } else {
        open_element(picture, tag, "ar", style);
      }
      break;
    case Role::other_side:
      open_element(picture, tag, "ot", style);
      break;
    case Role::plane:
      open_element(picture, tag, "pl", style);
      break;
    case Role::keepout:
      open_element(picture, tag, "ko", style);
      put_attribute(picture, "stroke-width", style.edge);
      break;
  }
}

void put_line(Picture& picture, const FigureStyle& style, float width, float x1, float y1,
              float x2, float y2) {
  TextOut& out = picture.out();
  open_element(picture, "path", "ln", style);
  put_line_width(picture, width);
  out.put(" d=\"M ");
  put_point(picture, Point{x1, y1, nullptr}, false);
  out.put(" L ");
  put_point(picture, Point{x2, y2, nullptr}, false);
  out.put("\"/>\n");
}

void put_circle(Picture& picture, const Shape& shape, float ox, float oy,
                const FigureStyle& style) {
  const bool centred = circle_has_centre(ox, oy);
  TextOut& out = picture.out();
  open_filled(picture, "circle", style, 0.0f);
  out.put(" cx=\"");
  put_design_number(picture, centred ? ox : 0.0f);
  out.put("\" cy=\"");
  put_design_number(picture, centred ? oy : 0.0f);
  out.put("\" r=\"");
  put_design_number(picture, std::fabs(shape.width / 2.0f));
  out.put("\"/>\n");
}

// The same line as a filled figure: a rectangle around it whose corners are
// rounded by half its width.
void put_filled_oval(Picture& picture, const OvalLine& line, const FigureStyle& style) {
  const double half = std::fabs(double(line.width)) / 2.0;
  TextOut& out = picture.out();
  open_filled(picture, "rect", style, 0.0f);
  put_attribute(picture, "x", std::min(double(line.x1), double(line.x2)) - half);
  put_attribute(picture, "y", std::min(double(line.y1), double(line.y2)) - half);
  put_attribute(picture, "width", std::fabs(double(line.x2) - double(line.x1)) + 2.0 * half);
  put_attribute(picture, "height", std::fabs(double(line.y2) - double(line.y1)) + 2.0 * half);
  put_attribute(picture, "rx", half);
  put_attribute(picture, "ry", half);
  out.put("/>\n");
}

// An oval: a line as wide as its smaller size between the centres of its
// round ends, or a circle when it is round.
void put_oval(Picture& picture, const Shape& shape, float ox, float oy,
              const FigureStyle& style) {
  const std::optional<OvalLine> line = oval_line(shape, ox, oy);
  if (!line) {
    put_circle(picture, shape, ox, oy, style);
  } else if (style.role == Role::other_side) {
    put_filled_oval(picture, *line, style);
  } else {
    put_line(picture, style, line->width, line->x1, line->y1, line->x2, line->y2);
  }
}

void put_rect(Picture& picture, const Shape& shape, float ox, float oy,
              const FigureStyle& style) {
  const Box box = rect_box(shape, ox, oy);
  TextOut& out = picture.out();
  open_filled(picture, "polygon", style, 0.0f);
  out.put(" points=\"");
  put_box_corners(picture, box);
  out.put("\"/>\n");
}

void put_path(Picture& picture, const Shape& shape, const FigureStyle& style) {
  if (shape.first_point == nullptr) return;
  TextOut& out = picture.out();
  open_element(picture, "path", "ln", style);
  put_line_width(picture, shape.width);
  out.put(" d=\"");
  put_path_data(picture, shape);
  out.put("\"/>\n");
}

}  // namespace

void put_polygon(Picture& picture, const Shape& shape, bool negate_x, const FigureStyle& style) {
  if (shape.first_point == nullptr) return;
  TextOut& out = picture.out();
  open_filled(picture, "polygon", style, shape.width);
  out.put(" points=\"");
  put_point_list(picture, shape, negate_x);
  out.put("\"/>\n");
}


// A quarter arc, counter-clockwise from its start to its end around its
// centre; fewer than three points are drawn as a path.
bool qarc_has_centre(const Shape& shape) { return point_count(shape) >= 3; }

// "M x y A r r 0 0 1 x y" of a quarter arc with its three points.
void put_qarc_data(Picture& picture, const Shape& shape) {
  const Point* start = shape.first_point;
  const Point* end = start->next;
  const Point* centre = end->next;
  const double dx = double(start->x) - double(centre->x);
  const double dy = double(start->y) - double(centre->y);
  const float radius = narrow_to_float(std::sqrt(dx * dx + dy * dy));
  TextOut& out = picture.out();
  out.put("M ");
  put_point(picture, *start, false);
  out.put(" A ");
  put_design_number(picture, radius);
  out.put_char(' ');
  put_design_number(picture, radius);
  out.put(" 0 0 1 ");
  put_point(picture, *end, false);
}

namespace {

void put_qarc(Picture& picture, const Shape& shape, const FigureStyle& style) {
  if (!qarc_has_centre(shape)) {
    put_path(picture, shape, style);
    return;
  }
  TextOut& out = picture.out();
  open_element(picture, "path", "ln", style);
  put_line_width(picture, shape.width);
  out.put(" d=\"");
  put_qarc_data(picture, shape);
  out.put("\"/>\n");
}

}  // namespace

// `mirror` negates the x of polygon points, as a flipped padstack does.
void put_figure(Picture& picture, const Shape& shape, float ox, float oy, bool mirror,
                const FigureStyle& style) {
  switch (shape.kind) {
    case shape_oval:
      put_oval(picture, shape, ox, oy, style);
      break;
    case shape_rect:
      put_rect(picture, shape, ox, oy, style);
      break;
    case shape_circle:
      put_circle(picture, shape, ox, oy, style);
      break;
    case shape_path:
      put_path(picture, shape, style);
      break;
    case shape_polygon:
      put_polygon(picture, shape, mirror || shape.mirrored != 0, style);
      break;
    case shape_qarc:
      put_qarc(picture, shape, style);
      break;
    case shape_plane:
      put_polygon(picture, shape, false, style);
      break;
    default:
      break;  // no figure
  }
}

// A shape the design file draws as a figure.
bool is_figure(const Shape* shape) { return shape != nullptr && shape_has_figure(shape->kind); }


void open_colour_group(Picture& picture, std::string_view colour) {
  picture.out().put("<g");
  put_text_attribute(picture.out(), "color", colour);
  picture.out().put(">\n");
}
