// Writer of the structure section.
#pragma once

#include <cstdint>
#include <optional>

#include "design/design_state.h"
#include "driver/report.h"
#include "writer/frame.h"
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
// Moves the points of `item` and of every item chained to it, end to end,
// into the point list of `destination`, marking the items chained.
void chain_outline(DesignState& design, Shape* item, Shape& destination);
// Whether x and y each differ by no more than the tolerance (1 when the
// tolerance is not above 0).
bool points_near(const Point& a, const Point& b, float tolerance);
