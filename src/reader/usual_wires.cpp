// The usual wire line, `(line (pt X Y) (pt X Y) (width W) (netNameRef
// NAME))`, read in one look: from the record the splitter made of it, or
// from the line's tokens when it is whole on one line with plain numbers.
#include "reader/usual_wires.h"

#include <string_view>

#include "scan/ascii_case.h"
#include "scan/numbers.h"

namespace {

bool is_keyword(const Token& token, std::string_view keyword) {
  return equals_ignore_case(token_text(token), keyword);
}

bool is_point_keyword(const Token& token) {
  return is_keyword(token, "pt") || is_keyword(token, "point");
}

bool is_parenthesis(const Token& token, char parenthesis) {
  return token.length == 1 && token.text[0] == parenthesis;
}

// The path of one segment from `start` to `end`, both made already; null
// when memory runs out for it.
Shape* new_wire(DesignState& design, int16_t layer, Net* net, float width, Point* start,
                Point* end) {
  Shape* made = new_shape(design);
  if (made == nullptr) return nullptr;
  made->kind = shape_path;
  made->layer = layer;
  made->width = width;
  made->net = net;
  append_point(made, start);
  append_point(made, end);
  return made;
}

// Whether the rest of the current line starts with the line item nearly
// every wire is written as, `(pt X Y) (pt X Y) (width W) (netNameRef NAME))`,
// with plain numbers and a net the netlist has. Only looks.
bool common_line_follows(const TokenReader& tokens, const DesignState& design, Net*& net) {
  const int32_t at = tokens.token_index;
  if (tokens.token_count - at < 19) return false;
  const Token* const line = tokens.line_tokens + at;
  const auto number = [&](int32_t offset) { return plain_number_at(tokens, at + offset); };
  for (int32_t offset : {0, 5, 10, 14})
    if (!is_parenthesis(line[offset], '(')) return false;
  for (int32_t offset : {4, 9, 13, 17, 18})
    if (!is_parenthesis(line[offset], ')')) return false;
  if (!is_point_keyword(line[1]) || !is_point_keyword(line[6]) ||
      !is_keyword(line[11], "width") || !is_keyword(line[15], "netNameRef"))
    return false;
  if (!number(2) || !number(3) || !number(7) || !number(8) || !number(12)) return false;
  net = find_net(design, token_text(line[16]));
  return net != nullptr;
}

// The common line item read in one look: the same records made in the same
// order, and the reader left where reading item by item would leave it, also
// when memory runs out on the way.
int16_t read_common_line(TokenReader& tokens, DesignState& design, int16_t layer, Net* net,
                         Shape*& shape) {
  const int32_t at = tokens.token_index;
  const Token* const line = tokens.line_tokens + at;
  hand_out_up_to(tokens, at + 4);
  Point* start = new_point(design, line[2].real_value, line[3].real_value);
  if (start == nullptr) return 1;
  hand_out_up_to(tokens, at + 9);
  Point* end = new_point(design, line[7].real_value, line[8].real_value);
  if (end == nullptr) return 1;
  hand_out_up_to(tokens, at + 19);
  Shape* made = new_wire(design, layer, net, line[12].real_value, start, end);
  if (made == nullptr) return 1;
  shape = made;
  return 0;
}

// A wire line whose record the splitter made, read from the record: the same
// records in the same order as reading its tokens, and the reader left where
// that would leave it, also when memory runs out on the way (the line is then
// split whole, and its tokens handed out up to `end`, counted from the
// line's first).
int16_t stop_in_wire_line(TokenReader& tokens, int32_t end) {
  split_wire_line(tokens);
  hand_out_up_to(tokens, end);
  return 1;
}

int16_t read_wire_line(TokenReader& tokens, DesignState& design, int16_t layer, Net* net,
                       const WireLine& wire, Shape*& shape) {
  Point* start = new_point(design, wire.start_x, wire.start_y);
  if (start == nullptr) return stop_in_wire_line(tokens, 6);
  Point* end = new_point(design, wire.end_x, wire.end_y);
  if (end == nullptr) return stop_in_wire_line(tokens, 11);
  Shape* made = new_wire(design, layer, net, wire.width, start, end);
  if (made == nullptr) return stop_in_wire_line(tokens, 21);
  shape = made;
  pass_wire_line(tokens);
  return 0;
}

}  // namespace

bool read_usual_wire(TokenReader& tokens, DesignState& design, int16_t layer, Shape*& shape,
                     int16_t& status) {
  if (const WireLine* wire = wire_line_at_hand(tokens)) {
    // The net of a wire a few lines on is looked up in a large table: its
    // place is loaded while this one is read.
    constexpr ptrdiff_t look_ahead = 16;
    if (tokens.wires_end - wire > look_ahead)
      __builtin_prefetch(net_lookup_start_at(design, wire[look_ahead].name_hash));
    if (Net* net = find_net_hashed(design, wire_net_name(*wire), wire->name_hash)) {
      status = read_wire_line(tokens, design, layer, net, *wire, shape);
      return true;
    }
  }
  Net* net = nullptr;
  if (!common_line_follows(tokens, design, net)) return false;
  status = read_common_line(tokens, design, layer, net, shape);
  return true;
}
