// Writer of the library images: one image per pairing of component definition
// and footprint, with its outline, pins and keepouts.
#pragma once

#include <cstdint>

#include "design/design_state.h"
#include "driver/report.h"
#include "writer/frame.h"

// Writes every image of the design, newest first. Always 0.
int16_t write_images(DesignState& design, DesignStream& stream, Report& report);
