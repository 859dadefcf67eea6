// Writer of the network section.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "writer/design_stream.h"

int16_t write_network_section(DesignState& design, DesignStream& stream, Report& report);
// The same with the net entries in chunks of the given number of nets, on
// two threads where a second one can be had and the stream does not keep to
// one: the same bytes either way.
int16_t write_network_section_in_chunks(DesignState& design, DesignStream& stream,
                                        Report& report, size_t nets_per_chunk);

// Pad numbers by pin name for the component definitions met while writing the
// nets, each built once from its pin map: for every pin name (compared
// ignoring ASCII case) the pad number of the first entry from the head of the
// pin map that has it.
using PadsByPin = std::unordered_map<std::string, int16_t, FoldedHash, FoldedEqual>;

// What a pin name of an instance leads to, which depends only on the
// instance's component definition and image: the pad, whether its style has
// copper (worked out by the basic form only) and the pin name the image's
// component definition gives that pad.
struct PinFacts {
  PatternPad* pad = nullptr;
  const std::string* mapped_pin = nullptr;
  int8_t copper = -1;  // -1: not worked out yet
  // The basic form of mapped_pin, formed the first time a pins line names
  // it (empty until then; a pin name is never empty).
  std::string basic_mapped_pin;
};
using PinFactsByName = std::unordered_map<std::string, PinFacts, FoldedHash, FoldedEqual>;

// The facts of the pins met of one kind of instance (component definition
// and image), by name; those named by a small number also by that number,
// which needs no hashing.
struct KindPins {
  PinFactsByName by_name;
  std::vector<PinFacts*> by_number;  // null: not met yet
};

// A kind looked up lately, and its pins.
struct RecentKind {
  const void* comp_def = nullptr;
  const void* image = nullptr;
  KindPins* pins = nullptr;
};

// The lookups of instances started for the nets after the one being
// written: the instances of one, the name hashes of the next.
struct PinLookahead {
  const Net* found_net = nullptr;
  std::vector<const CompInst*> found;
  const Net* hashed_net = nullptr;
  std::vector<size_t> hashes;
};

struct PinPadIndex {
  std::unordered_map<const CompDef*, PadsByPin> pads_by_pin;
  // Whether each pad style met has copper (asked by the basic form only).
  std::unordered_map<const PadStyle*, bool> copper_by_style;
  // The facts of each pin name met, by component definition and image, so
  // that a node costs one lookup of its instance and one of its pin.
  std::unordered_map<std::pair<const void*, const void*>, KindPins, PairHash> pins_by_kind;
  RecentKind recent_kinds[16];
  // The instances of the nodes of the net being written, in node order.
  std::vector<const CompInst*> instances;
  // The hashes of those nodes' component names, in node order.
  std::vector<size_t> name_hashes;
  PinLookahead ahead;
  // The text of the pin being written, kept to reuse its room, and the
  // rooms of the basic forms of its parts.
  std::string pin_text;
  std::string component_room;
  std::string pin_room;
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
