// Writer of the library section: images and padstacks.
#pragma once

#include <cstdint>

#include "design/design_state.h"
#include "driver/report.h"
#include "writer/frame.h"

int16_t write_library_section(DesignState& design, DesignStream& stream, Report& report);
