// Writer of the network section.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "design/design.h"
#include "base/report.h"
#include "writer/design_stream.h"

int16_t write_network_section(DesignState& design, DesignStream& stream, Report& report);

// Pad numbers by pin name for the component definitions met while writing the
// nets, each built once from its pin map: for every pin name (compared
// ignoring ASCII case) the pad number of the first entry from the head of the
// pin map that has it.
using PadsByPin = std::unordered_map<std::string, int16_t, FoldedHash, FoldedEqual>;
struct PinPadIndex {
  std::unordered_map<const CompDef*, PadsByPin> pads_by_pin;
  // Whether each pad style met has copper (asked by the basic form only).
  std::unordered_map<const PadStyle*, bool> copper_by_style;
};

// The pattern pad that the node's pin lands on, or null when the instance,
// its pin, its image or the pad is missing.
PatternPad* find_pin_pad(const DesignState& design, PinPadIndex& index, const NetNode& node);
// True when the node's pad does not reach any plane layer of its net.
bool needs_power_fanout(const DesignState& design, PinPadIndex& index, const NetNode& node,
                        const Net& net);
// Writes the pins line of a net and appends its power-fanout pins to the
// net's expose_pins; `has_fanout_pin` tells whether there was one. Status 1
// after message 1 when memory runs out.
int16_t write_net_pins(DesignState& design, DesignStream& stream, Report& report,
                       PinPadIndex& index, Net& net, bool& has_fanout_pin);
