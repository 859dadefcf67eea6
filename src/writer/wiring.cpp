// Writer of the wiring section: the copper drawn on signal layers as wires,
// and the pads and vias placed on the board as vias. Wires of nets that must
// not be ripped up, wires without a net and free pads are protected.
//
// The section is most of a board's design file, so its records are written
// in chunks of consecutive records, formed on two threads where a second one
// can be had (writer/section_chunks.h), so the bytes are those of a run in
// one thread. Before
// any chunk is formed the calling thread plans the section: it finds the
// first shape on an unknown layer (where the section fails), brings every net
// name the section prints into its stored form as the writing would, and
// forms what each pad style writes. The chunks then only read the design.
#include "writer/wiring.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "writer/basic_profile.h"
#include "writer/section_chunks.h"
#include "writer/shapes.h"

namespace {

// The net every free pad without a net of its own is written on.
constexpr std::string_view free_pad_net = "ProtectedFreePad";
// Records per chunk: a chunk of wires is a few hundred kilobytes of text.
constexpr size_t default_records_per_chunk = 4096;

bool keeps_its_route(const Net& net) { return net.rules.no_ripup != 0; }

// What a run of pads of one style shares: whether the style is written at
// all and the name of its padstack in the output form.
struct PadStyleOutput {
  bool written = false;
  std::string padstack;
};

// Consecutive wiring shapes from `first_shape` up to `end_shape`, or
// consecutive board pads from `first_pad` up to `end_pad`.
struct WiringChunk {
  const Shape* first_shape = nullptr;
  const Shape* end_shape = nullptr;
  const BoardPad* first_pad = nullptr;
  const BoardPad* end_pad = nullptr;
};

// What the chunks are formed from; fixed before the first chunk is formed.
struct WiringPlan {
  // The first layer of the list with each number, as the layer lookup gives it.
  std::unordered_map<int16_t, const Layer*> layers;
  std::unordered_map<const PadStyle*, PadStyleOutput> pad_styles;
  // Nets whose names are still to be brought into their stored form when a
  // written record prints them.
  std::unordered_set<const Net*> changing_names;
  std::vector<WiringChunk> chunks;
  // A shape on a layer no layer has: the section fails once the shapes
  // before it are written, and writes no pad.
  bool fails = false;
};

// What one thread keeps between the records it forms: the output form of
// the net, the layer and the pad style the last record had. Records come in
// long runs of one net, one layer and one pad style.
struct RunCaches {
  const Net* net = nullptr;
  std::string net_text;
  bool layer_known = false;
  int16_t layer_number = 0;
  const Layer* layer = nullptr;
  std::string layer_text;
  const PadStyle* style = nullptr;
  const PadStyleOutput* style_output = nullptr;
};

const Layer* planned_layer(const WiringPlan& plan, int16_t number) {
  auto found = plan.layers.find(number);
  return found == plan.layers.end() ? nullptr : found->second;
}

// The layer of a shape before the failing one: always found.
void take_layer(DesignStream& stream, const WiringPlan& plan, RunCaches& caches, int16_t number) {
  if (caches.layer_known && caches.layer_number == number) return;
  caches.layer_known = false;
  caches.layer = planned_layer(plan, number);
  const std::optional<std::string_view> group = layer_group_name(number);
  caches.layer_text.assign(name_form(stream, group ? *group : std::string_view(caches.layer->name)));
  caches.layer_number = number;
  caches.layer_known = true;
}

void write_net_entry(DesignStream& stream, const Net& net, RunCaches& caches) {
  if (caches.net != &net) {
    caches.net = nullptr;
    caches.net_text.assign(name_form(stream, net.name));
    caches.net = &net;
  }
  TextOut& out = stream.out;
  out.put("(net ");
  out.put(caches.net_text);
  out.put(") ");
}

void write_wire(DesignStream& stream, const Shape& shape, RunCaches& caches) {
  TextOut& out = stream.out;
  out.put("  (wire\n");
  write_figure(stream, shape, caches.layer_text, 0.0f, 0.0f);
  if (shape.net != nullptr) {
    out.put("\n    ");
    write_net_entry(stream, *shape.net, caches);
    if (keeps_its_route(*shape.net)) out.put("(type protect)");
  } else {
    out.put("(type protect)");
  }
  out.put("\n  )\n");
}

// Basic routers drop a wire without length silently, so the basic form
// does not write one.
bool wire_is_written(const DesignStream& stream, const Shape& shape, const Layer& layer) {
  if (layer.layer_type != type_signal) return false;
  return !(is_basic(stream) && is_path_without_length(shape));
}

void write_wires(DesignStream& stream, const WiringPlan& plan, RunCaches& caches,
                 const WiringChunk& chunk) {
  for (const Shape* shape = chunk.first_shape; shape != chunk.end_shape; shape = shape->next) {
    take_layer(stream, plan, caches, shape->layer);
    if (wire_is_written(stream, *shape, *caches.layer)) write_wire(stream, *shape, caches);
  }
}

void write_board_pad(DesignStream& stream, const BoardPad& pad, std::string_view padstack,
                     RunCaches& caches) {
  TextOut& out = stream.out;
  out.put("  (via ");
  out.put(padstack);
  out.put(" ");
  Point origin;
  const Point& position = pad.position != nullptr ? *pad.position : origin;
  put_number(stream, position.x);
  out.put(" ");
  put_number(stream, position.y);
  out.put("\n    ");
  if (pad.kind == board_pad) {
    out.put("(via_number 1) ");
    if (pad.net != nullptr) {
      write_net_entry(stream, *pad.net, caches);
    } else if (!is_basic(stream)) {
      // A pad without a net goes on a net that the network does not define;
      // the basic form names none, as basic routers refuse such a net.
      out.put("(net ");
      out.put(name_form(stream, free_pad_net));
      out.put(") ");
    }
    out.put("(type protect)");
  } else if (pad.kind == board_via && pad.net != nullptr) {
    write_net_entry(stream, *pad.net, caches);
    if (keeps_its_route(*pad.net)) out.put("(type protect)");
  }
  out.put("\n  )\n");
}

// A pad without a style cannot come from a design that reads; it has no
// padstack to be written with.
void write_board_pads(DesignStream& stream, const WiringPlan& plan, RunCaches& caches,
                      const WiringChunk& chunk) {
  for (const BoardPad* pad = chunk.first_pad; pad != chunk.end_pad; pad = pad->next) {
    if (pad->style == nullptr) continue;
    if (pad->style != caches.style) {
      caches.style_output = &plan.pad_styles.find(pad->style)->second;
      caches.style = pad->style;
    }
    if (caches.style_output->written)
      write_board_pad(stream, *pad, caches.style_output->padstack, caches);
  }
}

void write_chunk(DesignStream& stream, const WiringPlan& plan, RunCaches& caches,
                 const WiringChunk& chunk) {
  write_wires(stream, plan, caches, chunk);
  write_board_pads(stream, plan, caches, chunk);
}

// Planning, on the calling thread before any chunk is formed.

// The nets whose stored names the writing of a net entry changes (a blank or
// an apostrophe under the default profile); mostly none, as the network
// section has already written most nets. Looked for in the list of nets, in
// the order the records lie in memory, rather than net by net along the
// shapes.
bool name_changes_when_written(std::string_view name) {
  return name.find_first_of(" '") != std::string_view::npos;
}

void plan_changing_names(DesignState& design, const DesignStream& stream, WiringPlan& plan) {
  if (is_basic(stream)) return;
  for (const Net* net = design.nets; net != nullptr; net = net->next)
    if (name_changes_when_written(net->name)) plan.changing_names.insert(net);
}

// Brings the name into the form the writing of the net entry leaves it in.
void plan_net_name(WiringPlan& plan, Net* net, const Net*& last) {
  if (net == nullptr || net == last) return;
  last = net;
  if (plan.changing_names.erase(net) != 0) store_name_form(net->name);
}

// Closes a chunk at `count` records.
bool chunk_full(size_t& count, size_t records_per_chunk) {
  if (++count < records_per_chunk) return false;
  count = 0;
  return true;
}

void plan_wires(DesignState& design, WiringPlan& plan, size_t records_per_chunk) {
  const Net* last_net = nullptr;
  int16_t last_number = 0;
  const Layer* layer = nullptr;
  size_t count = 0;
  for (Shape* shape = design.wiring_shapes; shape != nullptr; shape = shape->next) {
    if (count == 0) plan.chunks.push_back(WiringChunk{shape, nullptr, nullptr, nullptr});
    if (layer == nullptr || shape->layer != last_number) {
      layer = planned_layer(plan, shape->layer);
      last_number = shape->layer;
    }
    if (layer == nullptr) {
      plan.fails = true;
      plan.chunks.back().end_shape = shape;
      return;
    }
    if (layer->layer_type == type_signal && !plan.changing_names.empty())
      plan_net_name(plan, shape->net, last_net);
    if (chunk_full(count, records_per_chunk)) plan.chunks.back().end_shape = shape->next;
  }
}

void plan_pad_style(DesignState& design, DesignStream& stream, WiringPlan& plan,
                    const PadStyle& style) {
  PadStyleOutput& output = plan.pad_styles[&style];
  // The basic form has no padstack for a style without copper.
  output.written = !is_basic(stream) || style_has_copper(design, style);
  std::string padstack = via_padstack_name(design, style);
  output.padstack = quote_name(stream, padstack);
}

void plan_board_pads(DesignState& design, DesignStream& stream, WiringPlan& plan,
                     size_t records_per_chunk) {
  const Net* last_net = nullptr;
  const PadStyle* last_style = nullptr;
  size_t count = 0;
  for (BoardPad* pad = design.board_pads; pad != nullptr; pad = pad->next) {
    if (count == 0) plan.chunks.push_back(WiringChunk{nullptr, nullptr, pad, nullptr});
    if (pad->style != nullptr && pad->style != last_style) {
      if (!plan.pad_styles.contains(pad->style)) plan_pad_style(design, stream, plan, *pad->style);
      last_style = pad->style;
    }
    if (pad->style != nullptr && !plan.changing_names.empty() &&
        plan.pad_styles.find(pad->style)->second.written &&
        (pad->kind == board_pad || pad->kind == board_via))
      plan_net_name(plan, pad->net, last_net);
    if (chunk_full(count, records_per_chunk)) plan.chunks.back().end_pad = pad->next;
  }
}

void plan_wiring(DesignState& design, DesignStream& stream, WiringPlan& plan,
                 size_t records_per_chunk) {
  for (const Layer* layer = design.layers; layer != nullptr; layer = layer->next)
    plan.layers.try_emplace(layer->layer_number, layer);
  plan_changing_names(design, stream, plan);
  plan_wires(design, plan, records_per_chunk);
  if (!plan.fails) plan_board_pads(design, stream, plan, records_per_chunk);
}

}  // namespace

// A path all of whose points are one point has no length.
bool is_path_without_length(const Shape& shape) {
  if (shape.kind != shape_path) return false;
  const Point* first = shape.first_point;
  if (first == nullptr) return true;
  for (const Point* point = first->next; point != nullptr; point = point->next)
    if (point->x != first->x || point->y != first->y) return false;
  return true;
}

int16_t write_wiring_in_chunks(DesignState& design, DesignStream& stream, Report& report,
                               size_t records_per_chunk) {
  report_text(report, "# Writing wiring section.\n");
  stream.out.put(" (wiring \n");
  WiringPlan plan;
  plan_wiring(design, stream, plan, records_per_chunk);
  // What each thread keeps of its own between the records it forms.
  ThreadOwn<RunCaches> caches[2];
  auto form = [&](DesignStream& out, size_t chunk, int thread) -> int16_t {
    write_chunk(out, plan, caches[thread].state, plan.chunks[chunk]);
    return 0;
  };
  form_section_chunks(stream, plan.chunks.size(), form);
  if (plan.fails) return 1;
  stream.out.put(" )\n");
  return 0;
}

int16_t write_wiring(DesignState& design, DesignStream& stream, Report& report) {
  return write_wiring_in_chunks(design, stream, report, default_records_per_chunk);
}
