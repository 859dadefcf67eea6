// The ORVEX entries that carry the session's copper back: a line per
// segment, an arc per quarter arc, a pcbPoly per polygon, a via (or a free
// pad on a pad style) per via, each on one line without indentation, with
// numbers in file units and names as the ORVEX file spells them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_state.h"
#include "merge/merge_numbers.h"
#include "merge/merge_plan.h"
#include "session/session_records.h"

// The texts of a point of the session.
struct EntryPoint {
  std::string x;
  std::string y;
};
// Point `index` of the x y pairs of `numbers`.
EntryPoint entry_point(const SessionScale& scale, std::span<const double> numbers, size_t index);

// A name of the ORVEX file in double quotes, as it was read.
std::string quoted_orvex_name(std::string_view name);

MergeEntry line_entry(int16_t layer_number, const EntryPoint& a, const EntryPoint& b,
                      const std::string& width, const std::string& net);
// The arc of a qarc (start, end, centre): none when its ends are one point.
std::optional<MergeEntry> arc_entry(const SessionScale& scale, const SessionItem& qarc,
                                    int16_t layer_number, const std::string& net);
MergeEntry poly_entry(const SessionScale& scale, const SessionItem& poly, int16_t layer_number,
                      const std::string& net);
// A via on a via style, or a free pad on a pad style of the spare vias.
MergeEntry via_entry(const SessionScale& scale, const SessionItem& via, const PadStyle& style,
                     const std::string& net);
