// The newer writer's forms: extended footprints with graphics definitions,
// arcs given by three points, board outline objects, and the outline they
// make when a design has them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "reader/board_objects.h"
#include "reader/frame.h"
#include "reader/styles.h"
#include "scan/token_reader.h"
#include "test_support.h"

namespace {

// A design in mil with the layers Top (1, signal), Board (3) and Silk (6),
// the nets GND and N1, and the pad style R60.
struct Reading : SnippetReading {
  // Kept as pointers so that tests can compare a shape's net by identity instead of by name.
  Net* gnd = nullptr;
  Net* n1 = nullptr;

  // The snippets refer to these layers by number, to the nets by name and to R60 by padStyleRef.
  // They are set up before a snippet is opened, because an unknown net or style makes a read
  // return 1.
  Reading() {
    add_test_layer("Top", 1, type_signal);
    add_test_layer("Board", 3, type_board);
    add_test_layer("Silk", 6, type_other);
    gnd = new_net(design, "GND");
    n1 = new_net(design, "N1");
    new_pad_style(design, "R60", pad_style);
  }
  void add_test_layer(const char* name, int16_t number, int16_t type) {
    add_numbered_layer(design, name, number, type);
  }

  // The text must bring its own closing ")", unlike in the helpers below, which append it. A null
  // pattern reads the contents as part of the board; a non-null one reads them as part of that
  // footprint, where layer 3 gets no special treatment.
  int16_t contents(const std::string& text, PatternDef* pattern = nullptr) {
    open(text);
    return read_layer_contents(tokens, design, report, pattern);
  }

  // The items of a library section, after its name.
  int16_t library(const std::string& entries) {
    // The section name goes in front and the section's ")" at the end, so callers pass complete
    // entries and nothing else.
    open("\"Lib\" " + entries + ")");
    return read_library_section(tokens, design, report);
  }

  // A triplePointArc item, from its first item up to its ")".
  int16_t triple_arc(const std::string& items, int16_t layer, bool outline, Shape*& shape) {
    // The shape comes back through the reference and the status as the result, since the two are
    // independent: an arc with too few points returns 0 and leaves the shape null.
    open(items + ")");
    return read_triple_point_arc(tokens, design, report, layer, outline, shape);
  }

  // The same arc given by centre, radius and angles.
  Shape* arc_by_angles(const std::string& items, bool outline) {
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed read can
    // therefore still return null, so callers check the pointer before using it. The layer is
    // fixed at 1.
    Shape* shape = nullptr;
    open(items + ")");
    EXPECT_EQ(read_arc(tokens, design, report, 1, outline, shape), 0);
    return shape;
  }

  // The default layer is the fixture's board layer. The object's own ")" is added here, so the
  // items must not include it.
  int16_t outline_object(const std::string& items, int16_t layer = 3) {
    open(items + ")");
    return read_board_outline_obj(tokens, design, report, layer);
  }
};

// Gives 0 for a null list, so tests can count a list that was never filled.
size_t count_shapes(const Shape* list) {
  size_t count = 0;
  for (; list != nullptr; list = list->next) ++count;
  return count;
}

// Lists the numbers in list order. New pads go to the front, so pads written as 1, 2 in the text
// come back as 2, 1.
std::vector<int16_t> pad_numbers(const PatternDef& pattern) {
  std::vector<int16_t> numbers;
  for (const PatternPad* pad = pattern.pads; pad != nullptr; pad = pad->next)
    numbers.push_back(pad->pad_number);
  return numbers;
}

// ---- extended footprints ----

const std::string extended_footprint =
    "(patternDefExtended \"SO2_1\" (originalName \"SO2\") (patternGraphicsNameRef \"Main\")"
    " (patternGraphicsDef (patternGraphicsNameDef \"Main\")"
    "  (multiLayer (pad (padNum 1) (padStyleRef \"R60\") (pt 0 0))"
    "              (pad (padNum 2) (padStyleRef \"R60\") (pt 200 0)))"
    "  (layerContents (layerNumRef 6)"
    "   (line (pt -50 -40) (pt 250 -40))"
    "   (triplePointArc (pt -50 0) (pt -50 -20) (pt -50 20) (width 5))))"
    " (patternGraphicsDef (patternGraphicsNameDef \"Other\")"
    "  (multiLayer (pad (padNum 3) (padStyleRef \"R60\") (pt 0 500))"
    "              (pad (padNum 4) (padStyleRef \"NoSuchStyle\") (pt 0 600)))))";

// The second graphics definition has a pad with the unknown style NoSuchStyle, yet the read
// returns 0: definitions after the first are passed over without resolving what they name.
TEST(ExtendedFootprint, FirstGraphicsDefinitionFillsTheFootprint) {
  Reading reading;
  ASSERT_EQ(reading.library(extended_footprint), 0);
  // Looked up in lower case although the text has SO2_1, so this also checks that the search
  // ignores case.
  const PatternDef* pattern = find_pattern_def(reading.design, "so2_1");
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->name, "SO2_1");
  // The originalName item must not become a name under which the footprint can be found.
  EXPECT_EQ(find_pattern_def(reading.design, "SO2"), nullptr);
  // Pads 3 and 4 of the second definition must be absent.
  EXPECT_EQ(pad_numbers(*pattern), (std::vector<int16_t>{2, 1}));
  // The text has no refPoint item, so the reference point stays at the origin.
  EXPECT_EQ(pattern->ref_point.x, 0.0f);
  EXPECT_EQ(pattern->ref_point.y, 0.0f);
  // The notch, newest first, then the line.
  ASSERT_EQ(count_shapes(pattern->graphics), 2u);
  const Shape* notch = pattern->graphics;
  EXPECT_EQ(notch->kind, shape_path);
  EXPECT_EQ(notch->layer, 6);
  EXPECT_EQ(notch->width, 5.0f);
  // The notch has centre (-50, 0) and radius 20, and runs from 270 degrees to 90, a sweep of 180.
  // Steps of 5 degrees make 36 segments and so 37 points.
  const Points points = points_of(notch);
  ASSERT_EQ(points.size(), 37u);
  EXPECT_NEAR(points.front().first, -50.0f, 1e-4);
  EXPECT_NEAR(points.front().second, -20.0f, 1e-4);
  // Index 18 is halfway, 18 * 5 = 90 degrees after 270, which is angle 0: x = -50 + 20 = -30. This
  // proves that the arc bulges to the right; a clockwise one would pass through -70.
  EXPECT_NEAR(points[18].first, -30.0f, 1e-4);
  EXPECT_NEAR(points[18].second, 0.0f, 1e-4);
  EXPECT_NEAR(points.back().first, -50.0f, 1e-4);
  EXPECT_NEAR(points.back().second, 20.0f, 1e-4);
  EXPECT_EQ(points_of(notch->next), (Points{{-50, -40}, {250, -40}}));
}

// Items may stand in the entry before the graphics definition, inside it and after it, and all
// must land in the same pattern. The keyword in capitals checks that item names match regardless
// of case, and the attr item must be passed over.
TEST(ExtendedFootprint, EntryItemsAndGraphicsItemsJoinOnePattern) {
  Reading reading;
  ASSERT_EQ(reading.library(
                "(PATTERNDEFEXTENDED \"P\""
                " (multiLayer (pad (padNum 1) (padStyleRef \"R60\") (pt 0 0)))"
                " (patternGraphicsDef (multiLayer (pad (padNum 2) (padStyleRef \"R60\") (pt 1 0)))"
                "  (refPoint (pt 5 6)) (attr \"x\" \"y\")"
                "  (patternGraphicsDef (multiLayer (pad (padNum 7) (padStyleRef \"R60\") (pt 0 0)))))"
                " (layerContents (layerNumRef 6) (line (pt 0 0) (pt 1 1)))"
                " (multiLayer (pad (padNum 3) (padStyleRef \"R60\") (pt 2 0))))"),
            0);
  const PatternDef* pattern = find_pattern_def(reading.design, "P");
  ASSERT_NE(pattern, nullptr);
  // A graphics definition nested in the first one is skipped.
  EXPECT_EQ(pad_numbers(*pattern), (std::vector<int16_t>{3, 2, 1}));
  // The reference point is given inside the graphics definition but ends up on the footprint
  // itself.
  EXPECT_EQ(pattern->ref_point.x, 5.0f);
  EXPECT_EQ(pattern->ref_point.y, 6.0f);
  EXPECT_EQ(count_shapes(pattern->graphics), 1u);
}

// Under a plain patternDef even the first graphics definition is ignored, so pad 9 must not
// appear. Reading it there would change what older files yield.
TEST(ExtendedFootprint, OlderFormSkipsGraphicsDefinitions) {
  Reading reading;
  ASSERT_EQ(reading.library(
                "(patternDef \"OLD\""
                " (patternGraphicsDef (multiLayer (pad (padNum 9) (padStyleRef \"R60\") (pt 0 0))))"
                " (multiLayer (pad (padNum 1) (padStyleRef \"R60\") (pt 0 0))))"),
            0);
  const PatternDef* pattern = find_pattern_def(reading.design, "OLD");
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pad_numbers(*pattern), (std::vector<int16_t>{1}));
}

// Damage in the first definition must reach the caller as status 1 through both enclosing levels,
// in contrast to the skipped second definition above. The style in the first entry differs from
// R60 in case alone, so style names, unlike footprint names, are matched exactly.
TEST(ExtendedFootprint, FailuresInTheFirstGraphicsDefinitionStopTheRead) {
  const char* entries[] = {
      // A pad of the first definition names no style.
      "(patternDefExtended \"P\" (patternGraphicsDef"
      " (multiLayer (pad (padNum 1) (padStyleRef \"r60\") (pt 0 0)))))",
      // The first definition does not end with ")".
      "(patternDefExtended \"P\" (patternGraphicsDef (refPoint (pt 0 0)) x))",
      // The entry does not end with ")".
      "(patternDefExtended \"P\" (patternGraphicsDef) y)",
  };
  for (const char* entry : entries) {
    // A fresh fixture for each entry keeps a half-read footprint from one failure out of the next.
    Reading reading;
    EXPECT_EQ(reading.library(entry), 1) << entry;
  }
}

// ---- three-point arcs: conversion ----

// Arcs whose angles come out whole: each must give exactly the record of the
// same arc given by its angles.
struct SameArcCase {
  const char* title;
  const char* three_points;
  const char* by_angles;
  // Passed to both readers, so that the two records are allowed the same kinds of shape.
  bool outline;
};

// Both forms are read into the same design and compared field by field, so a change to how one
// form builds its shape shows up as a difference from the other.
TEST(TriplePointArc, GivesTheRecordOfTheArcByAngles) {
  // The sweep is end angle minus start angle, plus 360 when that is not positive. From (0, 1) to
  // (1, 0) it is 0 - 90 = -90, hence 270; with equal points it is 0, hence a full 360. The end
  // point gives a direction and not a distance: (0, 50) with a start at (100, 0) still ends at
  // radius 100.
  const SameArcCase cases[] = {
      {"quarter circle off the board layer",
       "(pt 500 500) (pt 600 500) (pt 500 600) (width 10) (netNameRef \"N1\")",
       "(pt 500 500) (radius 100) (startAngle 0) (sweepAngle 90) (width 10) (netNameRef \"N1\")",
       false},
      {"quarter from the left", "(pt 0 0) (pt -10 0) (pt 0 -10)",
       "(pt 0 0) (radius 10) (startAngle 180) (sweepAngle 90)", false},
      {"outline corner", "(pt 900 100) (pt 900 0) (pt 1000 100)",
       "(pt 900 100) (radius 100) (startAngle 270) (sweepAngle 90)", true},
      {"half circle through the right", "(pt 300 300) (pt 300 200) (pt 300 400) (width 8)",
       "(pt 300 300) (radius 100) (startAngle 270) (sweepAngle 180) (width 8)", false},
      {"end equal to start is a full circle", "(pt 600 300) (pt 650 300) (pt 650 300)",
       "(pt 600 300) (radius 50) (startAngle 0) (sweepAngle 360)", false},
      {"end before the start runs on counter-clockwise", "(pt 0 0) (pt 0 1) (pt 1 0)",
       "(pt 0 0) (radius 1) (startAngle 90) (sweepAngle 270)", false},
      {"the radius comes from the start point", "(pt 0 0) (pt 100 0) (pt 0 50)",
       "(pt 0 0) (radius 100) (startAngle 0) (sweepAngle 90)", false},
      {"a later point replaces the end", "(pt 0 0) (pt 100 0) (pt 0 -100) (point 0 100)",
       "(pt 0 0) (radius 100) (startAngle 0) (sweepAngle 90)", false},
      {"start at the centre: radius 0, angle 0", "(pt 5 5) (pt 5 5) (pt 5 6)",
       "(pt 5 5) (radius 0) (startAngle 0) (sweepAngle 90)", false},
      {"end at the centre: angle 0", "(pt 0 0) (pt 0 10) (pt 0 0)",
       "(pt 0 0) (radius 10) (startAngle 90) (sweepAngle 270)", false},
      {"other items are skipped", "(pt 1 1) (foo (bar 2)) (pt 2 1) (pt 1 2)",
       "(pt 1 1) (radius 1) (startAngle 0) (sweepAngle 90)", false},
  };
  for (const SameArcCase& c : cases) {
    SCOPED_TRACE(c.title);
    Reading reading;
    Shape* shape = nullptr;
    ASSERT_EQ(reading.triple_arc(c.three_points, 1, c.outline, shape), 0);
    ASSERT_NE(shape, nullptr);
    // Read with the same fixture on purpose: the net pointers compared below are equal only if
    // both arcs found their net in one design.
    const Shape* expected = reading.arc_by_angles(c.by_angles, c.outline);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(shape->kind, expected->kind);
    EXPECT_EQ(shape->layer, 1);
    EXPECT_EQ(shape->width, expected->width);
    EXPECT_EQ(shape->net, expected->net);
    // Compared without a tolerance. That works because these angles come out whole, so both forms
    // start from identical numbers.
    EXPECT_EQ(points_of(shape), points_of(expected));
  }
}

// The same three points are read in three ways, so the difference in kind comes from the outline
// flag and the design's setting, not from the geometry.
TEST(TriplePointArc, QuarterCircleIsAQuarterArcOnlyOffTheOutline) {
  Reading reading;
  Shape* wire = nullptr;
  ASSERT_EQ(reading.triple_arc("(pt 500 500) (pt 600 500) (pt 500 600) (netNameRef \"n1\")", 1,
                               false, wire),
            0);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->kind, shape_qarc);
  // The text says n1 and the net is N1, so net names are matched regardless of case.
  EXPECT_EQ(wire->net, reading.n1);
  // A quarter arc stores three points in the order start, end, centre. The input order is centre,
  // start, end.
  EXPECT_EQ(points_of(wire), (Points{{600, 500}, {500, 600}, {500, 500}}));
  Shape* edge = nullptr;
  ASSERT_EQ(reading.triple_arc("(pt 500 500) (pt 600 500) (pt 500 600)", 3, true, edge), 0);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->kind, shape_path);
  // 90 degrees in steps of 5 is 18 segments, so 19 points.
  EXPECT_EQ(points_of(edge).size(), 19u);
  // Read for an output without quarter arcs, it is a path as well.
  reading.design.arcs_as_paths = true;
  Shape* path = nullptr;
  ASSERT_EQ(reading.triple_arc("(pt 500 500) (pt 600 500) (pt 500 600)", 1, false, path), 0);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->kind, shape_path);
}

// Angles that are not whole: the expected values follow the conversion in
// double precision (differences, atan2, times 180 then over pi, one rounding
// to float), written as exact float literals.
struct AngleCase {
  const char* title;
  const char* three_points;
  Point centre;
  float radius;
  // Both angles are in degrees, as make_arc_path takes them.
  float start_angle;
  float sweep_angle;
};

// For (3, 4) the start is about 53.13 degrees. The end (-4, 3) is a quarter turn further, yet the
// expected sweep is one float step below 90, which is why it is a hex literal. Changing the order
// of the operations, or rounding to float earlier, can shift such last bits.
TEST(TriplePointArc, AnglesAreConvertedInDoublePrecision) {
  const AngleCase cases[] = {
      {"start above the axis", "(pt 0 0) (pt 3 4) (pt -4 3)", {0, 0}, 5.0f, 0x1.a90a74p+5f,
       0x1.67fffep+6f},
      {"start below the axis", "(pt 0 0) (pt 3 -4) (pt 4 3)", {0, 0}, 5.0f, 0x1.32deb2p+8f, 90.0f},
      {"off the origin, full circle", "(pt 10 20) (pt 13 24) (pt 13 24)", {10, 20}, 5.0f,
       0x1.a90a74p+5f, 360.0f},
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(c.title);
    Reading reading;
    Shape* shape = nullptr;
    ASSERT_EQ(reading.triple_arc(c.three_points, 1, false, shape), 0);
    ASSERT_NE(shape, nullptr);
    Shape expected;
    // The expected path is built directly from the numbers, bypassing the text reader, so the
    // literals reach it bit for bit.
    ASSERT_EQ(make_arc_path(reading.design, expected, c.centre, c.radius, c.start_angle,
                            c.sweep_angle),
              0);
    // The second case sweeps exactly 90 degrees and is still a path, so that sweep alone does not
    // make a quarter arc; this one starts at about 306.87 degrees.
    EXPECT_EQ(shape->kind, shape_path);
    EXPECT_EQ(points_of(shape), points_of(&expected));
  }
}

TEST(TriplePointArc, AngleJustBelowAWholeTurnCountsAsZero) {
  // The start lies a hair below the axis: its angle rounds to 360 and is
  // taken as 0, so the path starts exactly on the axis.
  Reading reading;
  Shape* shape = nullptr;
  // The start angle is about -0.00000006 degrees, so adding 360 gives a value just under 360.
  // Floats near 360 are about 0.00003 apart, so it rounds to 360 exactly. The check for a whole
  // turn therefore has to work on the rounded value.
  ASSERT_EQ(reading.triple_arc("(pt 0 0) (pt 1000000 -0.001) (pt 0 1000000)", 3, true, shape), 0);
  ASSERT_NE(shape, nullptr);
  const Points points = points_of(shape);
  ASSERT_EQ(points.size(), 19u);
  // Exact on purpose: with 360 in place of 0, the computed sine would not be exactly 0, and the
  // large radius would magnify the error.
  EXPECT_EQ(points.front(), (std::pair<float, float>{1000000.0f, 0.0f}));
}

// Separates two outcomes that both leave the shape null. Fewer than three points is no error: the
// arc is dropped with status 0 and reading goes on. An unknown net, a surplus or malformed value
// or a stray word gives status 1.
TEST(TriplePointArc, DroppedItemsAndFailures) {
  struct Case {
    const char* items;
    int16_t status;
    bool has_shape;
  };
  const Case cases[] = {
      {"(pt 0 0) (pt 1 0) (width 5) (netNameRef \"GND\")", 0, false},
      {"", 0, false},
      {"(pt 0 0) (pt 1 0) (pt 0 1) (netNameRef \"NoNet\")", 1, false},
      {"(pt 0 0) (pt 1 0) (pt 0 1) (netNameRef \"GND\" x)", 1, false},
      {"(pt 0 0 1) (pt 1 0) (pt 0 1)", 1, false},
      {"(pt 0 0) (pt 1 0) (pt 0 1) (width 5 6)", 1, false},
      {"(pt 0 0) (pt 1 0) (pt 0 x)", 1, false},
      {"(pt 0 0) (pt 1 0) (pt 0 1) stray", 1, false},
      {"(pt 0 0) (pt 1 0) (pt 0 1) (width 2 mm)", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    Reading reading;
    Shape* shape = nullptr;
    EXPECT_EQ(reading.triple_arc(c.items, 1, false, shape), c.status);
    EXPECT_EQ(shape != nullptr, c.has_shape);
    if (shape != nullptr) {
      // Reached by the last case, where a unit follows the number: 2 mm / 0.0254 = 78.7402 mil.
      EXPECT_NEAR(shape->width, 78.7402f, 1e-3);
    }
  }
}

// ---- three-point arcs in layerContents ----

TEST(TriplePointArcContents, SortedLikeArcs) {
  // The layer in force when an arc is met decides its list: layer 3 goes to outline_shapes, layers
  // 1 and 6 to wiring_shapes.
  Reading reading;
  ASSERT_EQ(reading.contents("(triplePointArc (pt 0 0) (pt 1 0) (pt 0 1))"
                             " (layerNumRef 3) (TRIPLEPOINTARC (pt 0 0) (pt 10 0) (pt 0 10))"
                             " (layerNumRef 1) (triplePointArc (pt 0 0) (pt 10 0) (pt 0 10))"
                             " (triplePointArc (pt 0 0) (pt 10 0))"
                             " (layerNumRef 6) (triplePointArc (pt 0 0) (pt 0 10) (pt 0 -10)))"),
            0);
  // Before the first layerNumRef the item is skipped; the two-point arc is
  // dropped.
  ASSERT_EQ(count_shapes(reading.design.outline_shapes), 1u);
  // This arc is an exact quarter circle, but on the board layer it must still become a path.
  EXPECT_EQ(reading.design.outline_shapes->kind, shape_path);
  EXPECT_EQ(reading.design.outline_shapes->layer, 3);
  EXPECT_EQ(points_of(reading.design.outline_shapes).size(), 19u);
  ASSERT_EQ(count_shapes(reading.design.wiring_shapes), 2u);
  // Newest first, so layer 6 precedes layer 1. Its arc runs from 90 to 270 degrees, a half circle,
  // and so is a path, while the quarter circle on layer 1 is a quarter arc.
  EXPECT_EQ(reading.design.wiring_shapes->layer, 6);
  EXPECT_EQ(reading.design.wiring_shapes->kind, shape_path);
  EXPECT_EQ(reading.design.wiring_shapes->next->layer, 1);
  EXPECT_EQ(reading.design.wiring_shapes->next->kind, shape_qarc);

  PatternDef* pattern = new_pattern_def(reading.design, "P");
  // Nearly the text used for the board, with a different result: an arc ahead of the first
  // layerNumRef is kept in a footprint, whereas the board skips it.
  ASSERT_EQ(reading.contents("(triplePointArc (pt 0 0) (pt 10 0) (pt 0 10))"
                             " (layerNumRef 3) (triplePointArc (pt 0 0) (pt 10 0) (pt 0 10)))",
                             pattern),
            0);
  // In a footprint there is no board layer: both are quarter arcs, the first
  // on layer 0.
  ASSERT_EQ(count_shapes(pattern->graphics), 2u);
  EXPECT_EQ(pattern->graphics->layer, 3);
  EXPECT_EQ(pattern->graphics->kind, shape_qarc);
  EXPECT_EQ(pattern->graphics->next->layer, 0);
  EXPECT_EQ(pattern->graphics->next->kind, shape_qarc);
  // Still the one shape from the board contents above, so the footprint's arc on layer 3 did not
  // leak into the outline.
  EXPECT_EQ(count_shapes(reading.design.outline_shapes), 1u);

  // The fixture has no net VCC. The arc reader's failure must come out of the layer contents as
  // well, not turn into a skipped item.
  Reading failing;
  EXPECT_EQ(failing.contents("(layerNumRef 1) (triplePointArc (pt 0 0) (pt 1 0) (pt 0 1)"
                             " (netNameRef \"VCC\")))"),
            1);
}

// ---- board outline objects ----

TEST(BoardOutlineObject, PolygonsBecomeClosedPathsNewestFirst) {
  Reading reading;
  // Four points give a path of five, with the first repeated at the end. The empty polygon adds no
  // shape, and the fillet item, the nested bulge and the third number of a polyPoint leave the
  // points unaffected. That third number may also be missing.
  ASSERT_EQ(reading.outline_object(
                "(enhancedPolygon (polyPoint 0 0 0) (polyPoint 3000 0 0) (polyPoint 3000 2000 0)"
                " (polyPoint 0 2000 0))"
                " (width 10) (other (x 1))"
                " (enhancedPolygon)"
                " (enhancedPolygon (polyPoint 1 mm 0 (bulge 1)) (fillet 5) (polyPoint 1 1)"
                "  (polyPoint 1 mm 0 0))"
                " (width 4)"),
            0);
  ASSERT_EQ(count_shapes(reading.design.outline_objects), 2u);
  const Shape* newest = reading.design.outline_objects;
  // Taken from the shape so that the exact comparison below does not depend on how 1 mm rounds;
  // the value itself is checked with a tolerance.
  const float one_mm = newest->first_point->x;
  EXPECT_NEAR(one_mm, 39.3701f, 1e-3);
  // Closed again even though the last point meets the first.
  EXPECT_EQ(points_of(newest), (Points{{one_mm, 0}, {1, 1}, {one_mm, 0}, {one_mm, 0}}));
  const Shape* oldest = newest->next;
  EXPECT_EQ(points_of(oldest),
            (Points{{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}, {0, 0}}));
  // The width belongs to the whole object, not to the polygon before it. Both polygons come ahead
  // of the last width item, so it has to be applied once all items are read.
  for (const Shape* shape : {newest, oldest}) {
    EXPECT_EQ(shape->kind, shape_path);
    EXPECT_EQ(shape->layer, 3);
    EXPECT_EQ(shape->width, 4.0f);  // the later width item
    EXPECT_EQ(shape->net, nullptr);
  }
  // The closing point is a point of its own.
  EXPECT_NE(oldest->last_point, oldest->first_point);
  // Objects are collected in a list of their own; this reader leaves the board layer's lines and
  // arcs alone.
  EXPECT_EQ(reading.design.outline_shapes, nullptr);
}

TEST(BoardOutlineObject, WithoutWidthItemWidthIsZero) {
  Reading reading;
  ASSERT_EQ(reading.outline_object("(enhancedPolygon (polyPoint 5 6 0))"), 0);
  ASSERT_NE(reading.design.outline_objects, nullptr);
  EXPECT_EQ(reading.design.outline_objects->width, 0.0f);
  // One point is enough for a shape: closing it repeats the point, giving a path of zero length.
  EXPECT_EQ(points_of(reading.design.outline_objects), (Points{{5, 6}, {5, 6}}));
}

// In the last three entries the polygon itself is well formed, so an error later in the object
// must still fail the whole read.
TEST(BoardOutlineObject, Failures) {
  const char* entries[] = {
      "(enhancedPolygon (polyPoint 0 0 0) x)",
      "(enhancedPolygon (polyPoint 0 x 0))",
      "(enhancedPolygon (polyPoint 0 0 0)) (width x)",
      "(enhancedPolygon (polyPoint 0 0 0)) (width 1 2)",
      "(enhancedPolygon (polyPoint 0 0 0)) stray",
  };
  for (const char* entry : entries) {
    Reading reading;
    EXPECT_EQ(reading.outline_object(entry), 1) << entry;
  }
}

TEST(BoardOutlineObject, CountsOnlyOnTheBoardLayer) {
  // The same object is placed ahead of the first layerNumRef and on layers 1, 3 and 6, so the
  // layer alone decides whether it counts.
  const std::string object = "(boardOutlineObj (enhancedPolygon (polyPoint 0 0 0) (polyPoint 9 0 0)))";
  Reading reading;
  ASSERT_EQ(reading.contents(object + " (layerNumRef 1) " + object + " (layerNumRef 3) " + object +
                             " (layerNumRef 6) " + object + ")"),
            0);
  ASSERT_EQ(count_shapes(reading.design.outline_objects), 1u);
  EXPECT_EQ(reading.design.outline_objects->layer, 3);
  EXPECT_EQ(reading.design.outline_shapes, nullptr);
  EXPECT_EQ(reading.design.wiring_shapes, nullptr);
  // In a footprint layer 3 is not the board layer, so the object is neither added to the graphics
  // nor passed on to the design's outline.
  PatternDef* pattern = new_pattern_def(reading.design, "P");
  ASSERT_EQ(reading.contents("(layerNumRef 3) " + object + ")", pattern), 0);
  EXPECT_EQ(pattern->graphics, nullptr);
  EXPECT_EQ(count_shapes(reading.design.outline_objects), 1u);
  // Off the board layer even a damaged object is only skipped.
  EXPECT_EQ(reading.contents("(layerNumRef 1) (boardOutlineObj (enhancedPolygon (polyPoint x))))"),
            0);
  // The same damaged text on the board layer is really parsed, and so it fails.
  EXPECT_EQ(reading.contents("(layerNumRef 3) (boardOutlineObj (enhancedPolygon (polyPoint x))))"),
            1);
}

// ---- which outline counts ----

// A whole design read from a file, with nothing set up beforehand.
struct FileReading {
  DesignState design;
  CapturedReport captured;
  // Bound to a member of captured, which must stay declared above it because members are
  // initialised in declaration order.
  Report& report = captured.report;
  TokenReader tokens;
  // Goes through a real file, so the steps that follow the parsing of single sections run as well.
  // The tests use different names, which keeps their files apart.
  int16_t read(const std::string& name, const std::string& content) {
    return read_design_file(write_temp_file(name + ".pcb", content), tokens, design, report);
  }
};

// The pcbDesign item is left open here. Text appended to it has to end with one more ")" than its
// own items need.
const std::string board_head =
    "ORVEX_ASCII\n(asciiHeader (fileUnits mil))\n(pcbDesign \"D\""
    " (layerDef \"Top\" (layerNum 1) (layerType Signal))"
    " (layerDef \"Board\" (layerNum 3) (layerType NonSignal))";

// Two layerContents sections both add objects, so the choice cannot be made section by section:
// the line and arcs on layer 3 have to give way to objects wherever these stand in the file.
TEST(OutlineChoice, OutlineObjectsReplaceTheBoardLayersLinesAndArcs) {
  FileReading reading;
  const std::string input =
      board_head +
      " (layerContents (layerNumRef 3) (line (pt 0 0) (pt 100 0))"
      "  (boardOutlineObj (enhancedPolygon (polyPoint 0 0 0) (polyPoint 100 0 0)"
      "   (polyPoint 100 50 0)))"
      "  (arc (pt 0 0) (radius 5) (startAngle 0) (sweepAngle 90)))"
      " (layerContents (layerNumRef 3)"
      "  (boardOutlineObj (enhancedPolygon (polyPoint 1 1 0)) (enhancedPolygon (polyPoint 2 2 0)))"
      "  (triplePointArc (pt 0 0) (pt 1 0) (pt 1 0))))\n";
  ASSERT_EQ(reading.read("objects", input), 0);
  // Compares the list heads: the outline is the object list itself, not a copy, so a shape changed
  // through one is changed in the other.
  EXPECT_EQ(reading.design.outline_shapes, reading.design.outline_objects);
  ASSERT_EQ(count_shapes(reading.design.outline_shapes), 3u);
  EXPECT_EQ(points_of(reading.design.outline_shapes), (Points{{2, 2}, {2, 2}}));
  EXPECT_EQ(points_of(reading.design.outline_shapes->next), (Points{{1, 1}, {1, 1}}));
  // The oldest object comes last: its three points plus the closing one make four.
  EXPECT_EQ(points_of(reading.design.outline_shapes->next->next).size(), 4u);
}

// The counterpart of the test above: with no objects in the file, outline_shapes keeps what the
// board layer gave it.
TEST(OutlineChoice, WithoutOutlineObjectsTheLinesAndArcsStay) {
  FileReading reading;
  const std::string input = board_head +
                            " (layerContents (layerNumRef 3) (line (pt 0 0) (pt 100 0))"
                            "  (triplePointArc (pt 0 0) (pt 1 0) (pt 0 1))))\n";
  ASSERT_EQ(reading.read("lines", input), 0);
  EXPECT_EQ(reading.design.outline_objects, nullptr);
  ASSERT_EQ(count_shapes(reading.design.outline_shapes), 2u);
  // The arc was read last and so comes first: a 90 degree sweep with 19 points, followed by the
  // line.
  EXPECT_EQ(points_of(reading.design.outline_shapes).size(), 19u);
}

}  // namespace
