// Reader of component definitions and their pad-to-pin maps.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "scan/token_reader.h"

// One compDef entry, entered after its keyword.
int16_t read_comp_def(TokenReader& tokens, DesignState& design, Report& report);
// One padPinMap list of `comp_def`, entered after its keyword.
int16_t read_pad_pin_map(TokenReader& tokens, DesignState& design, Report& report,
                         CompDef& comp_def);
