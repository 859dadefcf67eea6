// Writer of the library section: the images, then the padstacks.
#pragma once

#include <cstdint>

#include "base/report.h"
#include "design/design.h"
#include "writer/design_stream.h"

int16_t write_library_section(DesignState& design, DesignStream& stream, Report& report);
