// Writer of the structure section.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "writer/design_stream.h"
#include "writer/shapes.h"

int16_t write_structure(DesignState& design, DesignStream& stream, Report& report);

// The two boundaries of the board: the widened rectangle around every outline
// item, and the outline items chained into boundary_shape as one path.
// Message 18 and failure when there is no outline.
int16_t write_boundary(DesignState& design, DesignStream& stream, Report& report);
// The widened rectangle: the box around every point of the outline items (each
// item's own points, up to its last one), widened on every side by 5 % of its
// larger extent (worked out in double precision, stored as a float). None
// when no item has a point.
std::optional<Box> boundary_rect(const Shape* outline_items);

// The plane shapes that carry a net, per layer number, in list order.
using PlanesByLayer = std::unordered_map<int16_t, std::vector<Shape*>>;
PlanesByLayer planes_with_net(const DesignState& design);
// The planes of one layer number; empty when it has none.
std::span<Shape* const> planes_of(const PlanesByLayer& planes, int16_t layer_number);
// True when the whole board outline is also a plane of the layer: the layer
// has planes and a net of its own.
bool outline_is_plane(const Layer& layer, std::span<Shape* const> planes);

// Moves the points of `item` and of every item chained to it, end to end,
// into the point list of `destination`, marking the items chained.
void chain_outline(DesignState& design, Shape* item, Shape& destination);
// Whether x and y each differ by no more than the tolerance (1 when the
// tolerance is not above 0).
bool points_near(const Point& a, const Point& b, float tolerance);
