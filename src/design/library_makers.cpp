// Pad and via styles, pattern definitions, component definitions, images and
// attributes, with their lookups (hash indexes giving the newest record).
#include "design/library_makers.h"

#include <cstdio>

#include "design/board_makers.h"
#include "design/design_state.h"
#include "design/record_store.h"
#include "scan/ascii_case.h"

// Creates a design's library records and finds them again by name, number or pair of definitions.
// Makers take a record from one of the design's stores and link it at the head of a list, so a
// walk meets the newest first, and the hash lookups keep to the same choice. Pads and pin entries
// are indexed lazily: adding one marks its owner's index as out of date, and the next lookup
// rebuilds it from the list. Their numbers must therefore be set before that lookup.
PadStyle* new_pad_style(DesignState& design, std::string_view name, uint16_t flags) {
  PadStyle* style = make_record(design, design.pad_style_store, [&](PadStyle& record) {
    record.name = std::string(name);
    record.lookup_name = record.name;
    record.flags = flags;
    // One counter serves via and pad styles alike, which lets find_pad_style compare the ages of
    // records from two indexes.
    record.sequence = ++design.pad_style_sequence;
    if (flags & via_style) index_newest(design.via_style_by_name, record.name, &record);
    if (flags & pad_style) index_newest(design.pad_style_by_name, record.name, &record);
  });
  if (style == nullptr) return nullptr;
  push_front(design.pad_styles, style);
  return style;
}

PadStyle* find_pad_style(const DesignState& design, std::string_view name, uint16_t mask) {
  // The kind bits are fixed at creation, so they have their own indexes.
  if ((mask & ~(via_style | pad_style)) == 0) {
    // A mask of 0 also comes this way, searches neither index and yields null.
    PadStyle* as_via = (mask & via_style) ? find_in(design.via_style_by_name, name) : nullptr;
    PadStyle* as_pad = (mask & pad_style) ? find_in(design.pad_style_by_name, name) : nullptr;
    if (as_via == nullptr) return as_pad;
    if (as_pad == nullptr) return as_via;
    // With a via style of sequence 4 and a pad style of sequence 7 under one name, a mask of both
    // bits gives the pad style. A style made with both bits is found twice as the same record, so
    // either branch is right.
    return as_via->sequence > as_pad->sequence ? as_via : as_pad;
  }
  // Other flag bits may be set after creation, so no index covers them and the flags are read as
  // they stand now.
  for (PadStyle* style = design.pad_styles; style != nullptr; style = style->next)
    if (style->lookup_name == name && (style->flags & mask) != 0) return style;
  return nullptr;
}

Shape* shape_for_layer(DesignState& design, const PadStyle& style, int16_t layer_number) {
  const Shape* signal_fallback = nullptr;
  const Shape* plane_fallback = nullptr;
  for (Shape* shape = style.shapes; shape != nullptr; shape = shape->next) {
    // An exact match wins wherever it stands in the list, so the fallbacks are only noted until
    // the walk ends.
    if (shape->layer == layer_number) return shape;
    if (shape->layer == all_signal_layers) signal_fallback = shape;
    if (shape->layer == all_plane_layers) plane_fallback = shape;
  }
  Layer* layer = find_layer_by_number(design, layer_number);
  if (layer == nullptr) return nullptr;
  const Shape* fallback = nullptr;
  if (layer->layer_type == type_signal) fallback = signal_fallback;
  if (layer->layer_type == type_plane) fallback = plane_fallback;
  if (fallback == nullptr) return nullptr;
  // The copy is not linked into style.shapes: the stored fallback keeps serving other layers, and
  // asking again for this layer makes another record.
  return make_record(design, design.shape_store, [&](Shape& copy) {
    copy = *fallback;
    copy.layer = layer_number;
  });
}

// A via style that shares its name with a pad style is told apart by a
// prefix. The pad styles are looked up without remembering the lookup, as the
// name is asked by writers on two threads at once.
std::string via_padstack_name(const DesignState& design, const PadStyle& style) {
  // The clash is tested on the name as read, while the result is built from the current name: a
  // via style VIA1 beside a pad style VIA1 gives QVRVIA_VIA1.
  if ((style.flags & via_style) &&
      design.pad_style_by_name.find_quietly(style.lookup_name) != nullptr)
    return "QVRVIA_" + style.name;
  return style.name;
}

PatternDef* new_pattern_def(DesignState& design, std::string_view name) {
  return new_named_record(design, design.pattern_def_store, design.pattern_def_by_key,
                          design.pattern_defs, name);
}

PatternDef* find_pattern_def(const DesignState& design, std::string_view name) {
  return find_in(design.pattern_def_by_key, name);
}

PatternPad* new_pattern_pad(DesignState& design, PatternDef& pattern) {
  PatternPad* pad = new_record_at_head(design, design.pattern_pad_store, pattern.pads);
  if (pad != nullptr) pattern.pad_index_built = false;
  return pad;
}

// The first lookup fills the index even though the pattern is const, so it must be over before two
// threads ask about the same pattern.
PatternPad* find_pattern_pad(const PatternDef& pattern, int16_t pad_number) {
  if (!pattern.pad_index_built) {
    // try_emplace keeps what is already there, so entries left from an earlier build would hide
    // newer pads.
    pattern.pad_by_number.clear();
    // The list runs from newest to oldest and the first pad of a number stays: pads made as 1, 2,
    // 1 leave the last one under 1.
    for (PatternPad* pad = pattern.pads; pad != nullptr; pad = pad->next)
      pattern.pad_by_number.try_emplace(pad->pad_number, pad);
    pattern.pad_index_built = true;
  }
  return find_in(pattern.pad_by_number, pad_number);
}

Image* new_image(DesignState& design, std::string_view base_name, CompDef* comp_def,
                 PatternDef* pattern) {
  return make_record(design, design.image_store, [&](Image& image) {
    std::string name(base_name);
    // This runs before the new image is indexed, so it can only find an earlier one.
    if (Image* base = find_image_by_name(design, name)) {
      // The counter lives on the image of the base name; it rises until the
      // suffixed name names no other image.
      do {
        // With R taken, the next images become R_1 and R_2; if R_1 already exists in its own
        // right, the count moves on to R_2 at once.
        ++base->name_uses;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%hd", base->name_uses);
        name = std::string(base_name) + suffix;
      } while (find_image_by_name(design, name) != nullptr);
    }
    image.name = std::move(name);
    image.comp_def = comp_def;
    image.pattern = pattern;
    index_newest(design.image_by_name, image.name, &image);
    // The key is the two addresses, not the names. Both are untyped pointers, so the compiler
    // would not notice a swap: find_image must build its pair in this same order.
    index_newest(design.image_by_pair, std::pair<const void*, const void*>(comp_def, pattern),
                 &image);
    push_front(design.images, &image);
  });
}

Image* find_image_by_name(const DesignState& design, std::string_view name) {
  return find_in(design.image_by_name, name);
}

Image* find_image(const DesignState& design, const CompDef* comp_def, const PatternDef* pattern) {
  return find_in(design.image_by_pair, std::pair<const void*, const void*>(comp_def, pattern));
}

CompDef* new_comp_def(DesignState& design, std::string_view name) {
  return new_named_record(design, design.comp_def_store, design.comp_def_by_key,
                          design.comp_defs, name);
}

CompDef* find_comp_def(const DesignState& design, std::string_view name) {
  return find_in(design.comp_def_by_key, name);
}

PinMapEntry* new_pin_map_entry(DesignState& design, CompDef& comp_def) {
  PinMapEntry* entry = new_record_at_head(design, design.pin_map_store, comp_def.pin_map);
  if (entry != nullptr) comp_def.pin_index_built = false;
  return entry;
}

const std::string* pin_name_for_pad(const CompDef& comp_def, int16_t pad_number) {
  if (!comp_def.pin_index_built) {
    comp_def.entry_by_pad.clear();
    for (PinMapEntry* entry = comp_def.pin_map; entry != nullptr; entry = entry->next)
      comp_def.entry_by_pad.try_emplace(entry->pad_number, entry);
    comp_def.pin_index_built = true;
  }
  PinMapEntry* entry = find_in(comp_def.entry_by_pad, pad_number);
  // A newest entry without a name hides older entries of that pad, even named ones. The pointer
  // returned leads into the entry itself.
  if (entry == nullptr || !entry->pin_name) return nullptr;
  return &*entry->pin_name;
}

// The caller passes the list head of the owner, which is changed in place.
Attribute* new_attribute(DesignState& design, Attribute*& list) {
  return new_record_at_head(design, design.attribute_store, list);
}
