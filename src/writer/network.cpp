// Writer of the network section: one entry per net with its wrapped pins
// line, the power-fanout analysis against the plane layers of the net, the
// net's rule lines, then the class and class_class entries.
//
// The net entries are written in chunks of consecutive nets, formed on two
// threads where a second one can be had (writer/section_chunks.h). Each net
// is formed by one thread, and the lookups both threads share are built
// before the second one starts, so the chunks only read what the other
// thread may read too.
#include "writer/network.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "scan/ascii_case.h"
#include "writer/basic_profile.h"
#include "writer/rules.h"
#include "writer/section_chunks.h"
#include "writer/shapes.h"

namespace {

const PadsByPin& pads_by_pin_of(PinPadIndex& index, const CompDef& comp_def) {
  auto [slot, inserted] = index.pads_by_pin.try_emplace(&comp_def);
  if (inserted) {
    // Walking from the head and keeping the first entry of each name gives
    // what a walk of the pin map from its head finds.
    for (const PinMapEntry* entry = comp_def.pin_map; entry != nullptr; entry = entry->next)
      if (entry->pin_name.has_value())
        slot->second.try_emplace(*entry->pin_name, entry->pad_number);
  }
  return slot->second;
}

// The layer numbers of the plane layers whose plane net is this net, in list
// order.
std::vector<int16_t> plane_layers_of(const DesignState& design, const Net& net) {
  std::vector<int16_t> numbers;
  for (const Layer* layer = design.layers; layer != nullptr; layer = layer->next)
    if (layer->layer_type == type_plane && layer->plane_net == &net)
      numbers.push_back(layer->layer_number);
  return numbers;
}

// A pad reaches a plane when its style has a shape on that plane layer, or
// when the style's first all-plane-layers shape is one that gets written.
bool style_reaches_planes(const PadStyle* style, const std::vector<int16_t>& planes) {
  const Shape* shapes = style != nullptr ? style->shapes : nullptr;
  for (int16_t number : planes)
    for (const Shape* shape = shapes; shape != nullptr; shape = shape->next)
      if (shape->layer == number) return true;
  for (const Shape* shape = shapes; shape != nullptr; shape = shape->next)
    if (shape->layer == all_plane_layers) return shape->kind != shape_none;
  return false;
}

// Where a node's pin lands: its component instance and the facts of its pin,
// either missing when the walk finds none (the facts' pad is null when the
// pin, the image or the pad is missing).
struct PinLanding {
  const CompInst* inst = nullptr;
  PinFacts* facts = nullptr;
  PatternPad* pad() const { return facts != nullptr ? facts->pad : nullptr; }
};

PinFacts facts_of_pin(PinPadIndex& index, const CompInst& inst, std::string_view pin_ref) {
  PinFacts facts;
  const auto& pads_by_pin = pads_by_pin_of(index, *inst.comp_def);
  auto found = pads_by_pin.find(pin_ref);
  if (found == pads_by_pin.end() || found->second == -1) return facts;
  if (inst.image == nullptr || inst.image->pattern == nullptr) return facts;
  facts.pad = find_pattern_pad(*inst.image->pattern, found->second);
  const CompDef* comp_def = inst.image->comp_def;
  if (facts.pad != nullptr && comp_def != nullptr)
    facts.mapped_pin = pin_name_for_pad(*comp_def, facts.pad->pad_number);
  return facts;
}

// The kind's pins from the index of all kinds met, now a recent kind.
[[gnu::noinline]] KindPins& pins_of_kind_met(PinPadIndex& index, RecentKind& recent,
                                             const CompInst& inst) {
  recent = {inst.comp_def, inst.image, &index.pins_by_kind[{inst.comp_def, inst.image}]};
  return *recent.pins;
}

// The pins met so far of the instance's kind, through the recent kinds
// first: a design has few kinds, met again and again.
KindPins& pins_of_kind(PinPadIndex& index, const CompInst& inst) {
  const auto bits = reinterpret_cast<uintptr_t>(inst.comp_def) ^
                    (reinterpret_cast<uintptr_t>(inst.image) >> 4);
  RecentKind& recent = index.recent_kinds[(bits >> 4) % std::size(index.recent_kinds)];
  if (recent.pins == nullptr || recent.comp_def != inst.comp_def || recent.image != inst.image)
    return pins_of_kind_met(index, recent, inst);
  return *recent.pins;
}

// Numbers of pins that KindPins::by_number holds: up to three digits.
constexpr size_t numbered_pins = 1000;

// The number a pin name of decimal digits without leading zeros stands for,
// or numbered_pins when the name is no such number or a larger one. Such a
// name has no letters, so its folded form is itself.
size_t pin_number_of(std::string_view pin) {
  if (pin.empty() || pin.size() > 3 || (pin[0] == '0' && pin.size() > 1)) return numbered_pins;
  size_t number = 0;
  for (char c : pin) {
    if (!ascii_is_digit(c)) return numbered_pins;
    number = 10 * number + static_cast<size_t>(c - '0');
  }
  return number;
}

PinFacts& facts_by_name(PinPadIndex& index, KindPins& pins, const CompInst& inst,
                        std::string_view pin) {
  auto found = pins.by_name.find(pin);
  if (found == pins.by_name.end())
    found = pins.by_name.try_emplace(std::string(pin), facts_of_pin(index, inst, pin)).first;
  return found->second;
}

// The facts of a pin not met yet by its number, or named by none.
[[gnu::noinline]] PinFacts& facts_by_name_or_new_number(PinPadIndex& index, KindPins& pins,
                                                        const CompInst& inst,
                                                        std::string_view pin, size_t number) {
  if (number == numbered_pins) return facts_by_name(index, pins, inst, pin);
  if (number >= pins.by_number.size()) pins.by_number.resize(number + 1, nullptr);
  PinFacts*& slot = pins.by_number[number];
  slot = &facts_by_name(index, pins, inst, pin);
  return *slot;
}

PinFacts& facts_of_kind(PinPadIndex& index, KindPins& pins, const CompInst& inst,
                        std::string_view pin) {
  const size_t number = pin_number_of(pin);
  if (number < pins.by_number.size() && pins.by_number[number] != nullptr)
    return *pins.by_number[number];
  return facts_by_name_or_new_number(index, pins, inst, pin, number);
}

PinLanding land_pin_of(PinPadIndex& index, const CompInst* inst, const NetNode& node) {
  PinLanding landing;
  landing.inst = inst;
  if (inst == nullptr || inst->comp_def == nullptr) return landing;
  landing.facts = &facts_of_kind(index, pins_of_kind(index, *inst), *inst, node.pin_ref());
  return landing;
}

PinLanding land_pin(const DesignState& design, PinPadIndex& index, const NetNode& node) {
  return land_pin_of(index, find_comp_inst(design, node.comp_ref()), node);
}

// Starts loading the first and the last byte of a record of `size` bytes,
// which may lie on two cache lines.
void prefetch_record(const void* record, size_t size) {
  const char* first = static_cast<const char*>(record);
  __builtin_prefetch(first);
  __builtin_prefetch(first + size - 1);
}

// The component name hashes of the net's nodes, into `hashes`, starting to
// load the index slots their lookups will read.
void hash_names_of(const DesignState& design, const Net& net, std::vector<size_t>& hashes) {
  hashes.clear();
  for (const NetNode* node = net.nodes; node != nullptr; node = node->next) {
    const size_t hash = comp_inst_name_hash(design, node->comp_ref());
    hashes.push_back(hash);
    if (const void* start = comp_inst_lookup_start_at(design, hash))
      prefetch_record(start, FoldedIndex<CompInst>::lookup_start_size);
  }
}

// The instances of the net's nodes by their hashes, into `instances`,
// starting to load the head of each record, which a landing reads: the
// name, the component definition and the image.
void find_hashed_instances_of(const DesignState& design, const Net& net,
                              const std::vector<size_t>& hashes,
                              std::vector<const CompInst*>& instances) {
  instances.clear();
  size_t node_number = 0;
  for (const NetNode* node = net.nodes; node != nullptr; node = node->next, ++node_number) {
    const CompInst* inst = find_comp_inst_hashed(design, node->comp_ref(), hashes[node_number]);
    if (inst != nullptr) prefetch_record(inst, offsetof(CompInst, image) + sizeof inst->image);
    instances.push_back(inst);
  }
}

// The instances of all nodes of the net, into index.instances. They lie at
// random places of a large index and store: every lookup is started before
// the first one is waited for, so that the waits overlap.
void find_instances_of(const DesignState& design, PinPadIndex& index, const Net& net) {
  hash_names_of(design, net, index.name_hashes);
  find_hashed_instances_of(design, net, index.name_hashes, index.instances);
}

// As find_instances_of for a net of a run of nets that all land their pins:
// the slots of the nets two on and the records of the next net are asked for
// now, so that each arrives while a whole net is written.
void find_instances_ahead(const DesignState& design, PinPadIndex& index, const Net& net) {
  PinLookahead& ahead = index.ahead;
  if (ahead.found_net == &net) {
    std::swap(index.instances, ahead.found);
  } else {
    find_instances_of(design, index, net);
  }
  ahead.found_net = nullptr;
  const Net* next = net.next;
  if (next == nullptr) return;
  if (ahead.hashed_net != next) hash_names_of(design, *next, ahead.hashes);
  find_hashed_instances_of(design, *next, ahead.hashes, ahead.found);
  ahead.found_net = next;
  ahead.hashed_net = next->next;
  if (next->next != nullptr) hash_names_of(design, *next->next, ahead.hashes);
}

bool pad_needs_fanout(const PatternPad* pad, const std::vector<int16_t>& planes) {
  return !planes.empty() && pad != nullptr && !style_reaches_planes(pad->style, planes);
}

// "component-pin" into `text`, which keeps its room from node to node.
void form_pin_text(const NetNode& node, std::string& text) {
  text.clear();
  text += node.comp_ref();
  text += '-';
  text += node.pin_ref();
}

bool pad_has_copper(DesignState& design, PinPadIndex& index, const PatternPad& pad) {
  // A pad without a style has no padstack and is no pin of its image.
  if (pad.style == nullptr) return false;
  auto [slot, inserted] = index.copper_by_style.try_emplace(pad.style, false);
  if (inserted) slot->second = style_has_copper(design, *pad.style);
  return slot->second;
}

bool pin_has_copper(DesignState& design, PinPadIndex& index, PinFacts& facts) {
  if (facts.copper < 0) facts.copper = pad_has_copper(design, index, *facts.pad) ? 1 : 0;
  return facts.copper == 1;
}

// The basic form of the pin name the image gives the pad, formed once per
// pin of a kind of instance.
std::string_view basic_mapped_pin(PinFacts& facts) {
  if (facts.basic_mapped_pin.empty())
    append_basic_form(facts.basic_mapped_pin, *facts.mapped_pin, NameRule::general);
  return facts.basic_mapped_pin;
}

// The pin reference of a node in the basic form, "component-pin": the
// component and the pin named exactly as the placement and the image name
// them, each in its basic form (a "-" in the component part would split the
// reference there).
struct BasicPinRef {
  std::string_view component;
  std::string_view pin;
};

// The parts of the node's basic pin reference, formed in the index's rooms
// where they differ from the names; false when the node lands on a pad
// without copper, which has no pin to name.
bool basic_pin_ref(DesignState& design, PinPadIndex& index, const NetNode& node,
                   const PinLanding& landing, BasicPinRef& ref) {
  if (landing.pad() != nullptr) {
    if (!pin_has_copper(design, index, *landing.facts)) return false;
    ref.component =
        basic_form_in(index.component_room, landing.inst->name, NameRule::pin_component);
    ref.pin = landing.facts->mapped_pin != nullptr
                  ? basic_mapped_pin(*landing.facts)
                  : basic_form_in(index.pin_room, node.pin_ref(), NameRule::general);
    return true;
  }
  ref.component = basic_form_in(index.component_room, node.comp_ref(), NameRule::pin_component);
  ref.pin = basic_form_in(index.pin_room, node.pin_ref(), NameRule::general);
  return true;
}

// Appends one pin to the expose list: a blank between pins, none before the
// first. The text grows in place, so many pins cost linear time.
void append_expose_pin(std::optional<std::string>& expose_pins, std::string_view pin) {
  if (!expose_pins.has_value()) {
    expose_pins.emplace(pin);
    return;
  }
  expose_pins->push_back(' ');
  expose_pins->append(pin);
}

long long expose_growth_size(const std::optional<std::string>& expose_pins, size_t pin_size) {
  size_t old_size = expose_pins.has_value() ? expose_pins->size() + 1 : 0;
  return static_cast<long long>(old_size + pin_size + 1);
}

}  // namespace

PatternPad* find_pin_pad(const DesignState& design, PinPadIndex& index, const NetNode& node) {
  return land_pin(design, index, node).pad();
}

bool needs_power_fanout(const DesignState& design, PinPadIndex& index, const NetNode& node,
                        const Net& net) {
  const std::vector<int16_t> planes = plane_layers_of(design, net);
  return !planes.empty() && pad_needs_fanout(find_pin_pad(design, index, node), planes);
}

namespace {

// The pins line of write_net_pins; on a memory shortage 1, with the size
// asked for in `shortage`, for the caller to report.
int16_t form_net_pins(DesignState& design, DesignStream& stream, PinPadIndex& index, Net& net,
                      bool& has_fanout_pin, long long& shortage) {
  has_fanout_pin = false;
  const std::vector<int16_t> planes = plane_layers_of(design, net);
  write_token_list(stream, 1, "   (pins ");
  // The pins' pads are looked up once, and only when something needs them.
  const bool basic = is_basic(stream);
  const bool lands_pins = basic || !planes.empty();
  if (basic) {
    find_instances_ahead(design, index, net);
  } else if (lands_pins) {
    find_instances_of(design, index, net);
  }
  size_t node_number = 0;
  for (const NetNode* node = net.nodes; node != nullptr; node = node->next, ++node_number) {
    PinLanding landing;
    if (lands_pins) landing = land_pin_of(index, index.instances[node_number], *node);
    // The quoted form, apostrophes included, goes both into the pins line
    // and into the expose list, so that both hold the same list item. The
    // basic form leaves out a pin on a pad without copper, and writes the
    // parts of a pin that needs no fanout straight into the line.
    std::string_view quoted;
    if (basic) {
      BasicPinRef ref;
      if (!basic_pin_ref(design, index, *node, landing, ref)) continue;
      if (!pad_needs_fanout(landing.pad(), planes)) {
        write_joined_item(stream, ref.component, '-', ref.pin);
        continue;
      }
      index.pin_text.assign(ref.component);
      index.pin_text += '-';
      index.pin_text += ref.pin;
      quoted = index.pin_text;
    } else {
      form_pin_text(*node, index.pin_text);
      quoted = quote_name(stream, index.pin_text);
    }
    write_token_list(stream, 0, quoted);
    if (!pad_needs_fanout(landing.pad(), planes)) continue;
    try {
      append_expose_pin(net.rules.expose_pins, quoted);
    } catch (const std::bad_alloc&) {
      shortage = expose_growth_size(net.rules.expose_pins, quoted.size());
      return 1;
    }
    has_fanout_pin = true;
  }
  stream.out.put(")\n");
  return 0;
}

// One net entry; 1 on a memory shortage, as form_net_pins.
int16_t form_net_entry(DesignState& design, DesignStream& stream, PinPadIndex& index, Net& net,
                       long long& shortage) {
  stream.out.put("  (net ");
  stream.out.put(quote_name(stream, net.name));
  stream.out.put("\n");
  bool has_fanout_pin = false;
  if (form_net_pins(design, stream, index, net, has_fanout_pin, shortage) != 0) return 1;
  if (has_fanout_pin) stream.out.put("   (rule (power_fanout (order pin_cap_via)))\n");
  write_rule_lines(design, stream, net.rules, RuleOwner::net);
  stream.out.put("  )\n");
  return 0;
}

// What each thread keeps of its own: its lookups of pins, and the size a
// memory shortage asked for when it stopped on one (never 0: the expose
// list grows by one byte at least).
struct NetThreadState {
  PinPadIndex index;
  long long shortage = 0;
};

// Consecutive nets of the list, from `first` up to `end`.
struct NetChunk {
  Net* first = nullptr;
  Net* end = nullptr;
};

// A chunk of nets is some tens of kilobytes of text.
constexpr size_t default_nets_per_chunk = 512;

std::vector<NetChunk> net_chunks(const DesignState& design, size_t nets_per_chunk) {
  std::vector<NetChunk> chunks;
  size_t count = 0;
  for (Net* net = design.nets; net != nullptr; net = net->next) {
    if (count == 0) chunks.push_back(NetChunk{net, nullptr});
    if (++count == nets_per_chunk) {
      chunks.back().end = net->next;
      count = 0;
    }
  }
  return chunks;
}

int16_t form_net_chunk(DesignState& design, DesignStream& stream, PinPadIndex& index,
                       const NetChunk& chunk, long long& shortage) {
  for (Net* net = chunk.first; net != chunk.end; net = net->next)
    if (form_net_entry(design, stream, index, *net, shortage) != 0) return 1;
  return 0;
}

// The lookups that build themselves when first asked, built before a second
// thread asks them too.
void build_shared_lookups(DesignState& design) {
  for (const PatternDef* pattern = design.pattern_defs; pattern != nullptr;
       pattern = pattern->next)
    find_pattern_pad(*pattern, 0);
  for (const CompDef* comp_def = design.comp_defs; comp_def != nullptr;
       comp_def = comp_def->next)
    pin_name_for_pad(*comp_def, 0);
  find_layer_by_number_unremembered(design, 0);
}

}  // namespace

int16_t write_net_pins(DesignState& design, DesignStream& stream, Report& report,
                       PinPadIndex& index, Net& net, bool& has_fanout_pin) {
  long long shortage = 0;
  if (form_net_pins(design, stream, index, net, has_fanout_pin, shortage) == 0) return 0;
  report_memory_shortage(report, shortage);
  return 1;
}

int16_t write_network_section_in_chunks(DesignState& design, DesignStream& stream,
                                        Report& report, size_t nets_per_chunk) {
  report_text(report, "# Writing network section.\n");
  stream.out.put(" (network \n");
  const std::vector<NetChunk> chunks = net_chunks(design, nets_per_chunk);
  if (!stream.one_thread && chunks.size() > 1) build_shared_lookups(design);
  ThreadOwn<NetThreadState> own[2];
  auto form = [&](DesignStream& out, size_t chunk, int thread) -> int16_t {
    NetThreadState& state = own[thread].state;
    return form_net_chunk(design, out, state.index, chunks[chunk], state.shortage);
  };
  if (form_section_chunks(stream, chunks.size(), form) != 0) {
    // The calling thread stops at the first chunk that failed, in order: its
    // own, or one the side handed over incomplete.
    const long long own_shortage = own[0].state.shortage;
    report_memory_shortage(report, own_shortage != 0 ? own_shortage : own[1].state.shortage);
    return 1;
  }
  write_class_entries(design, stream);
  write_class_pair_entries(design, stream);
  stream.out.put(" )\n");
  return 0;
}

int16_t write_network_section(DesignState& design, DesignStream& stream, Report& report) {
  return write_network_section_in_chunks(design, stream, report, default_nets_per_chunk);
}
