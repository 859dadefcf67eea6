// Reader of the pcbDesign section: layers and layer state.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "scan/token_reader.h"

// Entered right after the section keyword; reads up to and including the
// section's closing ")".
int16_t read_pcb_design(TokenReader& tokens, DesignState& design, Report& report);
// Entered right after the keyword layerDef; reads the layer up to and
// including its ")" and adds it to the layer stack.
int16_t read_layer_def(TokenReader& tokens, DesignState& design, Report& report);
// Entered right after the keyword programState; marks the disabled layers.
int16_t read_program_state(TokenReader& tokens, DesignState& design, Report& report);
