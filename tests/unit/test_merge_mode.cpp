// The merge mode's default output name and its summary line.
#include <gtest/gtest.h>

#include <string>

#include "driver/merge_mode.h"
#include "merge/merged_output.h"

namespace {

// The extension starts at the last dot after the last slash or backslash, so the dot in
// "dir.v2/board" does not count. A name that is nothing but an extension gets an empty stem.
TEST(MergeMode, DefaultNameHasRoutedBeforeTheExtension) {
  const struct {
    const char* input;
    const char* routed;
  } cases[] = {
      {"board.pcb", "board_routed.pcb"},
      {"board", "board_routed"},
      {"dir.v2/board", "dir.v2/board_routed"},
      {"dir\\my.board.pcb", "dir\\my.board_routed.pcb"},
      {".pcb", "_routed.pcb"},
  };
  for (const auto& c : cases) EXPECT_EQ(routed_name(c.input), c.routed) << c.input;
}

// Six different counts, so that two swapped fields would show. The wording stays plural even for
// 1.
TEST(MergeMode, SummaryLine) {
  MergeCounts counts;
  counts.wires_added = 1;
  counts.vias_added = 2;
  counts.wires_removed = 3;
  counts.vias_removed = 4;
  counts.wires_kept = 5;
  counts.vias_kept = 6;
  EXPECT_EQ(merge_summary_line(counts),
            "# Routes merged: 1 wires and 2 vias added, 3 wires and 4 vias removed, 5 wires and "
            "6 vias kept.\n");
}

}  // namespace
