// The picture's view of the design (picture_geometry.h): layers and their
// colours, what the design file holds, and the frame: the boundary rectangle,
// the view around it, title and legend.
#include "picture/picture_geometry.h"

#include <algorithm>
#include <cmath>

#include "picture/svg_text.h"
#include "writer/basic_profile.h"
#include "writer/padstacks.h"
#include "writer/structure.h"

namespace {

constexpr double longer_side_pixels = 1200.0;

// Fractions of the board's larger extent.
constexpr double line_fraction = 0.001;
constexpr double margin_fraction = 0.03;
constexpr double text_fraction = 0.025;
// Average advance of a sans-serif character, in text heights.
constexpr double char_width = 0.6;

}  // namespace

// ---------------------------------------------------------------------------
// Layers and their colours.

std::string_view colour_of_layer(const Picture& picture, const Layer* layer) {
  auto found = picture.colours.find(layer);
  return found == picture.colours.end() ? boundary_colour : found->second;
}

// Signal layers: the first red, the last blue, the inner ones from a palette;
// plane layers from a palette of their own.
void collect_layers(Picture& picture) {
  size_t signals = 0;
  for (const Layer* layer = picture.design.layers; layer != nullptr; layer = layer->next) {
    if (!is_copper_layer(*layer)) continue;
    picture.copper.push_back(layer);
    if (layer->layer_type == type_signal) ++signals;
  }
  size_t signal = 0, plane = 0;
  const Layer* last_signal = nullptr;
  const Layer* first_signal = nullptr;
  for (const Layer* layer : picture.copper) {
    std::string_view colour;
    if (layer->layer_type == type_plane) {
      colour = plane_colours[plane++ % std::size(plane_colours)];
    } else {
      if (signal == 0)
        colour = top_colour;
      else if (signal + 1 == signals)
        colour = bottom_colour;
      else
        colour = inner_colours[(signal - 1) % std::size(inner_colours)];
      ++signal;
      if (first_signal == nullptr) first_signal = layer;
      last_signal = layer;
    }
    picture.colours[layer] = colour;
  }
  const FlipLayers flip = find_flip_layers(picture.design);
  const Layer* named_top = flip.top;
  const Layer* named_bottom = flip.bottom;
  // Pins are drawn as they stand on the component's own side: a front
  // component on the top layer; a back component shows its top-layer shapes
  // mirrored with it, so both come from the same entry.
  picture.pad_layer = named_top != nullptr ? named_top
                      : first_signal != nullptr
                          ? first_signal
                          : (picture.copper.empty() ? nullptr : picture.copper.front());
  picture.flipped_source =
      (picture.pad_layer == named_top && named_top != nullptr && named_bottom != nullptr)
          ? named_bottom
          : picture.pad_layer;
  if (picture.pad_layer != nullptr) picture.front_colour = colour_of_layer(picture, picture.pad_layer);
  const Layer* back = named_bottom != nullptr ? named_bottom : last_signal;
  if (back != nullptr && back != picture.pad_layer) {
    picture.back_colour = colour_of_layer(picture, back);
    picture.opposite_layer = back;
  }
}

// ---------------------------------------------------------------------------
// What the design file holds: counts, wires by layer, padstacks in use.

namespace {

void note_padstack(Picture& picture, const PadStyle* style, bool flipped) {
  if (style == nullptr) return;
  auto [entry, inserted] = picture.padstack_index.try_emplace(style, picture.padstacks.size());
  if (inserted) picture.padstacks.push_back(PadstackDef{style, false, false});
  PadstackDef& def = picture.padstacks[entry->second];
  (flipped ? def.flipped : def.plain) = true;
}

}  // namespace

const Layer* wire_layer(Picture& picture, const Shape& shape) {
  const Layer* layer = find_layer_by_number(picture.design, shape.layer);
  return layer != nullptr && layer->layer_type == type_signal ? layer : nullptr;
}

void collect_contents(Picture& picture) {
  DesignState& design = picture.design;
  for (const PadStyle* style = design.pad_styles; style != nullptr; style = style->next) {
    if ((style->flags & padstack_wanted) != 0) note_padstack(picture, style, false);
    if ((style->flags & flipped_padstack_wanted) != 0) note_padstack(picture, style, true);
  }
  for (const Image* image = design.images; image != nullptr; image = image->next) {
    picture.image_index.try_emplace(image, picture.image_index.size());
    if (image->pattern == nullptr) continue;
    for (const PatternPad* pad = image->pattern->pads; pad != nullptr; pad = pad->next)
      note_padstack(picture, pad->style, pad->flipped != 0);
  }
  for (const CompInst* instance = design.comp_insts; instance != nullptr; instance = instance->next)
    if (instance->image != nullptr) ++picture.components;
  for (const Net* net = design.nets; net != nullptr; net = net->next) ++picture.nets;
  // Wires come in long runs on one layer: a run is looked up once.
  bool in_run = false;
  int16_t run_layer = 0;
  WireSpan* run_span = nullptr;  // null: the run is on no signal layer
  for (const Shape* shape = design.wiring_shapes; shape != nullptr; shape = shape->next) {
    if (!in_run || shape->layer != run_layer) {
      const Layer* layer = wire_layer(picture, *shape);
      run_span = layer != nullptr ? &picture.wires_by_layer[layer] : nullptr;
      run_layer = shape->layer;
      in_run = true;
    }
    if (run_span == nullptr) continue;
    if (run_span->first == nullptr) run_span->first = shape;
    run_span->last = shape;
    ++picture.wire_count;
  }
  for (const BoardPad* pad = design.board_pads; pad != nullptr; pad = pad->next) {
    if (pad->style == nullptr) continue;
    note_padstack(picture, pad->style, false);
    ++picture.via_entries;
    if (pad->kind == board_pad) ++picture.free_pads;
  }
}

// ---------------------------------------------------------------------------
// Frame: the boundary rectangle, the view around it, title and legend.

std::string printed_name(Picture& picture, const std::string& name) {
  std::string copy = name;
  std::string escaped;
  append_escaped(escaped, quote_name(picture.stream, copy), is_basic(picture.stream));
  return escaped;
}

void build_title(Picture& picture, const Options& options) {
  std::string& title = picture.title;
  title = printed_name(picture, options.input_name.value_or(""));
  auto count = [&](long long value, std::string_view word) {
    title += std::to_string(value);
    title += ' ';
    title += word;
    if (value != 1) title += 's';
  };
  title += ": ";
  count(picture.components, "component");
  title += ", ";
  count(picture.nets, "net");
  title += ", ";
  count(picture.wire_count, "wire");
  title += ", ";
  count(picture.via_entries, "via");
  if (picture.free_pads > 0) {
    title += " (";
    count(picture.free_pads, "free pad");
    title += ")";
  }
}

void build_legend(Picture& picture) {
  for (const Layer* layer : picture.copper) {
    const bool plane = layer->layer_type == type_plane;
    picture.legend.push_back(
        LegendRow{plane ? LegendSwatch::plane : LegendSwatch::filled, colour_of_layer(picture, layer),
                  printed_name(picture, layer->name) + (plane ? " (plane)" : " (signal)")});
  }
  picture.legend.push_back(LegendRow{LegendSwatch::hatched, keepout_colour, "keepout"});
  picture.legend.push_back(LegendRow{LegendSwatch::filled, via_colour, "via"});
  picture.legend.push_back(LegendRow{LegendSwatch::filled, free_pad_colour, "free pad"});
  picture.legend.push_back(LegendRow{LegendSwatch::line, front_outline_colour, "outline, front"});
  picture.legend.push_back(LegendRow{LegendSwatch::line, back_outline_colour, "outline, back"});
  picture.legend.push_back(LegendRow{LegendSwatch::line, boundary_colour, "boundary"});
}

// The view: the boundary rectangle with a margin, a band above it for the
// title and a column to its right for the legend.
void lay_out(Picture& picture) {
  // The rectangle as the structure section wrote it: the chain has linked the
  // items' points into the boundary path, and each item still runs from its
  // own first point to its own last.
  const Box box =
      boundary_rect(picture.design.outline_shapes).value_or(Box{0.0f, 0.0f, 1.0f, 1.0f});
  picture.board = box;
  double x0 = box.min_x, y0 = box.min_y, x1 = box.max_x, y1 = box.max_y;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
      !(x1 - x0 >= 0.0) || !(y1 - y0 >= 0.0)) {
    x0 = 0.0, y0 = 0.0, x1 = 1.0, y1 = 1.0;
  }
  picture.frame_x0 = x0, picture.frame_y0 = y0, picture.frame_x1 = x1, picture.frame_y1 = y1;
  const double width = x1 - x0;
  const double height = y1 - y0;
  double size = std::max(width, height);
  // A board of no extent far from the origin still needs a visible scale.
  if (!(size > 0.0) || !std::isfinite(size)) size = std::max(1.0, std::fabs(x0) * 1e-6);
  picture.size = size;
  picture.line = size * line_fraction;
  picture.hairline = picture.line / 2.0;
  picture.margin = size * margin_fraction;
  picture.text = size * text_fraction;
  picture.band = picture.text * 2.2;
  picture.row = picture.text * 1.6;

  size_t longest = 0;
  for (const LegendRow& row : picture.legend) longest = std::max(longest, shown_length(row.label));
  const double legend_width = picture.text * (1.6 + char_width * double(longest)) + picture.margin;
  const double title_width = picture.text * char_width * double(shown_length(picture.title));
  const double legend_height = picture.row * double(picture.legend.size());

  picture.view_x = x0 - picture.margin;
  picture.view_y = -y1 - picture.margin - picture.band;
  picture.view_w = std::max(width + 2.0 * picture.margin + legend_width,
                            title_width + 2.0 * picture.margin);
  picture.view_h = std::max(height, legend_height) + 2.0 * picture.margin + picture.band;
  const double scale = longer_side_pixels / std::max(picture.view_w, picture.view_h);
  picture.pixels_w = std::max(1LL, std::llround(picture.view_w * scale));
  picture.pixels_h = std::max(1LL, std::llround(picture.view_h * scale));
}
