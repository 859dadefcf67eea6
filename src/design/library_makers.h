// Making and finding library records in the design: pad and via styles with
// their shapes per layer, patterns and their pads, component definitions
// with pin maps, images and attributes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "design/library_records.h"

struct DesignState;

// A new style with the given initial flags (via_style or pad_style, plus any
// others), pushed at the head of pad_styles.
PadStyle* new_pad_style(DesignState& design, std::string_view name, uint16_t flags);
// Newest style of exactly this name whose flags share a bit with the mask.
PadStyle* find_pad_style(const DesignState& design, std::string_view name, uint16_t mask);
// The style's shape for a layer: the stored shape for that number, or a new
// copy of its all-signal / all-plane shape for a signal / plane layer.
Shape* shape_for_layer(DesignState& design, const PadStyle& style, int16_t layer_number);
// The name under which the output knows the style's padstack.
std::string via_padstack_name(const DesignState& design, const PadStyle& style);

PatternDef* new_pattern_def(DesignState& design, std::string_view name);
PatternDef* find_pattern_def(const DesignState& design, std::string_view name);
PatternPad* new_pattern_pad(DesignState& design, PatternDef& pattern);
// Newest pad of the pattern with this number, or null. Only valid once the
// pattern's pads are complete (the index is built on the first call).
PatternPad* find_pattern_pad(const PatternDef& pattern, int16_t pad_number);

Image* new_image(DesignState& design, std::string_view base_name, CompDef* comp_def,
                 PatternDef* pattern);
Image* find_image_by_name(const DesignState& design, std::string_view name);
Image* find_image(const DesignState& design, const CompDef* comp_def, const PatternDef* pattern);

CompDef* new_comp_def(DesignState& design, std::string_view name);
CompDef* find_comp_def(const DesignState& design, std::string_view name);
PinMapEntry* new_pin_map_entry(DesignState& design, CompDef& comp_def);
// Pin name of the newest entry with this pad number; null when that entry has
// no name or no entry has the number. Only valid once the pin map is complete.
const std::string* pin_name_for_pad(const CompDef& comp_def, int16_t pad_number);

Attribute* new_attribute(DesignState& design, Attribute*& list);
