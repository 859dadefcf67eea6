// Writing the merged ORVEX ASCII file so that it is never left broken or
// partial: the splice goes to a temporary file, which is read back through
// the design reader and only then replaces the output. Also the picture of
// the merged design and the summary line of a merge.
#pragma once

#include <cstdint>
#include <string>

#include "design/design_state.h"
#include "base/options.h"
#include "base/report.h"
#include "merge/merge_plan.h"

// The whole content of the named file, read in large blocks. False when it
// cannot be opened or read.
bool read_whole_file(const std::string& name, std::string& bytes);

// Writes the merged file `output_name` from the input's bytes and the plan,
// with the byte places that reading `design` recorded. Prints
// "# Writing ORVEX ASCII file FILE."; on failure prints the error (a full
// disk: "\nUnable to write to file FILE\n"; a file that does not read back:
// "# ERROR: the merged file does not read back: REASON.") and leaves no
// output. `read_back` is a fresh design, set up as the input was read; it
// receives the merged design. With `read_back_beside` set, the file read
// back is read and split into tokens on a thread beside the caller.
int16_t write_merged_file(const std::string& input_name, const std::string& output_name,
                          const DesignState& design, const MergePlan& plan,
                          DesignState& read_back, Report& report,
                          bool read_back_beside = false);

// Draws the merged design into options.svg_name as the translation of the
// merged file (options.output_name) under `profile` would show it.
int16_t draw_merged_design(const Options& options, OutputProfile profile, DesignState& merged,
                           Report& report);

// "# Routes merged: W wires and V vias added, R wires and S vias removed,
// K wires and T vias kept.\n"
std::string merge_summary_line(const MergeCounts& counts);
