// The text of the merged ORVEX ASCII file: the input's bytes less the texts
// of the removed wiring items and vias, plus the new entries at the end of
// the right layerContents and multiLayer lists (or in new lists before the
// ")" closing the pcbDesign section). Nothing else of the input changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "design/byte_places.h"
#include "driver/text_out.h"
#include "merge/merge_plan.h"

// Writes the merged text to `out`. 1 with `failure` set when the plan names
// an item whose place was not recorded, or entries have nowhere to go (the
// input has no pcbDesign section).
int16_t splice_merged_text(std::string_view input, const BytePlaces& places,
                           const MergePlan& plan, TextOut& out, std::string& failure);

// The blanks a new item of the list gets: those of the first item of the
// list that begins a line, else two more than the list's own line. `keyword`
// is the offset of the list's keyword, `close` that of its ")".
std::string item_indentation(std::string_view input, int64_t keyword, int64_t close);
// The blanks at the start of the line holding `offset`.
std::string line_indentation(std::string_view input, int64_t offset);
// "\r\n" when the input's first line ends so, else "\n".
std::string_view new_line_end(std::string_view input);
