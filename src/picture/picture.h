// The picture of a translated board: an SVG drawing of what the design file
// says, made from the database once the design file has been written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/design.h"
#include "base/options.h"
#include "base/report.h"

// Draws the design into the file named by options.svg_name, with the design
// name that the design file carries (options.input_name). Call it only after
// write_design_file succeeded: the boundary chain and the names as the design
// file prints them are then in the records. Reports "# Writing picture %s.";
// gives 1 after "# ERROR: cannot write picture %s." when the file cannot be
// created or written.
int16_t write_picture(const Options& options, DesignState& design, Report& report);
// The same with the long runs of records (wires, components, vias) formed in
// chunks of `records_per_chunk` records; the bytes do not depend on it.
int16_t write_picture_in_chunks(const Options& options, DesignState& design, Report& report,
                                size_t records_per_chunk);
