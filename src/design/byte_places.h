// Where the routed copper of the pcbDesign section stands in the input's
// bytes: the spans of its wiring items and vias, and the layerContents and
// multiLayer lists new entries can go into. Recorded only when a run asks for
// it (carrying routes back), so that a plain translation pays nothing.
#pragma once

#include <cstdint>
#include <vector>

struct Shape;
struct BoardPad;

// Byte offsets, from the start of the input, of an item's "(" and of the ")"
// that closes it.
struct ByteSpan {
  int64_t open = -1;
  int64_t close = -1;
};

struct ShapePlace {
  const Shape* shape = nullptr;
  ByteSpan span;
};

struct PadPlace {
  const BoardPad* pad = nullptr;
  ByteSpan span;
};

enum PlacedListKind : int16_t {
  list_layer_contents = 0,
  list_multi_layer = 1,
};

// A layerContents or multiLayer list of the pcbDesign section.
struct ListPlace {
  PlacedListKind kind = list_layer_contents;
  // The layer in force at the list's end (layerContents only; 0 when no
  // layerNumRef named a layer of the design).
  int16_t layer_number = 0;
  // False when a layerNumRef of the list names a layer the design lacks: the
  // reader passes over the rest of such a list, so nothing may go into it.
  bool takes_entries = true;
  int64_t keyword = -1;  // offset of the list's keyword: its line is the list's line
  int64_t close = -1;    // offset of the list's ")"
};

struct BytePlaces {
  bool wanted = false;
  std::vector<ShapePlace> shapes;  // in reading order
  std::vector<PadPlace> pads;
  std::vector<ListPlace> lists;
  // The (last) pcbDesign section: the offset of its keyword and of its ")".
  int64_t section_keyword = -1;
  int64_t section_close = -1;
};
