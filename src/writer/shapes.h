// Writes one Shape as one figure of the design file (path, rect, circle, qarc
// or polygon on a named layer).
#pragma once

#include <cstdint>

#include "design/design_state.h"
#include "writer/frame.h"

// The offsets place the centre of ovals, rects and circles; points of paths,
// qarcs and polygons are written where they are.
void write_shape(DesignState& design, DesignStream& stream, const Shape& shape, float x_offset,
                 float y_offset);
// True when write_shape draws a figure for shapes of this kind.
bool shape_has_figure(int16_t kind);
