// Writer of the padstacks of the library section: one padstack per used pad or
// via style with one shape entry per signal or plane layer, and a mirrored
// "flipped__" padstack for each style that a flipped footprint pad uses.
#include "writer/padstacks.h"

#include "scan/ascii_case.h"
#include "writer/basic_profile.h"
#include "writer/shapes.h"

namespace {

// The layer number a flipped padstack's entry for `layer` stands on.
int16_t flipped_layer_number(const FlipLayers& flip, const Layer& layer) {
  if (&layer == flip.top && flip.bottom != nullptr) return flip.bottom->layer_number;
  if (&layer == flip.bottom && flip.top != nullptr) return flip.top->layer_number;
  return layer.layer_number;
}

void write_shape_entry(DesignState& design, DesignStream& stream, const PadStyle& style,
                       const Shape& shape) {
  stream.out.put("   (shape\n");
  write_shape(design, stream, shape, style.drill_offset.x, style.drill_offset.y);
  stream.out.put(")\n");
}

// Whether a shape gets an entry. The basic form also leaves out shapes that
// the shape writer draws nothing for, which would give an empty entry.
bool shape_gets_entry(const DesignStream& stream, const Shape* shape) {
  if (shape == nullptr || shape->kind == shape_none) return false;
  return !is_basic(stream) || shape_has_figure(shape->kind);
}

// One entry per copper layer for which the style has a shape; a mirrored
// padstack draws each on the swapped layer with polygon points mirrored in x.
// The mirrored figure is a copy, so the style's stored shapes stay as they are.
void write_shape_entries(DesignState& design, DesignStream& stream, const PadStyle& style,
                         const FlipLayers* flip) {
  for (const Layer* layer = design.layers; layer != nullptr; layer = layer->next) {
    if (!is_copper_layer(*layer)) continue;
    const Shape* shape = shape_for_layer(design, style, layer->layer_number);
    if (!shape_gets_entry(stream, shape)) continue;
    if (flip == nullptr) {
      write_shape_entry(design, stream, style, *shape);
      continue;
    }
    Shape mirrored = *shape;
    mirrored.layer = flipped_layer_number(*flip, *layer);
    mirrored.mirrored = 1;
    write_shape_entry(design, stream, style, mirrored);
  }
}

void write_padstack(DesignState& design, DesignStream& stream, const PadStyle& style) {
  std::string name = via_padstack_name(design, style);
  stream.out.put("  (padstack ");
  stream.out.put(quote_name(stream, name));
  stream.out.put_char('\n');
  write_shape_entries(design, stream, style, nullptr);
  stream.out.put("  )\n");
}

void write_flipped_padstack(DesignState& design, DesignStream& stream, PadStyle& style,
                            const FlipLayers& flip) {
  stream.out.put("  (padstack ");
  write_flipped_padstack_name(stream, style);
  stream.out.put_char('\n');
  write_shape_entries(design, stream, style, &flip);
  stream.out.put("  )\n");
}

}  // namespace

FlipLayers find_flip_layers(const DesignState& design) {
  FlipLayers found;
  for (const Layer* layer = design.layers; layer != nullptr; layer = layer->next) {
    if (!is_copper_layer(*layer)) continue;
    if (equals_ignore_case(layer->name, "top")) found.top = layer;
    if (equals_ignore_case(layer->name, "bottom")) found.bottom = layer;
  }
  return found;
}

// The default form quotes only the style's part of the name; the basic form
// takes the whole name as one.
void write_flipped_padstack_name(DesignStream& stream, PadStyle& style) {
  if (is_basic(stream)) {
    std::string name = "flipped__" + style.name;
    stream.out.put(output_name(stream, name, NameRule::general));
    return;
  }
  stream.out.put("flipped__");
  stream.out.put(quote_name(stream, style.name));
}

int16_t write_padstacks(DesignState& design, DesignStream& stream, Report&) {
  const FlipLayers flip = find_flip_layers(design);
  for (PadStyle* style = design.pad_styles; style != nullptr; style = style->next) {
    if ((style->flags & padstack_wanted) == 0) continue;
    // A basic router refuses a padstack without a shape; the basic form
    // leaves such a style out wherever it would be named.
    if (is_basic(stream) && !style_has_copper(design, *style)) continue;
    write_padstack(design, stream, *style);
    if ((style->flags & flipped_padstack_wanted) != 0)
      write_flipped_padstack(design, stream, *style, flip);
  }
  return 0;
}

