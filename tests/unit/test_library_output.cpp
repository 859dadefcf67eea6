// Tests of the library section: image outlines, pins and keepouts, padstacks
// with their per-layer shapes, and the mirrored padstacks of flipped pads.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "writer/frame.h"
#include "writer/images.h"
#include "writer/library.h"
#include "writer/padstacks.h"
#include "test_support.h"

namespace {

// What one writer call gave: the design file text and the report text.
struct Written {
  std::string out;
  std::string report;
};

using Writer = int16_t (*)(DesignState&, DesignStream&, Report&);

// Runs one writer over the design into temporary files and gives their text.
Written run_writer(DesignState& design, Writer writer) {
  // The lambda holds the design by reference and passes it on beside the stream and report that
  // write_to_files opens, so a writer needs no wrapper of its own.
  WrittenFiles files = write_to_files(
      [&](DesignStream& stream, Report& report) { return writer(design, stream, report); });
  // A nonzero status fails the test but does not stop it, so the text written up to then is still
  // returned and shows up in the caller's comparison.
  EXPECT_EQ(files.status, 0);
  return {std::move(files.output), std::move(files.messages)};
}

// Holds a fresh design for each test, with four copper layers numbered 1 to 4 from top to bottom
// and a silkscreen layer 5. The bare layer numbers in the tests refer to these. Records made later
// are written earlier, so the expected texts list images, pins, keepouts and padstacks in the
// reverse order of the calls.
class LibraryOutput : public testing::Test {
 protected:
  LibraryOutput() {
    add_copper_layer("Top", 1, type_signal);
    add_copper_layer("Inner", 2, type_signal);
    // The one plane among the copper layers. It lets the tests tell shapes for all signal layers,
    // which skip it, from shapes for all plane layers, which land on it alone.
    add_copper_layer("Power", 3, type_plane);
    add_copper_layer("Bottom", 4, type_signal);
    add_copper_layer("TopSilk", 5, type_other);
  }

  Layer* add_copper_layer(const std::string& name, int16_t number, int16_t type) {
    return add_numbered_layer(design, name, number, type);
  }

  Shape* shape(int16_t kind, int16_t layer, float width, float height,
               const std::vector<XY>& points = {}) {
    return make_shape(design, kind, layer, width, height, points);
  }

  // Makes a style of the given flags and hands it the shapes in list order. A shape for one layer
  // may stand beside one for a whole group of layers.
  PadStyle* pad_style_with(const std::string& name, uint16_t flags,
                           const std::vector<Shape*>& shapes) {
    PadStyle* style = new_pad_style(design, name, flags);
    for (Shape* s : shapes) push_shape(style->shapes, s);
    return style;
  }

  // Adds a pad in the coordinates of the pattern, before its reference point is taken off. The
  // rotation is in degrees.
  PatternPad* pad(PatternDef& pattern, int16_t number, PadStyle* style, XY at,
                  float rotation = 0, bool flipped = false) {
    return add_pattern_pad(design, pattern, number, style, at, rotation, flipped);
  }

  Written run(Writer writer) { return run_writer(design, writer); }

  std::string images() { return run(write_images).out; }
  std::string padstacks() { return run(write_padstacks).out; }

  // An image of a new pattern for a component definition without a pin map.
  PatternDef& pattern_with_image(const std::string& name) {
    // The pattern and the image share the name, so an expected image line can be read off the
    // argument. The component definition gets a suffix and its pin map stays empty, so pins are
    // numbered unless a test adds entries.
    PatternDef* pattern = new_pattern_def(design, name);
    CompDef* comp_def = new_comp_def(design, name + "_part");
    new_image(design, name, comp_def, pattern);
    return *pattern;
  }

  DesignState design;
};

TEST_F(LibraryOutput, SectionHoldsImagesThenPadstacks) {
  PadStyle* style = pad_style_with("P1", pad_style, {shape(shape_circle, 1, 40, 0)});
  PatternDef& pattern = pattern_with_image("DIP");
  pad(pattern, 1, style, {0, 0});
  // A padstack is written for styles that carry this flag; the style UNUSED in a later test lacks
  // it and gives no output.
  style->flags |= padstack_wanted;
  const Written written = run(write_library_section);
  EXPECT_EQ(written.report, "# Writing library section.\n");
  EXPECT_EQ(written.out,
            " (library \n"
            "  (image DIP\n"
            "   (pin P1 MiscPinDes1 0 0 )\n"
            "  )\n"
            "  (padstack P1\n"
            "   (shape\n"
            "    (circle Top 40))\n"
            "  )\n"
            " )\n");
}

TEST_F(LibraryOutput, EmptyLibrarySection) {
  EXPECT_EQ(run(write_library_section).out, " (library \n )\n");
}

// One pattern's graphics with the outline they must give: either a path along a polygon on the
// outline layer, or the rectangle around the graphics.
struct OutlineCase {
  const char* label;
  const char* outline_layer;  // null: the pattern names none
  // Graphics in reading order: kind, layer and points.
  struct Graphic {
    int16_t kind;
    int16_t layer;
    std::vector<XY> points;
  };
  std::vector<Graphic> graphics;
  // Stands between the image's opening line and its closing bracket, so an empty text means that
  // no outline is written.
  const char* expected;  // the outline lines of the image
};

TEST_F(LibraryOutput, ImageOutlines) {
  // A polygon on the named outline layer gives a path; otherwise the box is taken over the points
  // of the lines, arcs, polygons and planes. In the arc case x runs from -1 (plane) to 5 (arc) and
  // y from 2 (plane) to 20 (polygon), hence "-1 2 5 20", and the circle at -900 adds nothing. The
  // case "Missing" puts its polygon on layer 0, so that a name without a layer must not be taken
  // for layer 0. The outline is written on Top even when its graphics lie on the silkscreen.
  const OutlineCase cases[] = {
      {"polygon on the outline layer, name in another case",
       "topsilk",
       {{shape_polygon, 5, {{0, 0}, {10, 0}, {10, 5.5f}}},
        {shape_path, 1, {{-500, -500}, {500, 500}}}},
       "   (outline (path Top 10 0 0\n             10 0\n             10 5.5)\n   )\n"},
      {"the polygon read last wins",
       "TopSilk",
       {{shape_polygon, 5, {{1, 1}}}, {shape_polygon, 5, {{2, 2}}}},
       "   (outline (path Top 10 2 2)\n   )\n"},
      {"outline polygon without points", "TopSilk", {{shape_polygon, 5, {}}},
       "   (outline (path Top 10)\n   )\n"},
      {"box of lines on any layer",
       nullptr,
       {{shape_path, 5, {{0, 0}, {100, 50}}}, {shape_path, 1, {{20, -10}, {30, 10}}}},
       "   (outline (rect Top 0 -10 100 50))\n"},
      {"box of arcs, polygons and planes; pad-like kinds ignored",
       nullptr,
       {{shape_qarc, 5, {{5, 5}, {0, 10}, {0, 5}}},
        {shape_plane, 1, {{-1, 2}}},
        {shape_polygon, 1, {{3, 20}}},
        {shape_circle, 1, {{-900, -900}}}},
       "   (outline (rect Top -1 2 5 20))\n"},
      {"outline layer that no layer has", "Missing", {{shape_polygon, 0, {{0, 0}, {4, 4}}}},
       "   (outline (rect Top 0 0 4 4))\n"},
      {"polygon on another layer widens the box", "TopSilk",
       {{shape_polygon, 1, {{0, 0}, {4, 4}}}}, "   (outline (rect Top 0 0 4 4))\n"},
      {"vertical line has no area", nullptr, {{shape_path, 5, {{7, 0}, {7, 90}}}}, ""},
      {"no graphics", nullptr, {}, ""},
  };
  int serial = 0;
  for (const OutlineCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Drops the images of the cases before, so that the output holds this case's image alone. The
    // patterns themselves stay in the design, which is why each case takes a new name.
    design.images = nullptr;
    const std::string name = "PKG" + std::to_string(++serial);
    PatternDef& pattern = pattern_with_image(name);
    // Null leaves the field as new_pattern_def set it, which is not the same as naming a layer
    // that does not exist.
    if (c.outline_layer != nullptr) pattern.outline_layer = c.outline_layer;
    for (const OutlineCase::Graphic& g : c.graphics)
      push_shape(pattern.graphics, shape(g.kind, g.layer, 1, 0, g.points));
    EXPECT_EQ(images(), "  (image " + name + "\n" + c.expected + "  )\n");
  }
}

// Pads are written last to first and the number in MiscPinDes counts the unnamed pins in that
// order, not the pads: pad 4 becomes MiscPinDes1, pad 3 MiscPinDes2, pad 2 takes its mapped name,
// and pad 1 becomes MiscPinDes3.
TEST_F(LibraryOutput, PinsAreNamedFromThePinMapOrNumbered) {
  PadStyle* style = pad_style_with("P60", pad_style, {});
  PatternDef& pattern = pattern_with_image("DIP");
  // The image just made is the head of the list, so this is the definition that pattern_with_image
  // created.
  CompDef* comp_def = design.images->comp_def;
  PinMapEntry* named = new_pin_map_entry(design, *comp_def);
  named->pad_number = 2;
  // The blank must come out as the byte 0x1f. The expected text splits the literal after that
  // byte, since a hex escape would otherwise take the following 1 as one more digit.
  named->pin_name = "A 1";
  // An entry without a name must act like no entry at all, as for pads 3 and 4.
  new_pin_map_entry(design, *comp_def)->pad_number = 1;  // no pin name
  pad(pattern, 1, style, {0, 0});
  pad(pattern, 2, style, {0, 100});
  pad(pattern, 3, style, {0, 200});
  pad(pattern, 4, style, {0, 300});
  EXPECT_EQ(images(),
            "  (image DIP\n"
            "   (pin P60 MiscPinDes1 0 300 )\n"
            "   (pin P60 MiscPinDes2 0 200 )\n"
            "   (pin P60 A\x1f"
            "1 0 100 )\n"
            "   (pin P60 MiscPinDes3 0 0 )\n"
            "  )\n");
  // The blank is replaced in the output alone; the name stored in the pin map must stay as it was
  // read.
  EXPECT_EQ(*named->pin_name, "A 1");
}

TEST_F(LibraryOutput, PinPositionRotationAndFlip) {
  PadStyle* plain = pad_style_with("P60", pad_style, {});
  PadStyle* quoted = pad_style_with("P(1)", pad_style, {});
  PatternDef& pattern = pattern_with_image("DIP");
  pattern.ref_point.x = 10;
  pattern.ref_point.y = 10;
  pad(pattern, 1, plain, {15, 10});
  pad(pattern, 2, plain, {100, 0}, 90, true);
  pad(pattern, 3, plain, {10, 10}, -90);
  pad(pattern, 4, plain, {10, 10}, 45);
  pad(pattern, 5, plain, {10, 10}, 0.0001f);
  pad(pattern, 6, quoted, {10, 10}, 0, true);
  EXPECT_EQ(images(),
            "  (image DIP\n"
            "   (pin flipped__'P(1)' MiscPinDes1 0 0 )\n"
            "   (pin P60 MiscPinDes2 0 0 )\n"
            "   (pin P60 MiscPinDes3 0 0 (rotate 45))\n"
            "   (pin P60 MiscPinDes4 0 0 )\n"
            "   (pin flipped__P60 MiscPinDes5 90 -10 (rotate -90))\n"
            "   (pin P60 MiscPinDes6 5 0 )\n"
            "  )\n");
}

// The two keepouts on copper give three entries each, for vias, wires and bends, while those on
// the silkscreen and on the unknown layer 99 give none. A keepout for all signal layers is written
// once under the name "signal", not once per layer.
TEST_F(LibraryOutput, KeepoutsOnCopperAreWrittenThreeTimes) {
  PatternDef& pattern = pattern_with_image("DIP");
  pattern.ref_point.x = 50;  // keepouts are not shifted
  push_shape(pattern.keepouts, shape(shape_polygon, 5, 0, 0, {{1, 1}}));   // silkscreen
  push_shape(pattern.keepouts, shape(shape_polygon, 99, 0, 0, {{2, 2}}));  // no such layer
  push_shape(pattern.keepouts, shape(shape_polygon, 3, 0, 0, {{3, 3}}));   // plane layer
  push_shape(pattern.keepouts, shape(shape_polygon, all_signal_layers, 0, 0, {{4, 4}}));
  std::string expected = "  (image DIP\n";
  // The entries are grouped by keepout, with the one pushed last first, so the figure is the outer
  // loop and the kind of entry the inner one.
  for (const char* figure :
       {"    (polygon signal 0\n       4 4)", "    (polygon Power 0\n       3 3)"}) {
    for (const char* entry : {"via_keepout", "wire_keepout", "bend_keepout"})
      expected += std::string("   (") + entry + "\n" + figure + "\n   )\n";
  }
  expected += "  )\n";
  EXPECT_EQ(images(), expected);
}

// Two images share one pattern but need different pin names, because the pin map belongs to the
// component definition. The image made last is written first and takes the suffix _1, while the
// older one keeps the plain name. Pad 1 is thus B in SOT_1 and a numbered pin in SOT.
TEST_F(LibraryOutput, OneFootprintForTwoComponentDefinitions) {
  PadStyle* style = pad_style_with("P1", pad_style, {});
  PatternDef* pattern = new_pattern_def(design, "SOT");
  pad(*pattern, 1, style, {0, 0});
  push_shape(pattern->graphics, shape(shape_path, 5, 1, 0, {{0, 0}, {2, 2}}));
  CompDef* first = new_comp_def(design, "NPN");
  CompDef* second = new_comp_def(design, "PNP");
  PinMapEntry* base = new_pin_map_entry(design, *second);
  base->pad_number = 1;
  base->pin_name = "B";
  new_image(design, "SOT", first, pattern);
  new_image(design, "SOT", second, pattern);
  EXPECT_EQ(images(),
            "  (image SOT_1\n"
            "   (outline (rect Top 0 0 2 2))\n"
            "   (pin P1 B 0 0 )\n"
            "  )\n"
            "  (image SOT\n"
            "   (outline (rect Top 0 0 2 2))\n"
            "   (pin P1 MiscPinDes1 0 0 )\n"
            "  )\n");
}

// A shape for all signal layers gives one entry on each of Top, Inner and Bottom. In MULTI the
// rectangle on layer 4 takes the place of the general circle there, and the circle for planes
// fills Power.
TEST_F(LibraryOutput, PadstacksOfUsedStylesWithOneEntryPerCopperLayer) {
  pad_style_with("UNUSED", pad_style, {shape(shape_circle, all_signal_layers, 10, 0)});
  pad_style_with("VIA20", via_style | padstack_wanted | in_via_list,
                 {shape(shape_circle, all_signal_layers, 20, 0)});
  PadStyle* multi = pad_style_with("MULTI", pad_style | padstack_wanted,
                                   {shape(shape_circle, all_signal_layers, 40, 0),
                                    shape(shape_rect, 4, 30, 20),
                                    shape(shape_circle, all_plane_layers, 50, 0)});
  // The offset moves the shapes: circles gain the centre "5 0", which VIA20 without an offset
  // leaves out, and the 30 by 20 rectangle runs from -15 + 5 = -10 to 15 + 5 = 20 in x.
  multi->drill_offset.x = 5;
  EXPECT_EQ(padstacks(),
            "  (padstack MULTI\n"
            "   (shape\n    (circle Top 40 5 0))\n"
            "   (shape\n    (circle Inner 40 5 0))\n"
            "   (shape\n    (circle Power 50 5 0))\n"
            "   (shape\n    (rect Bottom -10 -10 20 10))\n"
            "  )\n"
            "  (padstack VIA20\n"
            "   (shape\n    (circle Top 20))\n"
            "   (shape\n    (circle Inner 20))\n"
            "   (shape\n    (circle Bottom 20))\n"
            "  )\n");
}

// Shapes of kind shape_none give no layer entry, whether set for one layer or for all signal
// layers, yet the padstack itself is still opened and closed.
TEST_F(LibraryOutput, TooSmallShapesGiveAnEmptyPadstack) {
  pad_style_with("TINY", pad_style | padstack_wanted,
                 {shape(shape_none, 1, 0, 0), shape(shape_none, all_signal_layers, 0, 0)});
  EXPECT_EQ(padstacks(), "  (padstack TINY\n  )\n");
}

// The flipped padstack follows its plain one and keeps the order of the entries, so the polygon
// still comes first but now on Bottom. Its x values change sign: (3, 4) becomes (-3, 4) and (-1,
// 0) becomes (1, 0). The centred rectangle changes its layer alone, since mirroring leaves it the
// same.
TEST_F(LibraryOutput, FlippedPadstackSwapsTopAndBottomAndMirrorsPolygons) {
  Shape* top = shape(shape_polygon, 1, 0, 0, {{3, 4}, {-1, 0}});
  Shape* bottom = shape(shape_rect, 4, 10, 20);
  pad_style_with("SMD", pad_style | padstack_wanted | flipped_padstack_wanted, {top, bottom});
  pad_style_with("TOPONLY", pad_style | padstack_wanted | flipped_padstack_wanted,
                 {shape(shape_circle, 1, 8, 0)});
  EXPECT_EQ(padstacks(),
            "  (padstack TOPONLY\n"
            "   (shape\n    (circle Top 8))\n"
            "  )\n"
            "  (padstack flipped__TOPONLY\n"
            "   (shape\n    (circle Bottom 8))\n"
            "  )\n"
            "  (padstack SMD\n"
            "   (shape\n    (polygon Top 0\n       3 4 -1 0))\n"
            "   (shape\n    (rect Bottom -5 -10 5 10))\n"
            "  )\n"
            "  (padstack flipped__SMD\n"
            "   (shape\n    (polygon Bottom 0\n       -3 4 1 0))\n"
            "   (shape\n    (rect Top -5 -10 5 10))\n"
            "  )\n");
  // The stored shapes are as they were.
  EXPECT_EQ(top->layer, 1);
  // One set of shapes serves both the plain and the flipped padstack, so a layer or mirror mark
  // left behind would spoil whatever is written from them next.
  EXPECT_EQ(top->mirrored, 0);
  EXPECT_EQ(bottom->layer, 4);
  EXPECT_EQ(bottom->mirrored, 0);
}

// Uses no fixture, because the fixture's design already has copper layers named Top and Bottom.
// Without such a pair there is nothing to swap: Front and Back keep their places, and (2, 2)
// becomes (-2, 2) on both.
TEST(LibraryPadstacks, FlippedPadstackWithoutTopAndBottomOnlyMirrors) {
  DesignState design;
  for (auto [name, number, type] : {std::tuple{"Front", 1, type_signal},
                                    std::tuple{"Back", 2, type_signal},
                                    // A layer named Top that is not copper does not count.
                                    std::tuple{"Top", 9, type_other}}) {
    add_numbered_layer(design, name, static_cast<int16_t>(number), type);
  }
  Shape* polygon = new_shape(design);
  polygon->kind = shape_polygon;
  polygon->layer = all_signal_layers;
  append_point(polygon, new_point(design, 2, 2));
  PadStyle* style =
      new_pad_style(design, "Q", pad_style | padstack_wanted | flipped_padstack_wanted);
  push_shape(style->shapes, polygon);
  EXPECT_EQ(run_writer(design, write_padstacks).out,
            "  (padstack Q\n"
            "   (shape\n    (polygon Front 0\n       2 2))\n"
            "   (shape\n    (polygon Back 0\n       2 2))\n"
            "  )\n"
            "  (padstack flipped__Q\n"
            "   (shape\n    (polygon Front 0\n       -2 2))\n"
            "   (shape\n    (polygon Back 0\n       -2 2))\n"
            "  )\n");
}

// A via style named like a pad style keeps its own padstack name even after
// the pad style's stored name has been rewritten by the pins of an image.
TEST_F(LibraryOutput, ViaStyleNamedLikeAPadStyle) {
  PadStyle* pad_one = pad_style_with("V 1", pad_style | padstack_wanted,
                                     {shape(shape_circle, 1, 30, 0)});
  // Has the same name as the pad style but another diameter, 20 against 30, so the expected text
  // shows which style each padstack came from. The via's padstack gets the prefix, and the pin
  // keeps referring to the plain name.
  pad_style_with("V 1", via_style | padstack_wanted | in_via_list,
                 {shape(shape_circle, 1, 20, 0)});
  PatternDef& pattern = pattern_with_image("DIP");
  pad(pattern, 1, pad_one, {0, 0});
  // The whole section has to run here, since the images must be written before the padstacks for
  // the stored name to be rewritten in time.
  EXPECT_EQ(run(write_library_section).out,
            " (library \n"
            "  (image DIP\n"
            "   (pin V\x1f" "1 MiscPinDes1 0 0 )\n"
            "  )\n"
            "  (padstack QVRVIA_V\x1f" "1\n"
            "   (shape\n    (circle Top 20))\n"
            "  )\n"
            "  (padstack V\x1f" "1\n"
            "   (shape\n    (circle Top 30))\n"
            "  )\n"
            " )\n");
}

}  // namespace
