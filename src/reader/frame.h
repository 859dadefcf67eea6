// The top of the design reader: header keyword, top-level sections, file units.
#pragma once

#include <cstdint>
#include <string>

#include "design/design.h"
#include "base/report.h"
#include "scan/token_reader.h"

int16_t read_design_file(const std::string& input_name, TokenReader& tokens, DesignState& design,
                         Report& report);
int16_t read_ascii_header(TokenReader& tokens, DesignState& design, Report& report);
