// Library records: pad and via styles, pattern definitions with their pads,
// component definitions with pin maps, attributes and library images.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "design/board_records.h"

struct CompDef;

enum PadStyleFlag : uint16_t {
  via_style = 0x01,
  pad_style = 0x02,
  padstack_wanted = 0x04,
  flipped_padstack_wanted = 0x08,
  in_via_list = 0x10,
  in_spare_list = 0x20,
};

struct PadStyle {
  std::string name;
  uint16_t flags = 0;
  Point drill_offset;
  Shape* shapes = nullptr;
  PadStyle* next = nullptr;
  uint64_t sequence = 0;     // creation order, for lookups over two indexes
  std::string lookup_name;  // the name as read, which lookups compare
};

struct PatternPad {
  int16_t pad_number = 0;
  Point position;
  float rotation = 0.0f;
  int32_t flipped = 0;
  PadStyle* style = nullptr;
  PatternPad* next = nullptr;
};

struct PatternDef {
  std::string name;
  std::optional<std::string> outline_layer;
  Point ref_point;
  PatternPad* pads = nullptr;
  Shape* keepouts = nullptr;
  Shape* graphics = nullptr;
  BoardPad* vias = nullptr;
  PatternDef* next = nullptr;
  // Newest pad of each pad number, built from `pads` on the first lookup
  // (lookups happen once the whole input has been read).
  mutable std::unordered_map<int16_t, PatternPad*> pad_by_number;
  mutable bool pad_index_built = false;
};

struct PinMapEntry {
  int16_t pad_number = 0;
  std::optional<std::string> pin_name;
  PinMapEntry* next = nullptr;
};

struct CompDef {
  std::string name;
  PinMapEntry* pin_map = nullptr;
  CompDef* next = nullptr;
  // Newest entry of each pad number, built from `pin_map` on the first lookup.
  mutable std::unordered_map<int16_t, PinMapEntry*> entry_by_pad;
  mutable bool pin_index_built = false;
};

struct Image {
  std::string name;
  int16_t name_uses = 0;
  PatternDef* pattern = nullptr;
  CompDef* comp_def = nullptr;
  Image* next = nullptr;
};

struct Attribute {
  std::string name;
  std::optional<std::string> value;
  Attribute* next = nullptr;
};

// A new style with the given initial flags (via_style or pad_style, plus any
// others), pushed at the head of pad_styles.
PadStyle* new_pad_style(DesignState& design, std::string_view name, uint16_t flags);
// Newest style of exactly this name whose flags share a bit with the mask.
PadStyle* find_pad_style(const DesignState& design, std::string_view name, uint16_t mask);
// The style's shape for a layer: the stored shape for that number, or a new
// copy of its all-signal / all-plane shape for a signal / plane layer.
Shape* shape_for_layer(DesignState& design, const PadStyle& style, int16_t layer_number);
// The name under which the output knows the style's padstack.
std::string via_padstack_name(const DesignState& design, const PadStyle& style);

PatternDef* new_pattern_def(DesignState& design, std::string_view name);
PatternDef* find_pattern_def(const DesignState& design, std::string_view name);
PatternPad* new_pattern_pad(DesignState& design, PatternDef& pattern);
// Newest pad of the pattern with this number, or null. Only valid once the
// pattern's pads are complete (the index is built on the first call).
PatternPad* find_pattern_pad(const PatternDef& pattern, int16_t pad_number);

Image* new_image(DesignState& design, std::string_view base_name, CompDef* comp_def,
                 PatternDef* pattern);
Image* find_image_by_name(const DesignState& design, std::string_view name);
Image* find_image(const DesignState& design, const CompDef* comp_def, const PatternDef* pattern);

CompDef* new_comp_def(DesignState& design, std::string_view name);
CompDef* find_comp_def(const DesignState& design, std::string_view name);
PinMapEntry* new_pin_map_entry(DesignState& design, CompDef& comp_def);
// Pin name of the newest entry with this pad number; null when that entry has
// no name or no entry has the number. Only valid once the pin map is complete.
const std::string* pin_name_for_pad(const CompDef& comp_def, int16_t pad_number);

Attribute* new_attribute(DesignState& design, Attribute*& list);
