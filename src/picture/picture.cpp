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
// as character references, so the file itself stays ASCII. This unit writes
// the document; picture_geometry gathers what it shows from the design, and
// svg_figures draws single shapes, board_records the long runs of records.
#include "picture/picture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/output_file.h"
#include "picture/board_records.h"
#include "picture/picture_geometry.h"
#include "picture/svg_figures.h"
#include "picture/svg_text.h"
#include "writer/frame.h"
#include "writer/images.h"
#include "writer/placement.h"
#include "writer/structure.h"

namespace {

// The step of the keepout hatch, a fraction of the board's larger extent.
constexpr double hatch_fraction = 0.006;
// An image outline is no wider than this part of the image's own extent.
constexpr double image_line_fraction = 0.04;
// The font size texts are laid out at before they are scaled to the board:
// renderers hint and space glyphs at the size given, and garble a text whose
// size is a small fraction of a unit (a board in inches or millimetres).
constexpr double text_layout_size = 20.0;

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

void write_board(Picture& picture, size_t records_per_chunk) {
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
  write_board_records(picture, records_per_chunk);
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

void draw(Picture& picture, const Options& options, size_t records_per_chunk) {
  collect_layers(picture);
  collect_contents(picture);
  build_title(picture, options);
  build_legend(picture);
  lay_out(picture);
  write_header(picture);
  write_defs(picture);
  write_board(picture, records_per_chunk);
  write_title_and_legend(picture);
  picture.out().put("</svg>\n");
}

void report_unwritable(Report& report, const std::string& name) {
  report_text(report, "# ERROR: cannot write picture " + name + ".\n");
}

}  // namespace

int16_t write_picture_in_chunks(const Options& options, DesignState& design, Report& report,
                                size_t records_per_chunk) {
  const std::string name = options.svg_name.value_or("");
  Picture picture(design);
  picture.stream.profile = options.profile;
  picture.stream.decimals = resolution_decimals(design);
  picture.stream.one_thread = options.one_thread;
  // The picture keeps line feeds alone on every system.
  ReplacingOutput output;
  if (!open_replacing_output(picture.out(), output, name, false)) {
    report_unwritable(report, name);
    return 1;
  }
  report_text(report, "# Writing picture " + name + ".\n");
  draw(picture, options, records_per_chunk);
  if (!commit_replacing_output(picture.out(), output)) {
    report_unwritable(report, name);
    return 1;
  }
  return 0;
}

int16_t write_picture(const Options& options, DesignState& design, Report& report) {
  return write_picture_in_chunks(options, design, report, picture_records_per_chunk);
}
