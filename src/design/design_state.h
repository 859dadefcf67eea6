// The one design state of a run: file units, design-wide values, the heads of
// every list (newest first), the record stores and the name indexes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <utility>

#include "scan/ascii_case.h"

#include "design/board_records.h"
#include "design/byte_places.h"
#include "design/library_records.h"
#include "design/name_index.h"
#include "design/netlist_records.h"
#include "design/record_chunks.h"
#include "design/text_blocks.h"

struct Report;

// Hashing for the name indexes: keys are the names as read, looked up through
// string views without building a key string. FoldedHash and FoldedEqual
// ignore ASCII letter case; ExactHash compares bytes.
struct FoldedHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return static_cast<size_t>(folded_hash(text)); }
};

struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return equals_ignore_case(a, b); }
};

struct ExactHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

template <class Record>
using FoldedIndex = NameIndex<Record, FoldedHash, FoldedEqual>;
template <class Record>
using ExactIndex = NameIndex<Record, ExactHash, std::equal_to<>>;

struct PairHash {
  size_t operator()(const std::pair<const void*, const void*>& key) const {
    return std::hash<const void*>()(key.first) * 31u ^ std::hash<const void*>()(key.second);
  }
};

struct DesignState {
  // Design-wide values.
  std::optional<std::string> file_units;
  float default_width = -1.0f;
  float board_edge_clearance = -1.0f;
  // Set before reading when the output must hold no quarter arcs: every arc
  // is then read as a path of points.
  bool arcs_as_paths = false;

  // List heads, newest first (layers by the layer order rule).
  PadStyle* pad_styles = nullptr;
  PatternDef* pattern_defs = nullptr;
  Image* images = nullptr;
  CompDef* comp_defs = nullptr;
  CompInst* comp_insts = nullptr;
  Net* nets = nullptr;
  NetClass* net_classes = nullptr;
  ClassPairRule* class_pair_rules = nullptr;
  Layer* layers = nullptr;
  Shape* outline_shapes = nullptr;
  Shape* wiring_shapes = nullptr;
  Shape* plane_shapes = nullptr;
  Shape* keepout_shapes = nullptr;
  BoardPad* board_pads = nullptr;
  Shape* boundary_shape = nullptr;
  Shape* outline_objects = nullptr;

  // Byte places of the pcbDesign section's copper, when a run wants them.
  BytePlaces places;

  // Where a memory shortage is reported (message 1); may be null in tests.
  Report* report = nullptr;

  // Record stores: stable addresses for the whole run.
  RecordChunks<Point> point_store;
  RecordChunks<Shape> shape_store;
  RecordChunks<BoardPad> board_pad_store;
  RecordChunks<Layer> layer_store;
  RecordChunks<PadStyle> pad_style_store;
  RecordChunks<PatternDef> pattern_def_store;
  RecordChunks<PatternPad> pattern_pad_store;
  RecordChunks<Image> image_store;
  RecordChunks<CompDef> comp_def_store;
  RecordChunks<PinMapEntry> pin_map_store;
  RecordChunks<Attribute> attribute_store;
  RecordChunks<CompInst> comp_inst_store;
  RecordChunks<Net> net_store;
  RecordChunks<NetNode> net_node_store;
  TextBlocks net_node_texts;
  RecordChunks<NetClass> net_class_store;
  RecordChunks<NameItem> name_item_store;
  RecordChunks<ClassPairRule> class_pair_store;

  // Name indexes: the newest record of each key, keyed by the name as read
  // (compared ignoring ASCII case where the lookup ignores case).
  uint64_t pad_style_sequence = 0;
  ExactIndex<PadStyle> via_style_by_name;
  ExactIndex<PadStyle> pad_style_by_name;
  FoldedIndex<PatternDef> pattern_def_by_key;
  ExactIndex<Image> image_by_name;
  std::unordered_map<std::pair<const void*, const void*>, Image*, PairHash> image_by_pair;
  FoldedIndex<CompDef> comp_def_by_key;
  FoldedIndex<CompInst> comp_inst_by_key;
  FoldedIndex<Net> net_by_key;
  // Layer indexes, rebuilt from the list after a layer has been added.
  bool layer_index_valid = false;
  FoldedIndex<Layer> layer_by_key;
  std::unordered_map<int16_t, Layer*> layer_by_number;
  // The last layer looked up by number, kept while the indexes stand: the
  // writers ask for the layer of one shape after another, mostly the same.
  bool last_layer_valid = false;
  int16_t last_layer_number = 0;
  Layer* last_layer = nullptr;

  DesignState() = default;
  DesignState(const DesignState&) = delete;
  DesignState& operator=(const DesignState&) = delete;
};
