// Making, linking and finding board records in the design: layers in stack
// order with their lookups, points, shapes and board pads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "design/board_records.h"

struct DesignState;

// A new layer inserted by the layer order rule: Top at the head, Bottom at the
// end, any other before the first Bottom behind the head. Null on shortage.
// The lookups index the layers when first asked after an addition, so the
// caller sets the new layer's number before the next lookup.
Layer* add_layer(DesignState& design, std::string_view name);
Layer* find_layer_by_name(DesignState& design, std::string_view name);
Layer* find_layer_by_number(DesignState& design, int16_t number);
// The same lookup, leaving the remembered last lookup alone: once the index
// is built (by any lookup), it only reads the design, so that writers on two
// threads may use it at once.
Layer* find_layer_by_number_unremembered(DesignState& design, int16_t number);

// A new zero-filled point or shape owned by the design, linked nowhere.
Point* new_point(DesignState& design, float x, float y);
Shape* new_shape(DesignState& design);
// A new zero-filled board pad pushed at the head of `list`.
BoardPad* new_board_pad(DesignState& design, BoardPad*& list);

void push_shape(Shape*& list, Shape* shape);
void append_point(Shape* shape, Point* point);
