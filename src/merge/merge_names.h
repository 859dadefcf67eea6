// The names a design file gives the design's layers, nets, components and
// via padstacks under one profile, mapped back to their records, so that the
// names a router writes into its session find what they stand for. The texts
// come from the writers' own naming, run on copies of the names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/design_state.h"
#include "base/options.h"
#include "session/session_records.h"

template <class Record>
using NameMap = std::unordered_map<std::string, const Record*, ExactHash, std::equal_to<>>;

struct MergeNames {
  OutputProfile profile = OutputProfile::quorvane;
  NameMap<Layer> layers;  // copper layers
  NameMap<Net> nets;
  NameMap<CompInst> components;  // those the placement writes
  NameMap<PadStyle> padstacks;   // styles of the via list and of its spare sublist
  // The net the quorvane form puts free pads without a net on, when no net
  // of the design is written under that name: a session net of that name
  // holds those pads and is passed over.
  std::string free_pad_net;
};

// The text the design file writes for a name under the profile, without the
// quote characters around it.
std::string written_name(OutputProfile profile, std::string_view name);
// The names of every record under the profile. The design is only read.
// The components are named on a second thread unless `one_thread`.
void build_merge_names(DesignState& design, OutputProfile profile, MergeNames& names,
                       bool one_thread = true);

// A name of the session that maps to nothing under a profile.
struct UnmappedName {
  std::string_view what;  // "net", "layer", "via padstack", "component"
  std::string text;
  SessionPlace place;
};

// True for a session net that the profile's free-pad net stands for.
bool is_free_pad_net(const MergeNames& names, const SessionNet& net);
// Every name of the session that maps to nothing, in file order
// (components, then nets with the layers and padstacks of their items).
std::vector<UnmappedName> unmapped_names(const Session& session, const MergeNames& names);
