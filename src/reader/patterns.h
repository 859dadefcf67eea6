// Reader of pattern definitions (footprints): pads, keepouts, vias, drawn
// graphics, reference point and package outline layer.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "scan/token_reader.h"

// One pattern definition, entered after its keyword. `extended` marks the
// newer extended form, whose first patternGraphicsDef item is read like the
// entry itself (its pads and graphics join the same pattern); later ones are
// skipped. In the older form a patternGraphicsDef is skipped like any
// unknown item.
int16_t read_pattern_def(TokenReader& tokens, DesignState& design, Report& report, bool extended);
// One pad of the pattern's multiLayer list, entered after its keyword.
int16_t read_pattern_pad(TokenReader& tokens, DesignState& design, Report& report,
                         PatternDef& pattern);
