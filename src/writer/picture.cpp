// The picture of a translated board: one SVG 1.1 file drawn from the design
// database after the design file has been written, so that it shows what the
// design file says. Coordinates are the design's own units; the root group
// turns the y axis up with one transform. Padstacks and images are drawn once
// as definitions and placed with transforms that carry the numbers of the
// design file: a pin stands at its image offset with its rotation, a
// component at its place with its rotation and, on the back, mirrored in x.
// Line widths of the board's own drawing are fractions of the board size.
// Texts are escaped for XML. The blank code of quoted names shows as a
// visible blank, other control bytes (the apostrophe code among them) as
// their control pictures and bytes 0x80-0xFF as the Latin-1 characters, all
// as character references, so the file itself stays ASCII.
#include "writer/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/output_file.h"
#include "scan/float_narrowing.h"
#include "writer/basic_profile.h"
#include "writer/frame.h"
#include "writer/images.h"
#include "writer/padstacks.h"
#include "writer/placement.h"
#include "writer/shapes.h"
#include "writer/structure.h"

namespace {

constexpr double longer_side_pixels = 1200.0;

// Fractions of the board's larger extent.
constexpr double line_fraction = 0.001;
constexpr double margin_fraction = 0.03;
constexpr double text_fraction = 0.025;
constexpr double hatch_fraction = 0.006;
// An image outline is no wider than this part of the image's own extent.
constexpr double image_line_fraction = 0.04;
// Average advance of a sans-serif character, in text heights.
constexpr double char_width = 0.6;
// The font size texts are laid out at before they are scaled to the board:
// renderers hint and space glyphs at the size given, and garble a text whose
// size is a small fraction of a unit (a board in inches or millimetres).
constexpr double text_layout_size = 20.0;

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

// Characters that XML texts and attribute values must not hold as they are.
struct Entity {
  char character;
  std::string_view text;
};

constexpr Entity entities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"},
};

void append_hex_reference(std::string& out, unsigned code) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, code, 16);
  out.append("&#x");
  out.append(digits, static_cast<size_t>(result.ptr - digits));
  out.push_back(';');
}

// The character a two-byte UTF-8 sequence at `at` stands for, or 0 when
// there is none there.
unsigned two_byte_character(std::string_view text, size_t at) {
  if (at + 1 >= text.size()) return 0;
  const unsigned lead = static_cast<unsigned char>(text[at]);
  const unsigned follow = static_cast<unsigned char>(text[at + 1]);
  if (lead < 0xc2 || lead > 0xdf || (follow & 0xc0) != 0x80) return 0;
  return ((lead & 0x1f) << 6) | (follow & 0x3f);
}

// `utf8`: the text is UTF-8 (names of the basic output form), whose two-byte
// characters are written as one reference each; otherwise every byte is a
// character of its own.
void append_escaped(std::string& out, std::string_view text, bool utf8) {
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const unsigned byte = static_cast<unsigned char>(c);
    if (utf8 && byte >= 0x80) {
      if (const unsigned character = two_byte_character(text, at)) {
        append_hex_reference(out, character);
        ++at;
        continue;
      }
    }
    const Entity* entity = nullptr;
    for (const Entity& row : entities)
      if (row.character == c) entity = &row;
    if (entity != nullptr) {
      out.append(entity->text);
    } else if (byte == 0x1f) {
      append_hex_reference(out, 0x2423);  // the blank of a quoted name: a visible blank
    } else if (byte < 0x20) {
      append_hex_reference(out, 0x2400 + byte);  // control pictures
    } else if (byte == 0x7f) {
      append_hex_reference(out, 0x2421);
    } else if (byte >= 0x80) {
      append_hex_reference(out, byte);
    } else {
      out.push_back(c);
    }
  }
}

// ---------------------------------------------------------------------------
// The state of one drawing.

enum class LegendSwatch { filled, plane, hatched, line };

struct LegendRow {
  LegendSwatch swatch;
  std::string_view colour;
  std::string label;  // escaped
};

struct PadstackDef {
  const PadStyle* style;
  bool plain;
  bool flipped;
};

struct Picture {
  DesignState& design;
  DesignStream stream;  // the SVG file; its quote buffer prints names

  // Layers.
  std::vector<const Layer*> copper;  // signal and plane layers in list order
  std::unordered_map<const Layer*, std::string_view> colours;
  const Layer* pad_layer = nullptr;       // where pins and vias are drawn
  const Layer* flipped_source = nullptr;  // whose shape a flipped padstack shows there
  const Layer* opposite_layer = nullptr;  // the side away from the pin layer, if any
  std::string_view front_colour = top_colour;
  std::string_view back_colour = bottom_colour;

  // What is drawn.
  std::unordered_map<const Layer*, std::vector<const Shape*>> wires;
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

  explicit Picture(DesignState& state) : design(state) {}
  TextOut& out() { return stream.out; }
};

// ---------------------------------------------------------------------------
// Numbers.

// A number of the design, as the design file prints it; a value that is no
// finite number cannot be drawn and stands as 0.
void put_design_number(Picture& picture, float value) {
  if (std::isfinite(value))
    put_number(picture.stream, value);
  else
    picture.out().put_char('0');
}

// A number of the picture's own layout: the shortest text that reads back as
// the same float, so that the frame keeps its precision far from the origin.
void put_layout_number(TextOut& out, double value) {
  float narrowed = narrow_to_float(value);
  if (!std::isfinite(narrowed)) narrowed = 0.0f;
  char digits[32];
  auto result = std::to_chars(digits, digits + sizeof digits, narrowed);
  out.put(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

void put_attribute(Picture& picture, std::string_view name, double value) {
  TextOut& out = picture.out();
  out.put_char(' ');
  out.put(name);
  out.put("=\"");
  put_layout_number(out, value);
  out.put_char('"');
}

void put_text_attribute(TextOut& out, std::string_view name, std::string_view value) {
  out.put_char(' ');
  out.put(name);
  out.put("=\"");
  out.put(value);
  out.put_char('"');
}

// ---------------------------------------------------------------------------
// Points of a shape.

// Calls visit on every point of a figure, following the links to their end
// as the shape output does.
template <class Visit>
void for_each_point(const Shape& shape, Visit&& visit) {
  for (const Point* point = shape.first_point; point != nullptr; point = point->next)
    visit(*point);
}

size_t point_count(const Shape& shape) {
  size_t count = 0;
  for_each_point(shape, [&](const Point&) { ++count; });
  return count;
}

void put_point(Picture& picture, const Point& point, bool negate_x) {
  TextOut& out = picture.out();
  put_design_number(picture, negate_x ? -point.x : point.x);
  out.put_char(' ');
  put_design_number(picture, point.y);
}

// "x y x y ..." of a polygon's points attribute.
void put_point_list(Picture& picture, const Shape& shape, bool negate_x) {
  TextOut& out = picture.out();
  bool first = true;
  for_each_point(shape, [&](const Point& point) {
    if (!first) out.put_char(' ');
    first = false;
    put_point(picture, point, negate_x);
  });
}

// The four corners of a box as a polygon's points, counter-clockwise from
// its lower left.
void put_box_corners(Picture& picture, const Box& box) {
  const Point corners[] = {{box.min_x, box.min_y, nullptr}, {box.max_x, box.min_y, nullptr},
                           {box.max_x, box.max_y, nullptr}, {box.min_x, box.max_y, nullptr}};
  for (const Point& corner : corners) {
    if (&corner != corners) picture.out().put_char(' ');
    put_point(picture, corner, false);
  }
}

// "M x y L x y ..." of an open path through the points; a single point is
// drawn as a path of no length, which round caps show as a dot.
void put_path_data(Picture& picture, const Shape& shape) {
  TextOut& out = picture.out();
  size_t index = 0;
  const Point* only = nullptr;
  for_each_point(shape, [&](const Point& point) {
    out.put(index == 0 ? "M " : (index == 1 ? " L " : " "));
    put_point(picture, point, false);
    only = index == 0 ? &point : nullptr;
    ++index;
  });
  if (only != nullptr) {
    out.put(" L ");
    put_point(picture, *only, false);
  }
}

// ---------------------------------------------------------------------------
// Figures: one Shape as one SVG element, in the geometry the design file
// gives it (oval ends, rectangle corners and circle centres come from the
// shape writer). Paint comes from classes and the inherited colour.

// other_side: copper of a pin that stands on the side away from its
// component; it is painted with the inherited fill, which each side sets to
// the colour of the other side.
enum class Role { copper, other_side, plane, keepout };

struct FigureStyle {
  Role role;
  std::string_view colour;  // empty: the colour of the enclosing element
  double edge;              // outline width of keepouts
};

void open_element(Picture& picture, std::string_view tag, std::string_view css_class,
                  const FigureStyle& style) {
  TextOut& out = picture.out();
  out.put_char('<');
  out.put(tag);
  put_text_attribute(out, "class", css_class);
  if (!style.colour.empty()) put_text_attribute(out, "color", style.colour);
}

// The stroke width of a line figure: its own width, or a hairline where that
// would not show.
void put_line_width(Picture& picture, float width) {
  TextOut& out = picture.out();
  out.put(" stroke-width=\"");
  const double magnitude = std::fabs(static_cast<double>(width));
  if (std::isfinite(width) && magnitude >= picture.hairline)
    put_design_number(picture, std::fabs(width));
  else
    put_layout_number(out, picture.hairline);
  out.put_char('"');
}

// The class (and edge width) of a filled figure; `width` is the outline
// width of copper polygons.
void open_filled(Picture& picture, std::string_view tag, const FigureStyle& style, float width) {
  switch (style.role) {
    case Role::copper:
      if (width > 0.0f) {
        open_element(picture, tag, "as", style);
        put_line_width(picture, width);
      } else {
        open_element(picture, tag, "ar", style);
      }
      break;
    case Role::other_side:
      open_element(picture, tag, "ot", style);
      break;
    case Role::plane:
      open_element(picture, tag, "pl", style);
      break;
    case Role::keepout:
      open_element(picture, tag, "ko", style);
      put_attribute(picture, "stroke-width", style.edge);
      break;
  }
}

void put_line(Picture& picture, const FigureStyle& style, float width, float x1, float y1,
              float x2, float y2) {
  TextOut& out = picture.out();
  open_element(picture, "path", "ln", style);
  put_line_width(picture, width);
  out.put(" d=\"M ");
  put_point(picture, Point{x1, y1, nullptr}, false);
  out.put(" L ");
  put_point(picture, Point{x2, y2, nullptr}, false);
  out.put("\"/>\n");
}

void put_circle(Picture& picture, const Shape& shape, float ox, float oy,
                const FigureStyle& style) {
  const bool centred = circle_has_centre(ox, oy);
  TextOut& out = picture.out();
  open_filled(picture, "circle", style, 0.0f);
  out.put(" cx=\"");
  put_design_number(picture, centred ? ox : 0.0f);
  out.put("\" cy=\"");
  put_design_number(picture, centred ? oy : 0.0f);
  out.put("\" r=\"");
  put_design_number(picture, std::fabs(shape.width / 2.0f));
  out.put("\"/>\n");
}

// The same line as a filled figure: a rectangle around it whose corners are
// rounded by half its width.
void put_filled_oval(Picture& picture, const OvalLine& line, const FigureStyle& style) {
  const double half = std::fabs(double(line.width)) / 2.0;
  TextOut& out = picture.out();
  open_filled(picture, "rect", style, 0.0f);
  put_attribute(picture, "x", std::min(double(line.x1), double(line.x2)) - half);
  put_attribute(picture, "y", std::min(double(line.y1), double(line.y2)) - half);
  put_attribute(picture, "width", std::fabs(double(line.x2) - double(line.x1)) + 2.0 * half);
  put_attribute(picture, "height", std::fabs(double(line.y2) - double(line.y1)) + 2.0 * half);
  put_attribute(picture, "rx", half);
  put_attribute(picture, "ry", half);
  out.put("/>\n");
}

// An oval: a line as wide as its smaller size between the centres of its
// round ends, or a circle when it is round.
void put_oval(Picture& picture, const Shape& shape, float ox, float oy,
              const FigureStyle& style) {
  const std::optional<OvalLine> line = oval_line(shape, ox, oy);
  if (!line) {
    put_circle(picture, shape, ox, oy, style);
  } else if (style.role == Role::other_side) {
    put_filled_oval(picture, *line, style);
  } else {
    put_line(picture, style, line->width, line->x1, line->y1, line->x2, line->y2);
  }
}

void put_rect(Picture& picture, const Shape& shape, float ox, float oy,
              const FigureStyle& style) {
  const Box box = rect_box(shape, ox, oy);
  TextOut& out = picture.out();
  open_filled(picture, "polygon", style, 0.0f);
  out.put(" points=\"");
  put_box_corners(picture, box);
  out.put("\"/>\n");
}

void put_path(Picture& picture, const Shape& shape, const FigureStyle& style) {
  if (shape.first_point == nullptr) return;
  TextOut& out = picture.out();
  open_element(picture, "path", "ln", style);
  put_line_width(picture, shape.width);
  out.put(" d=\"");
  put_path_data(picture, shape);
  out.put("\"/>\n");
}

void put_polygon(Picture& picture, const Shape& shape, bool negate_x, const FigureStyle& style) {
  if (shape.first_point == nullptr) return;
  TextOut& out = picture.out();
  open_filled(picture, "polygon", style, shape.width);
  out.put(" points=\"");
  put_point_list(picture, shape, negate_x);
  out.put("\"/>\n");
}

// A quarter arc, counter-clockwise from its start to its end around its
// centre; fewer than three points are drawn as a path.
bool qarc_has_centre(const Shape& shape) { return point_count(shape) >= 3; }

// "M x y A r r 0 0 1 x y" of a quarter arc with its three points.
void put_qarc_data(Picture& picture, const Shape& shape) {
  const Point* start = shape.first_point;
  const Point* end = start->next;
  const Point* centre = end->next;
  const double dx = double(start->x) - double(centre->x);
  const double dy = double(start->y) - double(centre->y);
  const float radius = narrow_to_float(std::sqrt(dx * dx + dy * dy));
  TextOut& out = picture.out();
  out.put("M ");
  put_point(picture, *start, false);
  out.put(" A ");
  put_design_number(picture, radius);
  out.put_char(' ');
  put_design_number(picture, radius);
  out.put(" 0 0 1 ");
  put_point(picture, *end, false);
}

void put_qarc(Picture& picture, const Shape& shape, const FigureStyle& style) {
  if (!qarc_has_centre(shape)) {
    put_path(picture, shape, style);
    return;
  }
  TextOut& out = picture.out();
  open_element(picture, "path", "ln", style);
  put_line_width(picture, shape.width);
  out.put(" d=\"");
  put_qarc_data(picture, shape);
  out.put("\"/>\n");
}

// `mirror` negates the x of polygon points, as a flipped padstack does.
void put_figure(Picture& picture, const Shape& shape, float ox, float oy, bool mirror,
                const FigureStyle& style) {
  switch (shape.kind) {
    case shape_oval:
      put_oval(picture, shape, ox, oy, style);
      break;
    case shape_rect:
      put_rect(picture, shape, ox, oy, style);
      break;
    case shape_circle:
      put_circle(picture, shape, ox, oy, style);
      break;
    case shape_path:
      put_path(picture, shape, style);
      break;
    case shape_polygon:
      put_polygon(picture, shape, mirror || shape.mirrored != 0, style);
      break;
    case shape_qarc:
      put_qarc(picture, shape, style);
      break;
    case shape_plane:
      put_polygon(picture, shape, false, style);
      break;
    default:
      break;  // no figure
  }
}

// A shape the design file draws as a figure.
bool is_figure(const Shape* shape) { return shape != nullptr && shape_has_figure(shape->kind); }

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

void note_padstack(Picture& picture, const PadStyle* style, bool flipped) {
  if (style == nullptr) return;
  auto [entry, inserted] = picture.padstack_index.try_emplace(style, picture.padstacks.size());
  if (inserted) picture.padstacks.push_back(PadstackDef{style, false, false});
  PadstackDef& def = picture.padstacks[entry->second];
  (flipped ? def.flipped : def.plain) = true;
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
  for (const Shape* shape = design.wiring_shapes; shape != nullptr; shape = shape->next) {
    const Layer* layer = find_layer_by_number(design, shape->layer);
    if (layer == nullptr || layer->layer_type != type_signal) continue;
    picture.wires[layer].push_back(shape);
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

// Characters a text shows: a character reference shows one.
size_t shown_length(std::string_view escaped) {
  size_t length = 0;
  bool in_reference = false;
  for (char c : escaped) {
    if (in_reference) {
      in_reference = c != ';';
      continue;
    }
    if (c == '&') in_reference = true;
    ++length;
  }
  return length;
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

// ---------------------------------------------------------------------------
// The document.

void write_header(Picture& picture) {
  TextOut& out = picture.out();
  out.put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");
  out.put("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
          "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n");
  out.put("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
          " version=\"1.1\"");
  out.put(" width=\"");
  out.put_int(picture.pixels_w);
  out.put("\" height=\"");
  out.put_int(picture.pixels_h);
  out.put("\" viewBox=\"");
  put_layout_number(out, picture.view_x);
  out.put_char(' ');
  put_layout_number(out, picture.view_y);
  out.put_char(' ');
  put_layout_number(out, picture.view_w);
  out.put_char(' ');
  put_layout_number(out, picture.view_h);
  out.put("\">\n<title>");
  out.put(picture.title);
  out.put("</title>\n");
  out.put("<style type=\"text/css\"><![CDATA[\n"
          ".ln{fill:none;stroke:currentColor}\n"
          ".ar{fill:currentColor;stroke:none}\n"
          ".as{fill:currentColor;stroke:currentColor}\n"
          ".pl{fill:currentColor;fill-opacity:0.3;stroke:none}\n"
          ".ko{fill:url(#hatch);stroke:currentColor}\n"
          ".ol{fill:none}\n"
          ".ot{stroke:none}\n");
  // Each side paints its own pins in its colour, through "color", and the
  // pins standing on the other side in that side's colour, through "fill".
  out.put(".front{color:");
  out.put(picture.front_colour);
  out.put(";fill:");
  out.put(picture.back_colour);
  out.put(";stroke:");
  out.put(front_outline_colour);
  out.put("}\n.back{color:");
  out.put(picture.back_colour);
  out.put(";fill:");
  out.put(picture.front_colour);
  out.put(";stroke:");
  out.put(back_outline_colour);
  out.put("}\n.via{color:");
  out.put(via_colour);
  out.put(";fill:");
  out.put(via_colour);
  out.put("}\n.fp{color:");
  out.put(free_pad_colour);
  out.put(";fill:");
  out.put(free_pad_colour);
  out.put("}\ntext{font-family:sans-serif;fill:#000000;stroke:none}\n]]></style>\n");
}

void write_hatch(Picture& picture) {
  const double step = picture.size * hatch_fraction;
  TextOut& out = picture.out();
  out.put("<pattern id=\"hatch\" patternUnits=\"userSpaceOnUse\"");
  put_attribute(picture, "width", step);
  put_attribute(picture, "height", step);
  out.put(" patternTransform=\"rotate(45)\"><path d=\"M 0 0 V ");
  put_layout_number(out, step);
  out.put("\" stroke=\"");
  out.put(keepout_colour);
  out.put("\"");
  put_attribute(picture, "stroke-width", step / 4.0);
  out.put("/></pattern>\n");
}

void put_index_id(TextOut& out, char kind, size_t index) {
  out.put_char(kind);
  out.put_int(static_cast<long long>(index));
}

// A shape of a style and the layer the style gives it for.
struct ShownShape {
  const Shape* shape = nullptr;
  const Layer* layer = nullptr;
};

// The shape a padstack shows on the pin layer; a padstack without one there
// shows its first shape in layer order, so that every pin is seen.
ShownShape shown_pad_shape(Picture& picture, const PadStyle& style, const Layer* preferred) {
  if (preferred != nullptr) {
    const Shape* shape = shape_for_layer(picture.design, style, preferred->layer_number);
    if (is_figure(shape)) return ShownShape{shape, preferred};
  }
  for (const Layer* layer : picture.copper) {
    if (layer == preferred) continue;
    const Shape* shape = shape_for_layer(picture.design, style, layer->layer_number);
    if (is_figure(shape)) return ShownShape{shape, layer};
  }
  return ShownShape{};
}

// The layer a padstack entry stands on: the flipped form swaps the shapes of
// the two sides.
const Layer* entry_layer(const Picture& picture, const Layer* style_layer, bool flipped) {
  if (!flipped || picture.flipped_source == picture.pad_layer) return style_layer;
  if (style_layer == picture.pad_layer) return picture.flipped_source;
  if (style_layer == picture.flipped_source) return picture.pad_layer;
  return style_layer;
}

// How a pin shape is painted: in the colour of its component's side when it
// stands on the pin layer, in the other side's colour when it stands on the
// other side, else in the colour of its own layer.
FigureStyle pin_figure_style(const Picture& picture, const Layer* layer) {
  if (layer == picture.pad_layer) return FigureStyle{Role::copper, {}, 0.0};
  if (layer == picture.opposite_layer) return FigureStyle{Role::other_side, {}, 0.0};
  return FigureStyle{Role::copper, colour_of_layer(picture, layer), 0.0};
}

// A padstack, or its flipped form: on the pin layer that shows the bottom
// layer's shape with polygon points mirrored in x; the drill offset stays.
void write_padstack_def(Picture& picture, const PadStyle& style, size_t index, bool flipped) {
  TextOut& out = picture.out();
  out.put("<g id=\"");
  put_index_id(out, flipped ? 'f' : 's', index);
  out.put("\">\n");
  const ShownShape shown =
      shown_pad_shape(picture, style, flipped ? picture.flipped_source : picture.pad_layer);
  if (shown.shape != nullptr)
    put_figure(picture, *shown.shape, style.drill_offset.x, style.drill_offset.y, flipped,
               pin_figure_style(picture, entry_layer(picture, shown.layer, flipped)));
  out.put("</g>\n");
}

// Outline width of an image: the board's line, or less for a small image.
double image_line(const Picture& picture, const ImageOutline& outline, const PatternDef& pattern) {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool started = false;
  auto take = [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (!started) min_x = max_x = x, min_y = max_y = y, started = true;
    min_x = std::min(min_x, x), max_x = std::max(max_x, x);
    min_y = std::min(min_y, y), max_y = std::max(max_y, y);
  };
  if (outline.polygon != nullptr)
    for (const Point* point = outline.polygon->first_point; point != nullptr; point = point->next)
      take(point->x, point->y);
  else if (outline.box.has_area())
    take(outline.box.min_x, outline.box.min_y), take(outline.box.max_x, outline.box.max_y);
  for (const PatternPad* pad = pattern.pads; pad != nullptr; pad = pad->next)
    take(double(pad->position.x) - double(pattern.ref_point.x),
         double(pad->position.y) - double(pattern.ref_point.y));
  const double extent = std::max(max_x - min_x, max_y - min_y);
  if (!(extent > 0.0)) return picture.line;
  return std::min(picture.line, extent * image_line_fraction);
}

void write_image_outline(Picture& picture, const ImageOutline& outline, double width) {
  TextOut& out = picture.out();
  if (outline.polygon != nullptr) {
    if (outline.polygon->first_point == nullptr) return;
    out.put("<path class=\"ol\"");
    put_attribute(picture, "stroke-width", width);
    out.put(" d=\"");
    put_path_data(picture, *outline.polygon);
    out.put("\"/>\n");
    return;
  }
  if (!outline.box.has_area()) return;
  const Box& box = outline.box;
  out.put("<polygon class=\"ol\"");
  put_attribute(picture, "stroke-width", width);
  out.put(" points=\"");
  put_box_corners(picture, box);
  out.put("\"/>\n");
}

// A pin: its padstack at the pin's offset from the reference point, turned
// by its rotation (negated for a flipped pad, which uses the flipped form).
void write_pin(Picture& picture, const PatternPad& pad, const Point& ref_point) {
  auto found = picture.padstack_index.find(pad.style);
  if (found == picture.padstack_index.end()) return;
  TextOut& out = picture.out();
  out.put("<use xlink:href=\"#");
  put_index_id(out, pad.flipped != 0 ? 'f' : 's', found->second);
  out.put("\" transform=\"translate(");
  put_design_number(picture, pad.position.x - ref_point.x);
  out.put_char(' ');
  put_design_number(picture, pad.position.y - ref_point.y);
  out.put_char(')');
  if (const std::optional<float> rotation = pin_rotation(pad)) {
    out.put(" rotate(");
    put_design_number(picture, *rotation);
    out.put_char(')');
  }
  out.put("\"/>\n");
}

void write_image_def(Picture& picture, const Image& image, size_t index) {
  TextOut& out = picture.out();
  out.put("<g id=\"");
  put_index_id(out, 'i', index);
  out.put("\">\n");
  if (const PatternDef* pattern = image.pattern) {
    const ImageOutline outline = image_outline(picture.design, *pattern);
    const double width = image_line(picture, outline, *pattern);
    write_image_outline(picture, outline, width);
    for (const Shape* keepout = pattern->keepouts; keepout != nullptr; keepout = keepout->next)
      if (keepout_is_written(picture.design, *keepout))
        put_figure(picture, *keepout, 0.0f, 0.0f, false,
                   FigureStyle{Role::keepout, keepout_colour, width / 2.0});
    for (const PatternPad* pad = pattern->pads; pad != nullptr; pad = pad->next)
      if (pad->style != nullptr) write_pin(picture, *pad, pattern->ref_point);
  }
  out.put("</g>\n");
}

void write_defs(Picture& picture) {
  picture.out().put("<defs>\n");
  write_hatch(picture);
  for (size_t index = 0; index < picture.padstacks.size(); ++index) {
    const PadstackDef& def = picture.padstacks[index];
    if (def.plain) write_padstack_def(picture, *def.style, index, false);
    if (def.flipped) write_padstack_def(picture, *def.style, index, true);
  }
  for (const Image* image = picture.design.images; image != nullptr; image = image->next)
    write_image_def(picture, *image, picture.image_index[image]);
  picture.out().put("</defs>\n");
}

// The widened rectangle, faint and dashed, and the chained outline path.
void write_boundary(Picture& picture) {
  TextOut& out = picture.out();
  const Box& box = picture.board;
  out.put("<polygon class=\"ln\"");
  put_text_attribute(out, "color", rectangle_colour);
  put_attribute(picture, "stroke-width", picture.line);
  out.put(" stroke-dasharray=\"");
  put_layout_number(out, picture.line * 8.0);
  out.put_char(' ');
  put_layout_number(out, picture.line * 4.0);
  out.put("\" points=\"");
  put_box_corners(picture, box);
  out.put("\"/>\n");
  const Shape* boundary = picture.design.boundary_shape;
  if (boundary == nullptr || boundary->first_point == nullptr) return;
  out.put("<path class=\"ln\"");
  put_text_attribute(out, "color", boundary_colour);
  put_attribute(picture, "stroke-width", picture.line * 2.0);
  out.put(" d=\"");
  put_path_data(picture, *boundary);
  out.put("\"/>\n");
}

void open_colour_group(Picture& picture, std::string_view colour) {
  picture.out().put("<g");
  put_text_attribute(picture.out(), "color", colour);
  picture.out().put(">\n");
}

// Planes of every plane layer, the lower layers first: its plane shapes
// with a net and, when it has one and a net of its own, the whole outline.
void write_planes(Picture& picture) {
  const PlanesByLayer planes = planes_with_net(picture.design);
  const Shape* boundary = picture.design.boundary_shape;
  const FigureStyle style{Role::plane, {}, 0.0};
  for (auto layer = picture.copper.rbegin(); layer != picture.copper.rend(); ++layer) {
    if ((*layer)->layer_type != type_plane) continue;
    const std::span<Shape* const> layer_planes = planes_of(planes, (*layer)->layer_number);
    if (layer_planes.empty()) continue;
    open_colour_group(picture, colour_of_layer(picture, *layer));
    for (const Shape* shape : layer_planes) put_figure(picture, *shape, 0.0f, 0.0f, false, style);
    if (outline_is_plane(**layer, layer_planes) && boundary != nullptr)
      put_polygon(picture, *boundary, false, style);
    picture.out().put("</g>\n");
  }
}

void write_keepouts(Picture& picture) {
  for (const Shape* shape = picture.design.keepout_shapes; shape != nullptr; shape = shape->next) {
    std::string_view colour = keepout_colour;
    if (shape->layer != all_signal_layers) {
      const Layer* layer = find_layer_by_number(picture.design, shape->layer);
      if (layer == nullptr || !is_copper_layer(*layer)) continue;
      colour = colour_of_layer(picture, layer);
    }
    put_figure(picture, *shape, 0.0f, 0.0f, false,
               FigureStyle{Role::keepout, colour, picture.line / 2.0});
  }
}

// The width a line is drawn with: its own, or -1 for a hairline.
double drawn_line_width(const Picture& picture, float width) {
  const double magnitude = std::fabs(static_cast<double>(width));
  return std::isfinite(width) && magnitude >= picture.hairline ? magnitude : -1.0;
}

// Points of the subpaths of one path element at most (renderers limit the
// length of an attribute as well).
constexpr size_t points_per_stroke_element = 10000;

// Lines and quarter arcs of one layer and one drawn width, as the subpaths
// of few path elements: the same picture with far fewer elements, which
// renderers limit for a whole file.
void put_strokes(Picture& picture, const std::vector<const Shape*>& shapes) {
  TextOut& out = picture.out();
  size_t points = 0;
  bool open = false;
  for (const Shape* shape : shapes) {
    if (open && points >= points_per_stroke_element) {
      out.put("\"/>\n");
      open = false;
      points = 0;
    }
    if (open) {
      out.put_char(' ');
    } else {
      out.put("<path class=\"ln\"");
      put_line_width(picture, shape->width);
      out.put(" d=\"");
      open = true;
    }
    if (shape->kind == shape_qarc && qarc_has_centre(*shape))
      put_qarc_data(picture, *shape);
    else
      put_path_data(picture, *shape);
    points += point_count(*shape);
  }
  if (open) out.put("\"/>\n");
}

// Wires of the signal layers, the lower layers first. Polygons are drawn one
// by one.
void write_wires(Picture& picture) {
  const FigureStyle style{Role::copper, {}, 0.0};
  for (auto layer = picture.copper.rbegin(); layer != picture.copper.rend(); ++layer) {
    auto found = picture.wires.find(*layer);
    if (found == picture.wires.end()) continue;
    open_colour_group(picture, colour_of_layer(picture, *layer));
    std::vector<std::vector<const Shape*>> strokes;  // by drawn width
    std::unordered_map<double, size_t> stroke_index;
    for (const Shape* shape : found->second) {
      if (shape->kind != shape_path && shape->kind != shape_qarc) {
        put_figure(picture, *shape, 0.0f, 0.0f, false, style);
        continue;
      }
      if (shape->first_point == nullptr) continue;
      auto [entry, added] = stroke_index.try_emplace(drawn_line_width(picture, shape->width),
                                                     strokes.size());
      if (added) strokes.emplace_back();
      strokes[entry->second].push_back(shape);
    }
    for (const std::vector<const Shape*>& same_width : strokes) put_strokes(picture, same_width);
    picture.out().put("</g>\n");
  }
}

// A component: its image moved to its place, turned by its rotation and, on
// the back, mirrored in x before that.
void write_component(Picture& picture, const CompInst& instance, size_t image) {
  TextOut& out = picture.out();
  const bool back = instance.flipped != 0;
  out.put("<use xlink:href=\"#");
  put_index_id(out, 'i', image);
  out.put(back ? "\" class=\"back\"" : "\" class=\"front\"");
  out.put(" transform=\"translate(");
  put_design_number(picture, instance.location.x);
  out.put_char(' ');
  put_design_number(picture, instance.location.y);
  out.put_char(')');
  const int16_t rotation = place_rotation(instance);
  if (rotation != 0) {
    out.put(" rotate(");
    out.put_int(rotation);
    out.put_char(')');
  }
  if (back) out.put(" scale(-1 1)");
  out.put("\"><title>");
  out.put(printed_name(picture, instance.name));
  out.put("</title></use>\n");
}

// Back components first, so that the front ones lie on top.
void write_components(Picture& picture) {
  for (int back = 1; back >= 0; --back)
    for (const CompInst* instance = picture.design.comp_insts; instance != nullptr;
         instance = instance->next) {
      if (instance->image == nullptr || instance->placed == 0) continue;
      if ((instance->flipped != 0) != (back == 1)) continue;
      auto found = picture.image_index.find(instance->image);
      if (found != picture.image_index.end()) write_component(picture, *instance, found->second);
    }
}

void write_vias(Picture& picture) {
  TextOut& out = picture.out();
  for (const BoardPad* pad = picture.design.board_pads; pad != nullptr; pad = pad->next) {
    if (pad->style == nullptr) continue;
    const Point origin;
    const Point& position = pad->position != nullptr ? *pad->position : origin;
    out.put("<use xlink:href=\"#");
    put_index_id(out, 's', picture.padstack_index[pad->style]);
    out.put(pad->kind == board_pad ? "\" class=\"fp\"" : "\" class=\"via\"");
    out.put(" transform=\"translate(");
    put_point(picture, position, false);
    out.put(")\"/>\n");
  }
}

void write_board(Picture& picture) {
  picture.out().put("<rect fill=\"#ffffff\"");
  put_attribute(picture, "x", picture.view_x);
  put_attribute(picture, "y", picture.view_y);
  put_attribute(picture, "width", picture.view_w);
  put_attribute(picture, "height", picture.view_h);
  picture.out().put("/>\n");
  picture.out().put(
      "<g transform=\"scale(1 -1)\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n");
  write_planes(picture);
  write_boundary(picture);
  write_keepouts(picture);
  write_wires(picture);
  write_components(picture);
  write_vias(picture);
  picture.out().put("</g>\n");
}

// A text whose baseline starts at (x, y) of the view, as high as the
// picture's text height.
void write_text(Picture& picture, double x, double y, std::string_view escaped) {
  TextOut& out = picture.out();
  const double scale = picture.text / text_layout_size;
  out.put("<text transform=\"scale(");
  put_layout_number(out, scale);
  out.put(")\"");
  put_attribute(picture, "x", x / scale);
  put_attribute(picture, "y", y / scale);
  put_attribute(picture, "font-size", text_layout_size);
  out.put_char('>');
  out.put(escaped);
  out.put("</text>\n");
}

void write_swatch(Picture& picture, const LegendRow& row, double x, double y) {
  TextOut& out = picture.out();
  const double side = picture.text;
  if (row.swatch == LegendSwatch::line) {
    out.put("<path class=\"ln\"");
    put_text_attribute(out, "color", row.colour);
    put_attribute(picture, "stroke-width", side / 5.0);
    out.put(" d=\"M ");
    put_layout_number(out, x);
    out.put_char(' ');
    put_layout_number(out, y - side / 2.0);
    out.put(" h ");
    put_layout_number(out, side);
    out.put("\"/>\n");
    return;
  }
  constexpr std::string_view classes[] = {"ar", "pl", "ko"};
  out.put("<rect");
  put_text_attribute(out, "class", classes[static_cast<int>(row.swatch)]);
  put_text_attribute(out, "color", row.colour);
  if (row.swatch == LegendSwatch::hatched) put_attribute(picture, "stroke-width", side / 20.0);
  put_attribute(picture, "x", x);
  put_attribute(picture, "y", y - side);
  put_attribute(picture, "width", side);
  put_attribute(picture, "height", side);
  out.put("/>\n");
}

void write_title_and_legend(Picture& picture) {
  write_text(picture, picture.frame_x0, picture.view_y + picture.margin + picture.text,
             picture.title);
  const double x = picture.frame_x1 + picture.margin;
  double y = -picture.frame_y1 + picture.row;
  for (const LegendRow& row : picture.legend) {
    write_swatch(picture, row, x, y);
    write_text(picture, x + picture.text * 1.6, y, row.label);
    y += picture.row;
  }
}

void draw(Picture& picture, const Options& options) {
  collect_layers(picture);
  collect_contents(picture);
  build_title(picture, options);
  build_legend(picture);
  lay_out(picture);
  write_header(picture);
  write_defs(picture);
  write_board(picture);
  write_title_and_legend(picture);
  picture.out().put("</svg>\n");
}

void report_unwritable(Report& report, const std::string& name) {
  report_text(report, "# ERROR: cannot write picture " + name + ".\n");
}

}  // namespace

int16_t write_picture(const Options& options, DesignState& design, Report& report) {
  const std::string name = options.svg_name.value_or("");
  Picture picture(design);
  picture.stream.profile = options.profile;
  picture.stream.decimals = resolution_decimals(design);
  // The picture keeps line feeds alone on every system.
  ReplacingOutput output;
  if (!open_replacing_output(picture.out(), output, name, false)) {
    report_unwritable(report, name);
    return 1;
  }
  report_text(report, "# Writing picture " + name + ".\n");
  draw(picture, options);
  if (!commit_replacing_output(picture.out(), output)) {
    report_unwritable(report, name);
    return 1;
  }
  return 0;
}
