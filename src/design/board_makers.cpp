// Layers in stack order with their lookups, points, shapes and board pads.
#include "design/board_makers.h"

#include "design/design_state.h"
#include "design/record_store.h"
#include "scan/ascii_case.h"

namespace {

bool is_named(const Layer& layer, std::string_view name) {
  return equals_ignore_case(layer.name, name);
}

// Walks to the last record the new layer may follow and links it there. With Top, Inner1, Bottom
// in the list, Inner2 stops the walk at Inner1 and gives Top, Inner1, Inner2, Bottom. The head's
// own name is never tested, so a layer added to a list holding only Bottom lands behind it. A
// second Top goes before the first.
void insert_by_layer_order(DesignState& design, Layer* layer) {
  if (design.layers == nullptr || is_named(*layer, "Top")) {
    push_front(design.layers, layer);
    return;
  }
  Layer* at = design.layers;
  if (is_named(*layer, "Bottom")) {
    while (at->next != nullptr) at = at->next;
  } else {
    while (at->next != nullptr && !is_named(*at->next, "Bottom")) at = at->next;
  }
  layer->next = at->next;
  at->next = layer;
}

// The layer indexes give the first layer in list order for each key; they are
// rebuilt from the list after layers have been added.
void build_layer_index(DesignState& design) {
  if (design.layer_index_valid) return;
  // The remembered lookup may be a null for a number that a newly added layer now has, so it is
  // dropped together with the old index.
  design.last_layer_valid = false;
  design.layer_by_key.clear();
  design.layer_by_number.clear();
  for (Layer* layer = design.layers; layer != nullptr; layer = layer->next) {
    // An entry already present is left alone, which is what lets the first of several layers with
    // the same key or number win.
    design.layer_by_key.try_emplace(layer->lookup_key, layer);
    design.layer_by_number.try_emplace(layer->layer_number, layer);
  }
  design.layer_index_valid = true;
}

}  // namespace

Layer* add_layer(DesignState& design, std::string_view name) {
  Layer* layer = make_record(design, design.layer_store, [&](Layer& record) {
    record.name = std::string(name);
    record.lookup_key = std::string(name);
  });
  if (layer == nullptr) return nullptr;
  insert_by_layer_order(design, layer);
  // Only marks the indexes as stale. The number is indexed at the next lookup, and a change made
  // after that goes unseen until another layer is added.
  design.layer_index_valid = false;
  return layer;
}

Layer* find_layer_by_name(DesignState& design, std::string_view name) {
  build_layer_index(design);
  return find_in(design.layer_by_key, name);
}

Layer* find_layer_by_number_unremembered(DesignState& design, int16_t number) {
  build_layer_index(design);
  auto found = design.layer_by_number.find(number);
  return found == design.layer_by_number.end() ? nullptr : found->second;
}

Layer* find_layer_by_number(DesignState& design, int16_t number) {
  // Must come before the remembered layer is tested, since a rebuild is what invalidates it.
  build_layer_index(design);
  if (design.last_layer_valid && design.last_layer_number == number) return design.last_layer;
  Layer* layer = find_layer_by_number_unremembered(design, number);
  design.last_layer_valid = true;
  design.last_layer_number = number;
  // A miss is remembered too, as null, so asking again for an absent number skips the search.
  design.last_layer = layer;
  return layer;
}

Point* new_point(DesignState& design, float x, float y) {
  return make_record(design, design.point_store, [&](Point& point) {
    point.x = x;
    point.y = y;
  });
}

Shape* new_shape(DesignState& design) { return make_record(design, design.shape_store); }

BoardPad* new_board_pad(DesignState& design, BoardPad*& list) {
  return new_record_at_head(design, design.board_pad_store, list);
}

void push_shape(Shape*& list, Shape* shape) { push_front(list, shape); }

// The tail pointer spares a walk along the list. The point's own link is not cleared, so it must
// not already lead to other points.
void append_point(Shape* shape, Point* point) {
  if (shape->first_point == nullptr) {
    shape->first_point = point;
  } else {
    shape->last_point->next = point;
  }
  shape->last_point = point;
}
