// Writer of the padstacks of the library section, and the names of mirrored
// padstacks that image pins use.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "writer/design_stream.h"

// The copper layers named top and bottom (the last of each name in stack
// order); a flipped padstack swaps what stands on them.
struct FlipLayers {
  const Layer* top = nullptr;
  const Layer* bottom = nullptr;
};
FlipLayers find_flip_layers(const DesignState& design);
// One padstack per style that wants one, each followed by its mirrored
// padstack when a flipped footprint pad uses the style. Always 0.
int16_t write_padstacks(DesignState& design, DesignStream& stream, Report& report);
// Writes the name of a pad style's mirrored padstack ("flipped__" and the
// style's name), as padstacks and image pins name it.
void write_flipped_padstack_name(DesignStream& stream, PadStyle& style);
