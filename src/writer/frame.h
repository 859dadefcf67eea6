// The design file frame: the writer that creates the design file and runs
// its sections, and the parser and resolution sections it writes itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/design.h"
#include "base/options.h"
#include "base/report.h"
#include "writer/design_stream.h"

// Writes the whole design file named in options.output_name.
int16_t write_design_file(const Options& options, DesignState& design, Report& report);
int16_t write_parser_section(DesignState& design, DesignStream& stream, Report& report,
                             const Options& options);
int16_t write_resolution_section(const DesignState& design, DesignStream& stream, Report& report);
// How many decimals one step of the resolution line takes in the design's
// file units (MIL 100: 2, MM 1000: 3, IN 100000: 5).
int16_t resolution_decimals(const DesignState& design);
