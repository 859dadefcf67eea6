// The library section's dispatch and the pad and via styles: flags, the
// layer of each pad shape, shape types and sizes, polygon outlines, drill
// offsets, and the readings that must fail.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "reader/styles.h"
#include "scan/token_reader.h"
#include "test_support.h"

namespace {

// The tests feed short pieces of library text to read_style_def or read_library_section, then
// check the returned status and the records left in the design. A status of 0 means the text was
// read and 1 means it failed. Most cases build a fresh Reading, so no style carries over from the
// case before. The test of repeated names reuses one on purpose, since open replaces the text
// while the design keeps its earlier styles.
struct Reading : SnippetReading {
  // The text starts at the style's name, after the opening parenthesis and keyword, and must
  // include the parenthesis that closes the style. The kind argument replaces the keyword in
  // telling a pad from a via.
  int16_t style(const std::string& text, int16_t kind = style_kind_pad) {
    open(text);
    return read_style_def(tokens, design, report, kind);
  }

  // The shape of a pad style holding one padShape with these items; null
  // when it was dropped.
  Shape* one_shape(const std::string& items) {
    // The first closing parenthesis ends the padShape and the second ends the style. A failed read
    // also gives null, so null alone does not tell a dropped shape from an error.
    if (style("\"S\" (padShape " + items + "))") != 0) return nullptr;
    return design.pad_styles->shapes;
  }
};

TEST(LibrarySection, DispatchesEveryEntry) {
  Reading r;
  // The text starts after the section's own keyword. The textStyleDef and futureEntry entries hold
  // nested groups and bare words, so they check that entries with no reader of interest here are
  // passed over to their matching parenthesis.
  r.open(
      "\"Library_1\""
      " (padStyleDef \"P60\" (padShape (layerNumRef 1) (padShapeType Oval) (shapeWidth 60)"
      " (shapeHeight 30)))"
      " (viaStyleDef \"V40\" (padShape (layerType Signal) (padShapeType Ellipse)"
      " (shapeWidth 40) (shapeHeight 40)))"
      " (textStyleDef \"(Default)\" (font (fontType Stroke) (deeper (still))) loose)"
      " (futureEntry (a (b c)) d)"
      " (patternDef \"DIP2\" (multiLayer (pad (padNum 1) (padStyleRef \"P60\") (pt 0 0))))"
      " (compDef \"RES\" (attachedPattern (padPinMap (padNum 1) (compPinRef \"A\"))))"
      ") END");
  ASSERT_EQ(read_library_section(r.tokens, r.design, r.report), 0);
  // Reading END next shows that the section took its own closing parenthesis and nothing more. A
  // skip that miscounted nested groups would leave a different token here.
  EXPECT_EQ(r.next(), "END");

  // New styles go to the head of the list, so V40, defined second, comes before P60.
  PadStyle* via = r.design.pad_styles;
  ASSERT_NE(via, nullptr);
  EXPECT_EQ(via->name, "V40");
  EXPECT_EQ(via->flags, 0x15);
  // A viaStyleDef takes padShape items like viaShape items.
  ASSERT_NE(via->shapes, nullptr);
  EXPECT_EQ(via->shapes->layer, all_signal_layers);
  // The kind follows the word, not the sizes: a 40 by 40 Ellipse is still an oval, not a circle.
  EXPECT_EQ(via->shapes->kind, shape_oval);
  PadStyle* pad = via->next;
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->name, "P60");
  EXPECT_EQ(pad->flags, pad_style | padstack_wanted);  // used by the pattern's pad
  EXPECT_EQ(pad->next, nullptr);

  ASSERT_NE(r.design.pattern_defs, nullptr);
  EXPECT_EQ(r.design.pattern_defs->name, "DIP2");
  // The reference by name must lead to the same record, not to a copy. P60 is defined earlier in
  // the text than the pattern that uses it.
  EXPECT_EQ(r.design.pattern_defs->pads->style, pad);
  ASSERT_NE(r.design.comp_defs, nullptr);
  EXPECT_EQ(r.design.comp_defs->name, "RES");
}

TEST(PadStyles, LayerOfAShape) {
  struct Case {
    std::string items;
    bool kept;
    // Compared only for kept shapes; the 0 in the dropped rows is a filler.
    int16_t layer;
  };
  // A layer number beats a layerType in either order, and the type words ignore case. A shape left
  // with no layer is dropped without failing the style: NonSignal alone sets no code, and number 0
  // counts as no layer.
  const Case cases[] = {
      {"(layerType Signal) (layerNumRef 3)", true, 3},
      {"(layerNumRef 3) (layerType Signal)", true, 3},
      {"(layerType Signal)", true, all_signal_layers},
      {"(layerType SIGNAL)", true, all_signal_layers},
      {"(layerType plane)", true, all_plane_layers},
      // Another word keeps the code of an earlier layerType.
      {"(layerType Plane) (layerType NonSignal)", true, all_plane_layers},
      {"(layerType NonSignal)", false, 0},
      {"(layerNumRef 0)", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    Reading r;
    // Type and size are valid in each row, so only the layer items can decide whether the shape is
    // kept.
    Shape* shape = r.one_shape(c.items + " (padShapeType Rect) (shapeWidth 10) (shapeHeight 10)");
    ASSERT_EQ(shape != nullptr, c.kept) << c.items;
    if (shape != nullptr) {
      EXPECT_EQ(shape->layer, c.layer) << c.items;
    }
  }
}

TEST(PadStyles, ShapeTypeAndSize) {
  struct Case {
    std::string items;
    int16_t kind;
    float width;
    float height;
  };
  // Sizes too close to zero turn the kind into shape_none but keep the record and its sizes:
  // 0.000009 falls below the limit and 0.00002 passes it. Lengths are held in mils, so 1 mm
  // becomes 1 / 0.0254, about 39.37. For Thrm4_45 the outside diameter lands in width and the
  // inside one in height.
  const Case cases[] = {
      {"(padShapeType Ellipse) (shapeWidth 60) (shapeHeight 30)", shape_oval, 60, 30},
      {"(padShapeType oval) (shapeWidth 60) (shapeHeight 30)", shape_oval, 60, 30},
      {"(padShapeType Rect) (shapeWidth 60) (shapeHeight 30)", shape_rect, 60, 30},
      {"(padShapeType RndRect) (shapeWidth 60) (shapeHeight 30) (cornerRadius 5)", shape_rect, 60,
       30},
      {"(viaShapeType Thrm4_45) (outsideDiam 90) (insideDiam 70)", shape_circle, 90, 70},
      {"(shapeWidth 60) (shapeHeight 30)", 0, 60, 30},
      {"(padShapeType Ellipse) (shapeWidth 0) (shapeHeight 30)", shape_none, 0, 30},
      {"(padShapeType Ellipse) (shapeWidth 60)", shape_none, 60, 0},
      {"(padShapeType Ellipse) (shapeWidth 0.000009) (shapeHeight 1)", shape_none, 0.000009f, 1},
      {"(padShapeType Ellipse) (shapeWidth 0.00002) (shapeHeight 1)", shape_oval, 0.00002f, 1},
      {"(padShapeType Rect) (shapeWidth 1 mm) (shapeHeight 1 MIL)", shape_rect,
       static_cast<float>(1 / 0.0254), 1},
      {"(padShapeType Rect) (rotation 45) (sides 6) (shapeWidth 5) (shapeHeight 5)", shape_rect, 5,
       5},
      // An outline only counts for a polygon.
      {"(padShapeType Rect) (shapeOutline (pt 0 0) (pt 1 0) (pt 1 1)) (shapeWidth 5)"
       " (shapeHeight 5)",
       shape_rect, 5, 5},
  };
  for (const Case& c : cases) {
    Reading r;
    // The layer number keeps the shape from being dropped, so even a shape_none result can be
    // inspected.
    Shape* shape = r.one_shape("(layerNumRef 1) " + c.items);
    ASSERT_NE(shape, nullptr) << c.items;
    EXPECT_EQ(shape->kind, c.kind) << c.items;
    // A tolerant comparison, because the millimetre conversion and the small decimals are rounded
    // to float.
    EXPECT_FLOAT_EQ(shape->width, c.width) << c.items;
    EXPECT_FLOAT_EQ(shape->height, c.height) << c.items;
    EXPECT_EQ(shape->first_point, nullptr) << c.items;
  }
}

TEST(PadStyles, PolygonShapeIsItsOutline) {
  Reading r;
  Shape* shape = r.one_shape(
      "(layerNumRef 2) (padShapeType polygon) (shapeWidth 9) (shapeHeight 9)"
      " (shapeOutline (pt -20 -10) (pt 20 -10) (pt 20 10) (pt -20 10))");
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->kind, shape_polygon);
  EXPECT_EQ(shape->layer, 2);
  // The shapeWidth and shapeHeight of 9 are discarded: a polygon's extent lies in its points
  // alone.
  EXPECT_EQ(shape->width, 0.0f);
  EXPECT_EQ(shape->height, 0.0f);
  // The points keep their order in the text, and the first one is not repeated at the end to close
  // the outline.
  EXPECT_EQ(points_of(shape),
            (std::vector<std::pair<float, float>>{{-20, -10}, {20, -10}, {20, 10}, {-20, 10}}));

  // A polygon without an outline fails only when the shape names a layer.
  Reading unplaced;
  EXPECT_EQ(unplaced.style("\"S\" (padShape (layerType Other) (padShapeType Polygon)))"), 0);
  EXPECT_EQ(unplaced.design.pad_styles->shapes, nullptr);
}

TEST(PadStyles, ShapesDrillOffsetAndRepeatedNames) {
  Reading r;
  // padShape and viaShape items of one style go onto the same shape list.
  ASSERT_EQ(
      r.style("\"P\" (holeDiam 35) (holeOffset 5 -3)"
              " (padShape (layerNumRef 1) (padShapeType Rect) (shapeWidth 1) (shapeHeight 1))"
              " (viaShape (layerNumRef 2) (padShapeType Rect) (shapeWidth 2) (shapeHeight 2)))"),
      0);
  PadStyle* first = r.design.pad_styles;
  // Reading a style alone sets just pad_style. In the section test, P60 also has padstack_wanted
  // because a pattern pad refers to it.
  EXPECT_EQ(first->flags, pad_style);
  EXPECT_EQ(first->drill_offset.x, 5.0f);
  EXPECT_EQ(first->drill_offset.y, -3.0f);
  ASSERT_NE(first->shapes, nullptr);
  EXPECT_EQ(first->shapes->layer, 2);  // newest first
  ASSERT_NE(first->shapes->next, nullptr);
  EXPECT_EQ(first->shapes->next->layer, 1);

  // A second definition of the name is a second record, found first.
  ASSERT_EQ(r.style("\"P\")"), 0);
  PadStyle* second = r.design.pad_styles;
  EXPECT_NE(second, first);
  EXPECT_EQ(find_pad_style(r.design, "P", pad_style), second);
  // The new record starts from zero and takes neither the offset (5, -3) nor the shapes of the
  // earlier P.
  EXPECT_EQ(second->drill_offset.x, 0.0f);
  EXPECT_EQ(second->drill_offset.y, 0.0f);
  EXPECT_EQ(second->shapes, nullptr);

  // Pads and vias may share a name, since the lookup also matches on the flag passed to it.
  ASSERT_EQ(r.style("\"P\")", style_kind_via), 0);
  EXPECT_EQ(find_pad_style(r.design, "P", via_style)->flags,
            via_style | padstack_wanted | in_via_list);
  // The via P is now the newest record, yet a lookup for a pad must pass it by and still find the
  // second pad.
  EXPECT_EQ(find_pad_style(r.design, "P", pad_style), second);
}

TEST(PadStyles, Failures) {
  // Each text breaks one rule: a placed polygon lacks its outline, a value is followed by
  // something that is not a unit, a number is not numeric, holeOffset has one or three numbers
  // instead of two, a bare word stands among the items, or the input ends before the style closes.
  const char* cases[] = {
      "\"S\" (padShape (layerNumRef 1) (padShapeType Polygon) (shapeWidth 5) (shapeHeight 5)))",
      "\"S\" (padShape (layerNumRef 1) (shapeWidth 5 6)))",
      "\"S\" (padShape (layerNumRef 1) (padShapeType Rect extra)))",
      "\"S\" (padShape (layerNumRef one)))",
      "\"S\" (padShape (layerType Signal Plane)))",
      "\"S\" (padShape (layerNumRef 1) (shapeOutline (pt 0 x))))",
      "\"S\" (holeOffset 5))",
      "\"S\" (holeOffset 5 5 5))",
      "\"S\" (padShape (layerNumRef 1)) stray)",
      "\"S\" (padShape (layerNumRef 1))",
  };
  for (const char* text : cases) {
    Reading r;
    EXPECT_EQ(r.style(text), 1) << text;
  }
  // A section whose entry fails, or that the input ends inside, fails too.
  for (const char* text : {"\"L\" (padStyleDef \"S\" (holeOffset 5)))", "\"L\" (padStyleDef \"S\")",
                           "\"L\" (compDef \"C\") word)"}) {
    Reading r;
    r.open(text);
    EXPECT_EQ(read_library_section(r.tokens, r.design, r.report), 1) << text;
  }
}

}  // namespace
