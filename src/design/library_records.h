// Library records: pad and via styles, pattern definitions with their pads,
// component definitions with pin maps, attributes and library images.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
