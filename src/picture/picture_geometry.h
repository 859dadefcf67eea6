// The picture's view of the design: the state of one drawing, gathered from
// the design once the design file has been written: the copper layers with
// their colours, what the design file holds (counts, wires by layer,
// padstacks and images in use), and the frame around the board with its
// title and legend.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/options.h"
#include "design/design.h"
#include "writer/design_stream.h"
#include "writer/shapes.h"

constexpr std::string_view top_colour = "#d62728";
constexpr std::string_view bottom_colour = "#1f77b4";
constexpr std::string_view inner_colours[] = {"#2ca02c", "#ff7f0e", "#9467bd", "#8c564b",
                                              "#e377c2", "#17becf", "#bcbd22"};
constexpr std::string_view plane_colours[] = {"#e6a800", "#00a087", "#a05195",
                                              "#7f7f7f", "#3c8dbc", "#b5651d"};
constexpr std::string_view keepout_colour = "#b22222";
constexpr std::string_view via_colour = "#4d4d4d";
constexpr std::string_view free_pad_colour = "#8a6d00";
constexpr std::string_view front_outline_colour = "#a08a00";
constexpr std::string_view back_outline_colour = "#008b8b";
constexpr std::string_view boundary_colour = "#000000";
constexpr std::string_view rectangle_colour = "#909090";

enum class LegendSwatch { filled, plane, hatched, line };

struct LegendRow {
  LegendSwatch swatch;
  std::string_view colour;
  std::string label;  // escaped
};

// Where the wires of one layer stand in the design's wiring list.
struct WireSpan {
  const Shape* first = nullptr;
  const Shape* last = nullptr;
};

struct PadstackDef {
  const PadStyle* style;
  bool plain;
  bool flipped;
};

// What one drawing has gathered from the design, apart from the design and
// the stream it is written to: a copy of it lets a second stream form parts
// of the same drawing.
struct PictureState {
  // Layers.
  std::vector<const Layer*> copper;  // signal and plane layers in list order
  std::unordered_map<const Layer*, std::string_view> colours;
  const Layer* pad_layer = nullptr;       // where pins and vias are drawn
  const Layer* flipped_source = nullptr;  // whose shape a flipped padstack shows there
  const Layer* opposite_layer = nullptr;  // the side away from the pin layer, if any
  std::string_view front_colour = top_colour;
  std::string_view back_colour = bottom_colour;

  // What is drawn. The wires stay in the design's list, which the drawing
  // walks layer by layer, from the first wire of a layer to its last: the
  // wires of one layer mostly stand together there. A layer here is the one
  // its number finds, so a wire is on it exactly when the wire has its
  // number.
  std::unordered_map<const Layer*, WireSpan> wires_by_layer;
  std::vector<PadstackDef> padstacks;
  std::unordered_map<const PadStyle*, size_t> padstack_index;
  std::unordered_map<const Image*, size_t> image_index;
  long long components = 0;
  long long nets = 0;
  long long wire_count = 0;
  long long via_entries = 0;
  long long free_pads = 0;

  // Frame, in design units (the board's rectangle is in design coordinates,
  // the view in those of the SVG, whose y is the design's negated).
  Box board;  // as the design file writes it
  double frame_x0 = 0.0, frame_y0 = 0.0, frame_x1 = 1.0, frame_y1 = 1.0;  // finite
  double size = 1.0;
  double line = 1.0;
  double hairline = 0.5;
  double margin = 0.0;
  double text = 0.0;
  double band = 0.0;
  double row = 0.0;
  double view_x = 0.0, view_y = 0.0, view_w = 1.0, view_h = 1.0;
  long long pixels_w = 1, pixels_h = 1;

  std::string title;  // escaped
  std::vector<LegendRow> legend;
};

struct Picture : PictureState {
  DesignState& design;
  DesignStream stream;  // the SVG file; its quote buffer prints names

  explicit Picture(DesignState& state) : design(state) {}
  TextOut& out() { return stream.out; }
};

// The colour a layer is drawn in; the boundary's colour for one without.
std::string_view colour_of_layer(const Picture& picture, const Layer* layer);
// The colours of the copper layers, the layer pins and vias are drawn on,
// the layer a flipped padstack takes its shape from there, the other side,
// and the colours of front and back.
void collect_layers(Picture& picture);
// Counts, wires by signal layer, and the padstacks and images in use.
void collect_contents(Picture& picture);

// The signal layer a wire of the design is drawn on, or null when it is on
// none.
const Layer* wire_layer(Picture& picture, const Shape& shape);

// A name as the design file prints it, escaped for the picture.
std::string printed_name(Picture& picture, const std::string& name);
// The design name and the counts of what the design holds.
void build_title(Picture& picture, const Options& options);
// One row per copper layer, then keepouts, vias, free pads, outlines and
// the boundary.
void build_legend(Picture& picture);
// The view around the board, once the title and the legend are built.
void lay_out(Picture& picture);
