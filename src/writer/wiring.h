// Writer of the wiring section.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "writer/design_stream.h"

int16_t write_wiring(DesignState& design, DesignStream& stream, Report& report);
