// Writer of the wiring section.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "writer/design_stream.h"

// A path all of whose points are one point: the basic form writes no wire
// for it, as basic routers drop such a wire silently.
bool is_path_without_length(const Shape& shape);

int16_t write_wiring(DesignState& design, DesignStream& stream, Report& report);
