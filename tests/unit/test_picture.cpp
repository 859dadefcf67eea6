// Tests of the board picture: a design built from records is written as a
// design file first, then drawn; the SVG must carry the design file's numbers
// (boundary, places, pins, pad shapes, wires, vias), escape every name, render
// in a real SVG renderer at its declared size, and report write failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "design/design.h"
#include "base/options.h"
#include "base/report.h"
#include "writer/frame.h"
#include "picture/picture.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t board_layer = 9;

// A board of layers Top (1), GND (plane, 2), Bottom (3), a silkscreen (6)
// and the board layer, with an outline from (0, 0) to (1000, 500).
class PictureTest : public testing::Test {
 protected:
  PictureTest() {
    design.file_units = "mil";
    top = layer("Top", 1, type_signal);
    gnd_layer = layer("GND", 2, type_plane);
    bottom = layer("Bottom", 3, type_signal);
    silk = layer("Silk", 6, type_other);
    layer("signal", board_layer, type_board);
    gnd = new_net(design, "GND");
    gnd_layer->plane_net = gnd;
    const XY corners[] = {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}};
    for (int side = 0; side < 4; ++side)
      push_shape(design.outline_shapes,
                 shape(shape_path, board_layer, 0, {corners[side], corners[(side + 1) % 4]}));
    options.input_name = "board.pcb";
    options.output_name = test_temp_path("board.dsn");
    options.svg_name = test_temp_path("board.svg");
  }

  ~PictureTest() override {
    std::remove(options.output_name->c_str());
    std::remove(options.svg_name->c_str());
  }

  Layer* layer(const std::string& name, int16_t number, int16_t type) {
    return add_layer_without_rules(design, name, number, type);
  }

  Shape* shape(int16_t kind, int16_t layer_code, float width, const std::vector<XY>& points,
               float height = 0) {
    return make_shape(design, kind, layer_code, width, height, points);
  }

  PadStyle* style(const std::string& name, uint16_t flags, std::vector<Shape*> shapes) {
    PadStyle* made = new_pad_style(design, name, flags | padstack_wanted);
    for (Shape* figure : shapes) push_shape(made->shapes, figure);
    return made;
  }

  PatternPad* pad(PatternDef& pattern, int16_t number, PadStyle* pad_style, XY at,
                  float rotation = 0, bool flipped = false) {
    PatternPad* made = add_pattern_pad(design, pattern, number, pad_style, at, rotation, flipped);
    if (flipped) pad_style->flags |= flipped_padstack_wanted;
    return made;
  }

  CompInst* place(const std::string& name, Image* image, XY at, float rotation, bool back) {
    CompInst* made = new_comp_inst(design, name);
    made->comp_def = image->comp_def;
    made->image = image;
    made->placed = 1;
    made->location = Point{at.x, at.y, nullptr};
    made->rotation = rotation;
    made->flipped = back ? 1 : 0;
    return made;
  }

  BoardPad* add_board_pad(int16_t kind, PadStyle* pad_style, XY at, Net* net = nullptr) {
    return ::add_board_pad(design, kind, pad_style, at, net);
  }

  // Writes the design file and then the picture; gives the picture's text.
  std::string draw() {
    EXPECT_EQ(write_design_file(options, design, captured.report), 0) << captured.console_text();
    design_file = read_file(*options.output_name);
    EXPECT_EQ(write_picture(options, design, captured.report), 0) << captured.console_text();
    return read_file(*options.svg_name);
  }

  DesignState design;
  Options options;
  CapturedReport captured;
  std::string design_file;
  Layer* top;
  Layer* gnd_layer;
  Layer* bottom;
  Layer* silk;
  Net* gnd;
};

bool has_tool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The width and height of a PNG file, from its header.
bool png_size(const std::string& path, uint32_t& width, uint32_t& height) {
  const std::string data = read_file(path);
  if (data.size() < 24 || data.compare(1, 3, "PNG") != 0) return false;
  auto big_endian = [&](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
    return value;
  };
  width = big_endian(16);
  height = big_endian(20);
  return true;
}

// The integer value of attribute `name` on the root element.
long root_attribute(const std::string& svg, const std::string& name) {
  const size_t root = svg.find("<svg ");
  const size_t at = svg.find(" " + name + "=\"", root);
  if (root == std::string::npos || at == std::string::npos) return -1;
  return std::strtol(svg.c_str() + at + name.size() + 3, nullptr, 10);
}

TEST_F(PictureTest, BoundaryPlacesAndPinsCarryTheDesignFileNumbers) {
  PadStyle* square = style("SQ", pad_style, {shape(shape_rect, 1, 20, {}, 20)});
  PatternDef* pattern = new_pattern_def(design, "DIP");
  pattern->ref_point = Point{10, 10, nullptr};
  pad(*pattern, 1, square, {15, 10});
  pad(*pattern, 2, square, {10, 40}, 90, true);
  push_shape(pattern->graphics, shape(shape_path, 6, 5, {{0, 0}, {100, 50}}));
  CompDef* comp_def = new_comp_def(design, "CD");
  Image* image = new_image(design, "DIP", comp_def, pattern);
  place("U1", image, {300, 200}, 90, false);
  place("U2", image, {600, 300}, 90, true);
  const std::string svg = draw();

  // The design file says it; the picture draws it.
  const std::string expected_in_design_file[] = {
      "(rect pcb -50 -50 1050 550)",  "(place U1 300 200 front 90",
      "(place U2 600 300 back -90",   "(pin flipped__SQ MiscPinDes1 0 30 (rotate -90))",
      "(pin SQ MiscPinDes2 5 0 )",    "(outline (rect Top 0 0 100 50))"};
  for (const std::string& text : expected_in_design_file)
    EXPECT_NE(design_file.find(text), std::string::npos) << text << "\n" << design_file;
  const std::string expected_in_picture[] = {
      "points=\"-50 -50 1050 -50 1050 550 -50 550\"",
      "d=\"M 0 500 L 0 0 0 0 1000 0 1000 0 1000 500 1000 500 0 500\"",
      "<use xlink:href=\"#i0\" class=\"front\" transform=\"translate(300 200) rotate(90)\">"
      "<title>U1</title></use>",
      "<use xlink:href=\"#i0\" class=\"back\" transform=\"translate(600 300) rotate(-90) "
      "scale(-1 1)\"><title>U2</title></use>",
      "<use xlink:href=\"#f0\" transform=\"translate(0 30) rotate(-90)\"/>",
      "<use xlink:href=\"#s0\" transform=\"translate(5 0)\"/>",
      "<polygon class=\"ol\" stroke-width=\"1.1\" points=\"0 0 100 0 100 50 0 50\"/>",
      "<title>board.pcb: 2 components, 1 net, 0 wires, 0 vias</title>"};
  for (const std::string& text : expected_in_picture)
    EXPECT_NE(svg.find(text), std::string::npos) << text << "\n" << svg;
  // The view holds the boundary rectangle with the y axis turned up.
  EXPECT_NE(svg.find("viewBox=\"-83 -643.5 "), std::string::npos) << svg;
  EXPECT_NE(svg.find("<g transform=\"scale(1 -1)\""), std::string::npos);
}

TEST_F(PictureTest, PadShapesAreDrawnAsThePadstacksWriteThem) {
  const struct {
    Shape* figure;
    XY drill_offset;
    std::string plain;    // the padstack
    std::string flipped;  // its flipped form
  } cases[] = {
      // A style with a Top shape alone: its flipped form stands on Bottom, the
      // side away from the component, and is painted with that side's colour
      // (class "ot", an oval as a rounded rectangle).
      {shape(shape_oval, 1, 60, {}, 30), {0, 0}, "stroke-width=\"30\" d=\"M -15 0 L 15 0\"",
       "<rect class=\"ot\" x=\"-30\" y=\"-15\" width=\"60\" height=\"30\" rx=\"15\" ry=\"15\"/>"},
      {shape(shape_oval, 1, 30, {}, 60), {0, 0}, "stroke-width=\"30\" d=\"M 0 -15 L 0 15\"", ""},
      {shape(shape_oval, 1, 30, {}, 30.00005f), {0, 0}, "cx=\"0\" cy=\"0\" r=\"15\"", ""},
      {shape(shape_rect, 1, 20, {}, 10), {1, 2}, "points=\"-9 -3 11 -3 11 7 -9 7\"", ""},
      {shape(shape_circle, 1, 40, {}), {5, 0}, "cx=\"5\" cy=\"0\" r=\"20\"", ""},
      {shape(shape_polygon, 1, 0, {{3, 4}, {9, 4}, {3, 8}}), {7, 7},
       "class=\"ar\" points=\"3 4 9 4 3 8\"", "class=\"ot\" points=\"-3 4 -9 4 -3 8\""},
      // All signal layers: the pin layer gets a copy of it.
      {shape(shape_circle, all_signal_layers, 12, {}), {0, 0}, "r=\"6\"", "r=\"6\""},
      // Only on Bottom: the other side; only on the plane layer: its colour.
      {shape(shape_rect, 3, 4, {}, 4), {0, 0}, "<polygon class=\"ot\" points=\"-2 -2", ""},
      {shape(shape_circle, 2, 30, {}), {0, 0}, "<circle class=\"ar\" color=\"#e6a800\" cx", ""},
  };
  PatternDef* pattern = new_pattern_def(design, "P");
  int16_t number = 1;
  for (const auto& row : cases) {
    PadStyle* made = style("S" + std::to_string(number), pad_style, {row.figure});
    made->drill_offset = Point{row.drill_offset.x, row.drill_offset.y, nullptr};
    pad(*pattern, number++, made, {0, 0}, 0, !row.flipped.empty());
  }
  // Top and Bottom shapes: the flipped form shows the Bottom one on Top.
  PadStyle* two_sided = style("TB", pad_style,
                              {shape(shape_rect, 3, 8, {}, 8), shape(shape_circle, 1, 50, {})});
  pad(*pattern, number, two_sided, {0, 0}, 0, true);
  place("U1", new_image(design, "P", new_comp_def(design, "C"), pattern), {500, 250}, 0, false);
  const std::string svg = draw();

  // Padstacks are numbered in the order of the style list: newest first.
  auto def = [&](char kind, size_t index) {
    const std::string head = std::string("<g id=\"") + kind + std::to_string(index) + "\">";
    const size_t start = svg.find(head);
    return start == std::string::npos ? std::string()
                                      : svg.substr(start, svg.find("</g>", start) - start);
  };
  for (size_t row = 0; row < std::size(cases); ++row) {
    const size_t index = std::size(cases) - row;  // TB is index 0
    EXPECT_NE(def('s', index).find(cases[row].plain), std::string::npos)
        << row << ": " << def('s', index);
    if (!cases[row].flipped.empty()) {
      EXPECT_NE(def('f', index).find(cases[row].flipped), std::string::npos)
          << row << ": " << def('f', index);
    }
  }
  EXPECT_NE(svg.find(".front{color:#d62728;fill:#1f77b4;"), std::string::npos) << svg;
  EXPECT_NE(svg.find(".back{color:#1f77b4;fill:#d62728;"), std::string::npos) << svg;
  EXPECT_NE(def('s', 0).find("r=\"25\""), std::string::npos) << def('s', 0);
  EXPECT_NE(def('f', 0).find("points=\"-4 -4 4 -4 4 4 -4 4\""), std::string::npos)
      << def('f', 0);
}

TEST_F(PictureTest, WiresViasPlanesAndKeepoutsAsTheDesignFileHasThem) {
  push_shape(design.wiring_shapes, shape(shape_path, 1, 10, {{0, 0}, {100, 0}}));
  push_shape(design.wiring_shapes, shape(shape_qarc, 3, 0, {{100, 0}, {0, 100}, {0, 0}}));
  push_shape(design.wiring_shapes, shape(shape_path, 6, 10, {{7, 7}, {77, 77}}));  // silkscreen
  push_shape(design.wiring_shapes, shape(shape_polygon, 1, 2, {{1, 1}, {2, 1}, {2, 2}}));
  Shape* plane = shape(shape_plane, 2, 0, {{10, 10}, {90, 10}, {90, 90}});
  plane->net = gnd;
  push_shape(design.plane_shapes, plane);
  push_shape(design.keepout_shapes,
             shape(shape_polygon, all_signal_layers, 0, {{200, 200}, {300, 200}, {300, 300}}));
  push_shape(design.keepout_shapes, shape(shape_polygon, 6, 0, {{5, 5}, {6, 5}, {6, 6}}));
  PadStyle* via = style("V1", via_style | in_via_list, {shape(shape_circle, all_signal_layers, 24, {})});
  PadStyle* free_pad = style("P1", pad_style, {shape(shape_rect, 1, 10, {}, 10)});
  add_board_pad(board_via, via, {100, 200}, gnd);
  add_board_pad(board_pad, free_pad, {400, 100});
  const std::string svg = draw();

  const std::string expected[] = {
      "<g color=\"#d62728\">\n<polygon class=\"as\" stroke-width=\"2\" points=\"1 1 2 1 2 2\"/>",
      "<path class=\"ln\" stroke-width=\"10\" d=\"M 0 0 L 100 0\"/>",
      "d=\"M 100 0 A 100 100 0 0 1 0 100\"",
      "<polygon class=\"pl\" points=\"10 10 90 10 90 90\"/>",
      // The whole outline becomes a plane of the layer's net.
      "<polygon class=\"pl\" points=\"0 500 0 0 0 0 1000 0",
      "<polygon class=\"ko\" color=\"#b22222\" stroke-width=\"0.55\" "
      "points=\"200 200 300 200 300 300\"/>",
      "class=\"via\" transform=\"translate(100 200)\"/>",
      "class=\"fp\" transform=\"translate(400 100)\"/>",
      "<title>board.pcb: 0 components, 1 net, 3 wires, 2 vias (1 free pad)</title>"};
  for (const std::string& text : expected)
    EXPECT_NE(svg.find(text), std::string::npos) << text << "\n" << svg;
  EXPECT_EQ(svg.find("77 77"), std::string::npos);   // not a wire: silkscreen
  EXPECT_EQ(svg.find("points=\"5 5"), std::string::npos);  // keepout on silkscreen
  EXPECT_NE(design_file.find("(qarc Bottom 0\n      100 0 0 100 0 0)"), std::string::npos);
  EXPECT_NE(design_file.find("(via V1 100 200"), std::string::npos);
}

// Renderers limit the elements of a file: the lines and arcs of one layer
// drawn with one width are the subpaths of one element.
TEST_F(PictureTest, WiresOfOneLayerAndWidthShareOneElement) {
  push_shape(design.wiring_shapes, shape(shape_path, 1, 10, {{0, 0}, {100, 0}}));
  push_shape(design.wiring_shapes, shape(shape_path, 1, 4, {{0, 9}, {9, 9}}));
  push_shape(design.wiring_shapes, shape(shape_qarc, 1, -10, {{100, 0}, {0, 100}, {0, 0}}));
  push_shape(design.wiring_shapes, shape(shape_path, 3, 10, {{5, 5}}));
  push_shape(design.wiring_shapes, shape(shape_path, 1, 0, {{1, 2}, {3, 4}}));
  push_shape(design.wiring_shapes, shape(shape_path, 1, 0.001f, {{5, 6}, {7, 8}}));
  const std::string svg = draw();
  const std::string expected[] = {
      "<g color=\"#1f77b4\">\n<path class=\"ln\" stroke-width=\"10\" d=\"M 5 5 L 5 5\"/>\n</g>",
      "<g color=\"#d62728\">\n"
      "<path class=\"ln\" stroke-width=\"0.55\" d=\"M 5 6 L 7 8 M 1 2 L 3 4\"/>\n"
      "<path class=\"ln\" stroke-width=\"10\" d=\"M 100 0 A 100 100 0 0 1 0 100 M 0 0 L 100 0\"/>\n"
      "<path class=\"ln\" stroke-width=\"4\" d=\"M 0 9 L 9 9\"/>\n</g>"};
  for (const std::string& text : expected)
    EXPECT_NE(svg.find(text), std::string::npos) << text << "\n" << svg;
}

// Whether a layer has few widths (Top) or many (Bottom), its strokes come
// grouped by width, the widths in the order they first appear in the list,
// each group in list order.
TEST_F(PictureTest, StrokesAreGroupedByWidthInOrderOfFirstAppearance) {
  struct LayerCase {
    int16_t layer;
    int widths;
    std::string colour;
  };
  const LayerCase cases[] = {{1, 3, "#d62728"}, {3, 12, "#1f77b4"}};
  for (const LayerCase& c : cases)
    for (int round = 0; round < 2; ++round)
      for (int w = c.widths; w >= 1; --w)
        push_shape(design.wiring_shapes,
                   shape(shape_path, c.layer, float(w), {{float(round), float(w)}, {9, float(w)}}));
  const std::string svg = draw();
  for (const LayerCase& c : cases) {
    std::string expected = "<g color=\"" + c.colour + "\">\n";
    for (int w = 1; w <= c.widths; ++w) {
      const std::string y = std::to_string(w);
      expected += "<path class=\"ln\" stroke-width=\"" + y + "\" d=\"M 1 " + y + " L 9 " + y +
                  " M 0 " + y + " L 9 " + y + "\"/>\n";
    }
    expected += "</g>";
    EXPECT_NE(svg.find(expected), std::string::npos) << c.widths << "\n" << expected << "\n" << svg;
  }
}

// ... and an element holds some ten thousand points at most, since renderers
// limit the length of an attribute too.
TEST_F(PictureTest, ManyWiresOfOneWidthAreSplitIntoElementsOfBoundedLength) {
  for (int i = 0; i < 5001; ++i)  // 10002 points
    push_shape(design.wiring_shapes, shape(shape_path, 1, 3, {{0, float(i)}, {9, float(i)}}));
  const std::string svg = draw();
  size_t elements = 0;
  for (size_t at = svg.find("<path class=\"ln\" stroke-width=\"3\""); at != std::string::npos;
       at = svg.find("<path class=\"ln\" stroke-width=\"3\"", at + 1))
    ++elements;
  EXPECT_EQ(elements, 2u);
  // Newest first: the first element ends with the second wire read.
  EXPECT_NE(svg.find(" M 0 1 L 9 1\"/>\n<path class=\"ln\" stroke-width=\"3\" d=\"M 0 0 L 9 0\"/>"),
            std::string::npos);
}

TEST_F(PictureTest, NamesAreEscapedAndTheFileRendersAtItsSize) {
  layer("Inner 1", 4, type_signal);
  layer("L(1)", 5, type_plane);
  options.input_name = "my board.pcb";
  PadStyle* round = style("R&", pad_style, {shape(shape_circle, 1, 20, {})});
  PatternDef* pattern = new_pattern_def(design, "P<1>");
  pad(*pattern, 1, round, {0, 0});
  Image* image = new_image(design, "P<1>", new_comp_def(design, "C"), pattern);
  place("R\"&<'\xe9\x01", image, {500, 250}, 45.7f, false);
  const std::string svg = draw();

  const std::string expected[] = {
      "<title>my&#x2423;board.pcb: 1 component,",
      "<title>R&quot;&amp;&lt;&#x241e;&#xe9;&#x2401;</title>",
      ">Inner&#x2423;1 (signal)</text>",
      ">&apos;L(1)&apos; (plane)</text>",
      "rotate(45)"};
  for (const std::string& text : expected)
    EXPECT_NE(svg.find(text), std::string::npos) << text << "\n" << svg;
  for (unsigned char c : svg) EXPECT_LT(c, 0x80) << "the file stays ASCII";

  if (!has_tool("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  const std::string png = test_temp_path("board.png");
  const std::string command = "rsvg-convert -o '" + png + "' '" + *options.svg_name + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << svg;
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(png_size(png, width, height));
  EXPECT_EQ(long(width), root_attribute(svg, "width"));
  EXPECT_EQ(long(height), root_attribute(svg, "height"));
  EXPECT_EQ(std::max(width, height), 1200u);
  std::remove(png.c_str());
}

TEST_F(PictureTest, BasicFormNamesAreDecodedFromUtf8) {
  options.profile = OutputProfile::basic;
  PadStyle* round = style("R", pad_style, {shape(shape_circle, 1, 20, {})});
  PatternDef* pattern = new_pattern_def(design, "P");
  pad(*pattern, 1, round, {0, 0});
  place("R\xe9 1", new_image(design, "P", new_comp_def(design, "C"), pattern), {1, 2}, 0, false);
  const std::string svg = draw();
  EXPECT_NE(svg.find("<title>&quot;R&#xe9; 1&quot;</title>"), std::string::npos) << svg;
}

// A board two inches wide: its texts would be 0.055 high. Renderers garble
// glyphs laid out at such a size, so every text is laid out at 20 and scaled.
TEST_F(PictureTest, TextsOfASmallBoardAreLaidOutAtAReadableSize) {
  design.file_units = "in";
  design.outline_shapes = nullptr;
  push_shape(design.outline_shapes, shape(shape_path, board_layer, 0, {{0, 0}, {2, 0}, {2, 1}}));
  const std::string svg = draw();
  size_t texts = 0;
  for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
    const std::string element = svg.substr(at, svg.find('>', at) - at);
    ++texts;
    EXPECT_NE(element.find(" font-size=\"20\""), std::string::npos) << element;
    const size_t scale = element.find("transform=\"scale(");
    ASSERT_NE(scale, std::string::npos) << element;
    EXPECT_NEAR(std::strtod(element.c_str() + scale + 17, nullptr) * 20, 0.055, 1e-7) << element;
  }
  EXPECT_GT(texts, 5u);  // the title and the legend rows
}

TEST_F(PictureTest, ABoardOfNoExtentStillHasAView) {
  design.outline_shapes = nullptr;
  push_shape(design.outline_shapes, shape(shape_path, board_layer, 0, {{5, 5}, {5, 5}}));
  const std::string svg = draw();
  EXPECT_GT(root_attribute(svg, "width"), 0);
  EXPECT_GT(root_attribute(svg, "height"), 0);
  EXPECT_EQ(svg.find("viewBox=\"0 0 0 0\""), std::string::npos);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

TEST_F(PictureTest, AFileThatCannotBeCreatedOrWrittenFails) {
  ASSERT_EQ(write_design_file(options, design, captured.report), 0);
  const struct {
    std::string name;
    std::string report;
  } cases[] = {
      {(fs::path(testing::TempDir()) / "no such folder" / "board.svg").string(),
       "# ERROR: cannot write picture " +
           (fs::path(testing::TempDir()) / "no such folder" / "board.svg").string() + ".\n"},
      {"/dev/full", "# Writing picture /dev/full.\n# ERROR: cannot write picture /dev/full.\n"},
  };
  for (const auto& row : cases) {
    if (row.name == "/dev/full" && !fs::exists(row.name)) continue;
    const std::string before = captured.console_text();
    options.svg_name = row.name;
    EXPECT_EQ(write_picture(options, design, captured.report), 1) << row.name;
    EXPECT_EQ(captured.console_text().substr(before.size()), row.report);
  }
  options.svg_name = test_temp_path("board.svg");
}

}  // namespace

// The wires, components and vias are formed in chunks, on a second thread
// where one can be had: whatever the chunk size and the number of threads,
// the picture has the same bytes. Top draws two interleaved widths in place
// (one of them filling more than one path element), Bottom draws more widths
// than are drawn in place and has a polygon among its wires.
TEST_F(PictureTest, ChunksOfRecordsGiveTheSameBytesOnOneThreadOrTwo) {
  for (int i = 0; i < 7800; ++i)  // 10400 points of width 6
    push_shape(design.wiring_shapes,
               shape(shape_path, 1, i % 3 == 0 ? 4.0f : 6.0f, {{0, float(i)}, {9, float(i)}}));
  for (int i = 0; i < 300; ++i) {
    push_shape(design.wiring_shapes,
               shape(shape_path, 3, float(7 + i % 11), {{float(i), 0}, {float(i), 7}}));
    if (i == 150) push_shape(design.wiring_shapes, shape(shape_polygon, 3, 0, {{1, 1}, {2, 1}, {2, 2}}));
  }
  push_shape(design.wiring_shapes, shape(shape_qarc, 1, 5, {{100, 0}, {0, 100}, {0, 0}}));
  PadStyle* square = style("SQ", pad_style, {shape(shape_rect, 1, 20, {}, 20)});
  PatternDef* pattern = new_pattern_def(design, "DIP");
  pad(*pattern, 1, square, {15, 10});
  Image* image = new_image(design, "DIP", new_comp_def(design, "CD"), pattern);
  PadStyle* via = style("V1", via_style | in_via_list, {shape(shape_circle, all_signal_layers, 24, {})});
  for (int i = 0; i < 40; ++i) {
    place("U" + std::to_string(i), image, {float(10 * i), 20}, 0, i % 3 == 1);
    add_board_pad(i % 4 == 0 ? board_pad : board_via, i % 4 == 0 ? square : via,
                  {float(i), float(2 * i)}, gnd);
  }
  ASSERT_EQ(write_design_file(options, design, captured.report), 0) << captured.console_text();
  auto picture_of = [&](bool one_thread, size_t records_per_chunk) {
    options.one_thread = one_thread;
    EXPECT_EQ(write_picture_in_chunks(options, design, captured.report, records_per_chunk), 0);
    return read_file(*options.svg_name);
  };
  const std::string whole = picture_of(true, 1000000);
  size_t elements_of_width_6 = 0;
  for (size_t at = whole.find("stroke-width=\"6\" d="); at != std::string::npos;
       at = whole.find("stroke-width=\"6\" d=", at + 1))
    ++elements_of_width_6;
  EXPECT_EQ(elements_of_width_6, 2u);
  EXPECT_NE(whole.find("<g color=\"#1f77b4\">\n<polygon class=\"ar\" points=\"1 1 2 1 2 2\"/>"),
            std::string::npos);
  EXPECT_NE(whole.find("class=\"back\" transform=\"translate(10 20) scale(-1 1)\"><title>U1<"),
            std::string::npos);
  for (bool one_thread : {true, false})
    for (size_t per_chunk : {1, 3, 7, 4096})
      EXPECT_TRUE(picture_of(one_thread, per_chunk) == whole)
          << "one thread: " << one_thread << ", records per chunk: " << per_chunk;
}
