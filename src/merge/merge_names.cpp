// Mapping the names of a session back to the design: the written text of
// every layer, net, component and via padstack under a profile, from the
// writers' own naming functions run on copies, held in hash maps.
#include "merge/merge_names.h"

#include "merge/side_by_side.h"
#include "writer/basic_profile.h"
#include "writer/frame.h"
#include "writer/shapes.h"

namespace {

// The quote characters that the profile's naming puts around a name.
std::string unquoted(std::string_view text, OutputProfile profile) {
  const char quote = profile == OutputProfile::basic ? '"' : '\'';
  if (text.size() >= 2 && text.front() == quote && text.back() == quote)
    return std::string(text.substr(1, text.size() - 2));
  return std::string(text);
}

// The naming of the design file writers, with the stream they form names in.
struct Namer {
  DesignStream stream;
  explicit Namer(OutputProfile profile) { stream.profile = profile; }

  std::string general(std::string_view name) {
    std::string copy(name);
    return unquoted(quote_name(stream, copy), stream.profile);
  }
  // A later name of the via list, which the basic form may quote where a
  // general name would not be.
  std::string via_list(std::string_view name) {
    std::string copy(name);
    return unquoted(output_name(stream, copy, NameRule::via_list), stream.profile);
  }
};

template <class Record>
void map_name(NameMap<Record>& map, std::string text, const Record* record) {
  map.try_emplace(std::move(text), record);
}

void map_layers(const DesignState& design, Namer& namer, MergeNames& names) {
  for (const Layer* layer = design.layers; layer != nullptr; layer = layer->next)
    if (is_copper_layer(*layer)) map_name(names.layers, namer.general(layer->name), layer);
}

void map_nets(const DesignState& design, Namer& namer, MergeNames& names) {
  for (const Net* net = design.nets; net != nullptr; net = net->next)
    map_name(names.nets, namer.general(net->name), net);
}

void map_components(const DesignState& design, Namer& namer, MergeNames& names) {
  for (const CompInst* instance = design.comp_insts; instance != nullptr; instance = instance->next)
    if (instance->image != nullptr)
      map_name(names.components, namer.general(instance->name), instance);
}

// The styles the via list names; the basic form leaves out those without
// copper, which have no padstack.
void map_padstacks(DesignState& design, Namer& namer, MergeNames& names) {
  const bool basic = names.profile == OutputProfile::basic;
  for (const PadStyle* style = design.pad_styles; style != nullptr; style = style->next) {
    if ((style->flags & (in_via_list | in_spare_list)) == 0) continue;
    if (basic && !style_has_copper(design, *style)) continue;
    const std::string padstack = via_padstack_name(design, *style);
    map_name(names.padstacks, namer.general(padstack), style);
    if (basic) map_name(names.padstacks, namer.via_list(padstack), style);
  }
}

}  // namespace

std::string written_name(OutputProfile profile, std::string_view name) {
  Namer namer(profile);
  return namer.general(name);
}

void build_merge_names(DesignState& design, OutputProfile profile, MergeNames& names,
                       bool one_thread) {
  names = MergeNames{};
  names.profile = profile;
  Namer namer(profile);
  // The components, which touch no other map and no cache of the design,
  // beside the rest.
  run_side_by_side(
      one_thread,
      [&] {
        map_layers(design, namer, names);
        map_nets(design, namer, names);
        map_padstacks(design, namer, names);
      },
      [&] {
        Namer own(profile);
        map_components(design, own, names);
      });
  if (profile == OutputProfile::quorvane) {
    std::string free_pad = namer.general("ProtectedFreePad");
    if (names.nets.find(free_pad) == names.nets.end()) names.free_pad_net = std::move(free_pad);
  }
}

bool is_free_pad_net(const MergeNames& names, const SessionNet& net) {
  return !names.free_pad_net.empty() && net.name == names.free_pad_net;
}

namespace {

template <class Record>
bool maps(const NameMap<Record>& map, std::string_view text) {
  return map.find(text) != map.end();
}

// The last name looked up in a map and whether it maps: the items of a net
// mostly name the same layer or padstack one after another.
struct LastLookup {
  std::string_view name;
  bool looked_up = false;
  bool found = false;
};

template <class Record>
bool maps_as_last(const NameMap<Record>& map, std::string_view text, LastLookup& last) {
  if (!last.looked_up || last.name != text) last = LastLookup{text, true, maps(map, text)};
  return last.found;
}

struct ItemLookups {
  LastLookup layer;
  LastLookup padstack;
};

std::optional<UnmappedName> unmapped_in_item(const SessionItem& item, const MergeNames& names,
                                             ItemLookups& last) {
  if (item.kind == item_via) {
    if (!maps_as_last(names.padstacks, item.padstack, last.padstack))
      return UnmappedName{"via padstack", std::string(item.padstack), item.place};
    return std::nullopt;
  }
  // A figure that cannot be carried back is only warned about.
  if (item.figure != figure_other && !maps_as_last(names.layers, item.layer, last.layer))
    return UnmappedName{"layer", std::string(item.layer), item.place};
  return std::nullopt;
}

}  // namespace

std::vector<UnmappedName> unmapped_names(const Session& session, const MergeNames& names) {
  std::vector<UnmappedName> unmapped;
  for (const SessionComponentPlace& component : session.components)
    if (!maps(names.components, component.reference))
      unmapped.push_back(UnmappedName{"component", component.reference, component.place});
  for (const SessionNet& net : session.nets) {
    if (is_free_pad_net(names, net)) continue;
    if (!maps(names.nets, net.name)) unmapped.push_back(UnmappedName{"net", net.name, net.place});
    ItemLookups last;
    for (const SessionItem& item : net.items)
      if (auto name = unmapped_in_item(item, names, last)) unmapped.push_back(std::move(*name));
  }
  return unmapped;
}
