// What carrying a session's routes back into the design comes to, before any
// text is written: which of the design's routed items go, which entries come,
// in what order and where, and the counts of the summary line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct Shape;
struct BoardPad;

enum MergeEntryPlace : int32_t {
  entry_on_layer = 0,    // a line, arc or pcbPoly: into a layerContents list
  entry_multi_layer = 1, // a via or free pad: into a multiLayer list
};

// One ORVEX entry to add, e.g.
//   (line (pt 1 2) (pt 3 4) (width 10) (netNameRef "GND") )
// without indentation and without line end.
struct MergeEntry {
  MergeEntryPlace place = entry_on_layer;
  int16_t layer_number = 0;  // the ORVEX layer number (entry_on_layer only)
  std::string text;
};

struct MergeCounts {
  int64_t wires_added = 0;    // entries of the ORVEX file (lines, arcs, polys)
  int64_t vias_added = 0;     // vias and free pads
  int64_t wires_removed = 0;
  int64_t vias_removed = 0;
  int64_t wires_kept = 0;     // kept routed items, those without a net included
  int64_t vias_kept = 0;      // free pads included
};

struct MergePlan {
  // Design records whose text leaves the merged file.
  std::vector<const Shape*> removed_wires;
  std::vector<const BoardPad*> removed_vias;
  // Entries to add, in session order (nets in file order, items of a net in
  // file order).
  std::vector<MergeEntry> added;
  MergeCounts counts;
  // The planner's working records, of no further use once the plan is made.
  // They are handed on with it, so that the caller can free them beside its
  // next piece of work instead of waiting for them.
  std::vector<std::shared_ptr<void>> leftovers;
};

// Hands a record over to the plan's leftovers (moved when given as a
// temporary or through std::move).
template <class Record>
void set_aside(MergePlan& plan, Record&& record) {
  using Kept = std::remove_cvref_t<Record>;
  plan.leftovers.push_back(std::make_shared<Kept>(std::forward<Record>(record)));
}
