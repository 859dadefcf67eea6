// The figures of the picture: a Shape as one SVG element, the points of
// shapes, and the numbers of the design as the design file prints them.
#pragma once

#include <cstddef>
#include <string_view>

#include "design/design.h"
#include "picture/picture_geometry.h"
#include "writer/shapes.h"

// How a figure is painted: as copper, plane or keepout. other_side: copper
// of a pin that stands on the side away from its component; it is painted
// with the inherited fill, which each side sets to the colour of the other
// side.
enum class Role { copper, other_side, plane, keepout };

struct FigureStyle {
  Role role;
  std::string_view colour;  // empty: the colour of the enclosing element
  double edge;              // outline width of keepouts
};

// A number of the design, as the design file prints it; a value that is no
// finite number cannot be drawn and stands as 0.
void put_design_number(Picture& picture, float value);
// ` name="value"` with a number of the picture's layout.
void put_attribute(Picture& picture, std::string_view name, double value);

// Calls visit on every point of a figure, following the links to their end
// as the shape output does.
template <class Visit>
void for_each_point(const Shape& shape, Visit&& visit) {
  for (const Point* point = shape.first_point; point != nullptr; point = point->next)
    visit(*point);
}

size_t point_count(const Shape& shape);
// "x y" of a point, its x negated when `negate_x` is set.
void put_point(Picture& picture, const Point& point, bool negate_x);
// "x y x y ..." of a polygon's points attribute.
void put_point_list(Picture& picture, const Shape& shape, bool negate_x);
// The four corners of a box as a polygon's points, counter-clockwise from
// its lower left.
void put_box_corners(Picture& picture, const Box& box);
// "M x y L x y ..." of an open path through the points; a single point is
// drawn as a path of no length, which round caps show as a dot. Gives the
// number of points of the shape.
size_t put_path_data(Picture& picture, const Shape& shape);

// The stroke width of a line figure: its own width, or a hairline where that
// would not show.
void put_line_width(Picture& picture, float width);
// A polygon's points as a filled figure; `negate_x` mirrors them in x.
void put_polygon(Picture& picture, const Shape& shape, bool negate_x, const FigureStyle& style);
// A quarter arc with its centre (three points) is drawn as an arc; one with
// fewer points as a path.
bool qarc_has_centre(const Shape& shape);
// "M x y A r r 0 0 1 x y" of a quarter arc with its three points.
void put_qarc_data(Picture& picture, const Shape& shape);
// One shape as one figure; the offsets place the centre of ovals, rects and
// circles. `mirror` negates the x of polygon points, as a flipped padstack
// does.
void put_figure(Picture& picture, const Shape& shape, float ox, float oy, bool mirror,
                const FigureStyle& style);
// A shape the design file draws as a figure.
bool is_figure(const Shape* shape);
// Opens a group whose elements inherit the colour.
void open_colour_group(Picture& picture, std::string_view colour);
