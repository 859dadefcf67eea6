// Writer of the wiring section: the copper drawn on signal layers as wires,
// and the pads and vias placed on the board as vias. Wires of nets that must
// not be ripped up, wires without a net and free pads are protected.
#include "writer/wiring.h"

#include <string>

#include "writer/basic_profile.h"
#include "writer/shapes.h"

namespace {

// The net every free pad without a net of its own is written on.
constexpr const char* free_pad_net = "ProtectedFreePad";

bool keeps_its_route(const Net& net) { return net.rules.no_ripup != 0; }

// The output form of the net the last wire or via was on. Wires and vias
// come in runs of one net; within this section a net's name changes only by
// quote_name, whose form of a name it has already formed is the same name, so
// the form is kept for as long as the run lasts.
struct NetOutput {
  const Net* net = nullptr;
  std::string text;
};

void write_net_entry(DesignStream& stream, Net& net, NetOutput& last) {
  if (last.net != &net) {
    last.net = nullptr;
    last.text.assign(quote_name(stream, net.name));
    last.net = &net;
  }
  stream.out.put("(net ");
  stream.out.put(last.text);
  stream.out.put(") ");
}

void write_wire(DesignState& design, DesignStream& stream, const Shape& shape, NetOutput& last) {
  TextOut& out = stream.out;
  out.put("  (wire\n");
  write_shape(design, stream, shape, 0.0f, 0.0f);
  if (shape.net != nullptr) {
    out.put("\n    ");
    write_net_entry(stream, *shape.net, last);
    if (keeps_its_route(*shape.net)) out.put("(type protect)");
  } else {
    out.put("(type protect)");
  }
  out.put("\n  )\n");
}

// Every shape of wiring_shapes on a signal layer; failure for a shape whose
// layer number belongs to no layer. Basic routers drop a wire without length
// silently, so the basic form does not write one.
int16_t write_wires(DesignState& design, DesignStream& stream, NetOutput& last) {
  for (Shape* shape = design.wiring_shapes; shape != nullptr; shape = shape->next) {
    const Layer* layer = find_layer_by_number(design, shape->layer);
    if (layer == nullptr) return 1;
    if (layer->layer_type != type_signal) continue;
    if (is_basic(stream) && is_path_without_length(*shape)) continue;
    write_wire(design, stream, *shape, last);
  }
  return 0;
}

// What a run of pads of one style shares: whether the style is written at
// all and the name of its padstack in the output form.
struct PadStyleOutput {
  const PadStyle* style = nullptr;
  bool written = false;
  std::string padstack;
};

void set_pad_style_output(DesignState& design, DesignStream& stream, const PadStyle& style,
                          PadStyleOutput& output) {
  output.style = &style;
  // The basic form has no padstack for a style without copper.
  output.written = !is_basic(stream) || style_has_copper(design, style);
  std::string padstack = via_padstack_name(design, style);
  output.padstack = quote_name(stream, padstack);
}

void write_board_pad(DesignStream& stream, const BoardPad& pad, std::string_view padstack,
                     NetOutput& last) {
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
      write_net_entry(stream, *pad.net, last);
    } else if (!is_basic(stream)) {
      // A pad without a net goes on a net that the network does not define;
      // the basic form names none, as basic routers refuse such a net.
      std::string net_name = free_pad_net;
      out.put("(net ");
      out.put(quote_name(stream, net_name));
      out.put(") ");
    }
    out.put("(type protect)");
  } else if (pad.kind == board_via && pad.net != nullptr) {
    write_net_entry(stream, *pad.net, last);
    if (keeps_its_route(*pad.net)) out.put("(type protect)");
  }
  out.put("\n  )\n");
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

int16_t write_wiring(DesignState& design, DesignStream& stream, Report& report) {
  report_text(report, "# Writing wiring section.\n");
  stream.out.put(" (wiring \n");
  NetOutput last_net;
  if (write_wires(design, stream, last_net) != 0) return 1;
  // A pad without a style cannot come from a design that reads; it has no
  // padstack to be written with. Pads mostly come in runs of one style.
  PadStyleOutput style_output;
  for (BoardPad* pad = design.board_pads; pad != nullptr; pad = pad->next) {
    if (pad->style == nullptr) continue;
    if (pad->style != style_output.style)
      set_pad_style_output(design, stream, *pad->style, style_output);
    if (!style_output.written) continue;
    write_board_pad(stream, *pad, style_output.padstack, last_net);
  }
  stream.out.put(" )\n");
  return 0;
}
