// Writer of the library images: one image per pairing of component definition
// and footprint, with its outline, pins and keepouts.
#pragma once

#include <cstdint>
#include <optional>

#include "design/design.h"
#include "base/report.h"
#include "writer/design_stream.h"
#include "writer/shapes.h"

// Writes every image of the design, newest first. Always 0.
int16_t write_images(DesignState& design, DesignStream& stream, Report& report);

// The outline of an image: the newest polygon on its footprint's outline
// layer, written as a path; without one, the box around every drawn line,
// arc, polygon and plane on any layer, written as a rect when it has area.
struct ImageOutline {
  const Shape* polygon;
  Box box;  // inverted while no point widened it
};
ImageOutline image_outline(DesignState& design, const PatternDef& pattern);
// The rotation a pin is written with: the pad's own, negated for a flipped
// pad; none when it is not above 0.0001.
std::optional<float> pin_rotation(const PatternPad& pad);
