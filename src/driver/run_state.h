// What one run owns: its options, report stream, token reader and design.
#pragma once

#include "base/options.h"
#include "base/report.h"
#include "design/design.h"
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
