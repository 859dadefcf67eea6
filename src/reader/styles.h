// Reader of the library section and of its pad and via styles.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "scan/token_reader.h"

// Which definition a style comes from.
enum StyleKind : int16_t {
  style_kind_via = 1,
  style_kind_pad = 2,
};

// Entered right after the section keyword; reads up to and including the
// section's closing ")".
int16_t read_library_section(TokenReader& tokens, DesignState& design, Report& report);
// One padStyleDef or viaStyleDef, entered after its keyword.
int16_t read_style_def(TokenReader& tokens, DesignState& design, Report& report, int16_t kind);
// One padShape or viaShape of `style`, entered after its keyword.
int16_t read_style_shape(TokenReader& tokens, DesignState& design, Report& report, PadStyle& style);
