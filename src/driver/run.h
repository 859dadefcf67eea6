// The main flow of one run over what it owns.
#pragma once

#include <cstdio>

#include "driver/run_state.h"

// Runs the whole translation for the arguments argv[1..argc-1], reading a
// prompted input name from `input_stream`. Returns the exit status: 0 when
// the design file was written completely, 1 otherwise. The log file, if one
// was opened, is closed before returning.
int run_translator(Run& run, int argc, char** argv, std::FILE* input_stream);
