// What one run owns: its options, report stream, token reader and design
// (and a merge's read-back of the merged file).
#pragma once

#include <memory>

#include "base/options.h"
#include "base/report.h"
#include "design/design.h"
#include "scan/token_reader.h"

struct Run {
  Options options;
  Report report;
  TokenReader tokens;
  DesignState design;
  // A merge's read-back of the merged file. Like the run itself it lives to
  // the end of the process: freeing its records one by one would only cost
  // time.
  std::unique_ptr<DesignState> merged;

  Run() { design.report = &report; }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
};
