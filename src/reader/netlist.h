// Reader of the netlist section: component instances and nets.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "scan/token_reader.h"

// Entered right after the section keyword; reads up to and including the
// section's closing ")".
int16_t read_netlist_section(TokenReader& tokens, DesignState& design, Report& report);
