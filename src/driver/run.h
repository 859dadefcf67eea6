// One translation run: everything it owns, and the main flow over it.
#pragma once

#include <cstdio>

#include "design/design.h"
#include "base/options.h"
#include "base/report.h"
#include "scan/token_reader.h"

struct Run {
  Options options;
  Report report;
  TokenReader tokens;
  DesignState design;

  Run() { design.report = &report; }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
};

// Runs the whole translation for the arguments argv[1..argc-1], reading a
// prompted input name from `input_stream`. Returns the exit status: 0 when
// the design file was written completely, 1 otherwise. The log file, if one
// was opened, is closed before returning.
int run_translator(Run& run, int argc, char** argv, std::FILE* input_stream);
