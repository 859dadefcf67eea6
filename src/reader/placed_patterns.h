// Reader of the pcbDesign section's multiLayer list: placed patterns, which
// complete their component instances with place and image, and the board's
// free pads, vias and keepout polygons.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "scan/token_reader.h"

// Entered right after the keyword multiLayer; reads up to and including the
// list's ")".
int16_t read_multi_layer(TokenReader& tokens, DesignState& design, Report& report);
// Entered right after the keyword pattern; reads up to and including its ")".
int16_t read_placed_pattern(TokenReader& tokens, DesignState& design, Report& report);
