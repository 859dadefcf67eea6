// Board objects: how layerContents items are sorted into the design's lists,
// arcs as quarter arcs or paths (with their single-precision arithmetic),
// texts as keepout boxes, planes, lines, attr items, and free pads and vias
// with their style marks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "reader/board_objects.h"
#include "scan/token_reader.h"
#include "test_support.h"

namespace {

// A design in mil with the layers Top (1, signal), Board (3), GND (4, plane)
// and Silk (6), the nets GND and VCC, and a report whose console is a
// temporary file.
struct Reading : SnippetReading {
  Net* gnd = nullptr;
  Net* vcc = nullptr;

  Reading() {
    add_test_layer("Top", 1, type_signal);
    add_test_layer("Board", 3, type_board);
    add_test_layer("GND", 4, type_plane);
    add_test_layer("Silk", 6, type_other);
    gnd = new_net(design, "GND");
    vcc = new_net(design, "VCC");
  }
  void add_test_layer(const char* name, int16_t number, int16_t type) {
    add_numbered_layer(design, name, number, type);
  }

  int16_t contents(const std::string& text, PatternDef* pattern = nullptr) {
    open(text);
    return read_layer_contents(tokens, design, report, pattern);
  }

};

void expect_near_points(const Points& got, const Points& want, const std::string& title) {
  ASSERT_EQ(got.size(), want.size()) << title;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-4) << title << " point " << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-4) << title << " point " << i;
  }
}

// ---- layerContents ----

TEST(LayerContents, BoardLayerLinesAndArcsMakeTheOutline) {
  Reading r;
  ASSERT_EQ(r.contents("(layerNumRef 3)"
                       " (line (pt 0 0) (pt 3000 0) (width 1))"
                       " (arc (pt 0 0) (radius 10) (startAngle 0) (sweepAngle 90))"
                       " (poly (pt 0 0) (pt 1 0) (pt 1 1))"
                       ") END"),
            0);
  EXPECT_EQ(r.next(), "END");
  auto outline = shapes_of(r.design.outline_shapes);
  ASSERT_EQ(outline.size(), 2u);
  // Newest first: the arc, always a path on the board layer, then the line.
  EXPECT_EQ(outline[0]->kind, shape_path);
  EXPECT_EQ(points_of(outline[0]).size(), 19u);
  EXPECT_EQ(outline[1]->kind, shape_path);
  EXPECT_EQ(points_of(outline[1]), (Points{{0, 0}, {3000, 0}}));
  EXPECT_EQ(outline[1]->layer, 3);
  // A polygon of the board layer is no outline.
  auto wiring = shapes_of(r.design.wiring_shapes);
  ASSERT_EQ(wiring.size(), 1u);
  EXPECT_EQ(wiring[0]->kind, shape_polygon);
  EXPECT_EQ(wiring[0]->layer, 3);
}

TEST(LayerContents, OtherLayersFillWiringKeepoutsAndPlanes) {
  Reading r;
  ASSERT_EQ(r.contents("(layerNumRef 1)"
                       " (line (pt 1000 1000) (pt 1500 1500) (width 12) (netNameRef \"gnd\"))"
                       " (arc (pt 0 0) (radius 10) (startAngle 0) (sweepAngle 90))"
                       " (pcbPoly (pt 0 0) (pt 5 0) (pt 5 5))"
                       " (polyKeepOut (poly (pt 100 100) (pt 200 100) (pt 200 200)))"
                       " (text (pt 1000 500) \"HELLO\" (extent 100 20) (justify Center))"
                       " (attr \"PackageOutlineLayer\" \"Silk\")"
                       " (somethingElse (nested 1) 2)"
                       ")"),
            0);
  auto wiring = shapes_of(r.design.wiring_shapes);
  ASSERT_EQ(wiring.size(), 3u);
  EXPECT_EQ(wiring[0]->kind, shape_polygon);
  EXPECT_EQ(wiring[1]->kind, shape_qarc);
  EXPECT_EQ(wiring[2]->kind, shape_path);
  EXPECT_EQ(wiring[2]->net, r.gnd);
  EXPECT_EQ(wiring[2]->width, 12.0f);
  for (const Shape* shape : wiring) EXPECT_EQ(shape->layer, 1);

  auto keepouts = shapes_of(r.design.keepout_shapes);
  ASSERT_EQ(keepouts.size(), 2u);
  EXPECT_EQ(points_of(keepouts[0]), (Points{{950, 490}, {1050, 490}, {1050, 510}, {950, 510}}));
  EXPECT_EQ(points_of(keepouts[1]), (Points{{100, 100}, {200, 100}, {200, 200}}));
  for (const Shape* shape : keepouts) {
    EXPECT_EQ(shape->kind, shape_polygon);
    EXPECT_EQ(shape->layer, 1);
  }
  EXPECT_EQ(r.design.outline_shapes, nullptr);
  EXPECT_EQ(r.design.plane_shapes, nullptr);

  ASSERT_EQ(r.contents("(layerNumRef 4)"
                       " (planeObj (pcbPoly (pt 0 0) (pt 3000 0) (pt 3000 2000)"
                       " (netNameRef \"VCC\")) (netNameRef \"GND\") (width 5))"
                       " (planeObj (pcbPoly (pt 0 0) (pt 1 0) (pt 1 1) (netNameRef \"VCC\")))"
                       ")"),
            0);
  auto planes = shapes_of(r.design.plane_shapes);
  ASSERT_EQ(planes.size(), 2u);
  // The plane's own net counts; one inside its polygon does not.
  EXPECT_EQ(planes[0]->net, nullptr);
  EXPECT_EQ(planes[1]->net, r.gnd);
  EXPECT_EQ(planes[1]->kind, shape_plane);
  EXPECT_EQ(planes[1]->layer, 4);
  EXPECT_EQ(planes[1]->width, 5.0f);
  EXPECT_EQ(points_of(planes[1]), (Points{{0, 0}, {3000, 0}, {3000, 2000}}));
}

TEST(LayerContents, ItemsWithoutAKnownLayerAreSkipped) {
  Reading r;
  // Before the first layerNumRef, board items have no layer.
  ASSERT_EQ(r.contents("(line (pt 0 0) (pt 1 1)) (planeObj (bad) (worse))"
                       " (layerNumRef 1) (line (pt 2 2) (pt 3 3))) END"),
            0);
  EXPECT_EQ(r.next(), "END");
  auto wiring = shapes_of(r.design.wiring_shapes);
  ASSERT_EQ(wiring.size(), 1u);
  EXPECT_EQ(points_of(wiring[0]), (Points{{2, 2}, {3, 3}}));

  // A layer number no layer has drops the rest of the list, nested lists too.
  ASSERT_EQ(r.contents("(layerNumRef 1) (line (pt 4 4) (pt 5 5)) (layerNumRef 99)"
                       " (line (pt 6 6) (pt 7 7)) (polyKeepOut (whatever)) (layerNumRef 1)"
                       " (line (pt 8 8) (pt 9 9))) END"),
            0);
  EXPECT_EQ(r.next(), "END");
  EXPECT_EQ(shapes_of(r.design.wiring_shapes).size(), 2u);
  EXPECT_EQ(r.design.keepout_shapes, nullptr);
}

TEST(LayerContents, BrokenItemsFail) {
  const char* cases[] = {
      "(layerNumRef 1) (polyKeepOut (line (pt 0 0) (pt 1 1))))",
      "(layerNumRef 1) (polyKeepOut (poly (pt 0 0)) extra))",
      "(layerNumRef 1) (polyKeepOut poly (pt 0 0)))",
      "(layerNumRef 1) (line (pt 0 0) (width 1 2)))",
      "(layerNumRef 1) (arc (pt 0 0) (startAngle north)))",
      "(layerNumRef 1) (poly (pt 0 zero)))",
      "(layerNumRef one))",
      "(layerNumRef 1) (line (pt 0 0) (pt 1 1)) stray)",
      "(layerNumRef 1) (line (pt 0 0) (pt 1 1))",  // the input ends inside the list
  };
  for (const char* text : cases) {
    Reading r;
    EXPECT_EQ(r.contents(text), 1) << text;
  }
}

// ---- arcs ----

struct ArcCase {
  float start;
  float sweep;
  bool outline;
  int16_t kind;
  size_t count;
  Points ends;  // first and last points (all three for a quarter arc)
};

TEST(Arcs, QuarterArcsAndPaths) {
  const ArcCase cases[] = {
      {0, 90, false, shape_qarc, 3, {{10, 0}, {0, 10}, {0, 0}}},
      {0, 90.0005f, false, shape_qarc, 3, {{10, 0}, {0, 10}, {0, 0}}},
      {90, 90, false, shape_qarc, 3, {{0, 10}, {-10, 0}, {0, 0}}},
      {180, 90, false, shape_qarc, 3, {{-10, 0}, {0, -10}, {0, 0}}},
      {270, 90, false, shape_qarc, 3, {{0, -10}, {10, 0}, {0, 0}}},
      // Start angles outside [0, 360) take the rule of their direction.
      {360, 90, false, shape_qarc, 3, {{10, 0}, {0, 10}, {0, 0}}},
      {450, 90, false, shape_qarc, 3, {{0, 10}, {-10, 0}, {0, 0}}},
      {-90, 90, false, shape_qarc, 3, {{0, -10}, {10, 0}, {0, 0}}},
      // A start just below a rule's angle, within the tolerance, takes that rule;
      // just below a whole turn it takes the rule of 0.
      {-90.00005f, 90, false, shape_qarc, 3, {{0, -10}, {10, 0}, {0, 0}}},
      {-0.00005f, 90, false, shape_qarc, 3, {{10, 0}, {0, 10}, {0, 0}}},
      // A start on a multiple of 90 once truncated but fitting no rule.
      {90.5f, 90, false, shape_path, 19, {{-0.0873f, 9.9996f}, {-9.9996f, -0.0873f}}},
      {0, 90, true, shape_path, 19, {{10, 0}, {0, 10}}},
      {45, 90, false, shape_path, 19, {{7.0711f, 7.0711f}, {-7.0711f, 7.0711f}}},
      {0, 89.9f, false, shape_path, 19, {{10, 0}, {0.0175f, 10}}},
      {0, 360, false, shape_path, 73, {{10, 0}, {10, 0}}},
      {0, 7, false, shape_path, 3, {{10, 0}, {9.9255f, 1.2187f}}},
      {0, 0, false, shape_path, 1, {{10, 0}, {10, 0}}},
      {0, -30, false, shape_path, 1, {{8.6603f, -5}, {8.6603f, -5}}},
      // Sweeps beyond a full turn are one full turn.
      {0, 1000, false, shape_path, 73, {{10, 0}, {10, 0}}},
  };
  const Point centre{0, 0, nullptr};
  for (const ArcCase& c : cases) {
    Reading r;
    Shape shape;
    const std::string title =
        std::to_string(c.start) + "/" + std::to_string(c.sweep) + (c.outline ? " outline" : "");
    ASSERT_EQ(build_arc_shape(r.design, shape, centre, 10, c.start, c.sweep, c.outline), 0)
        << title;
    EXPECT_EQ(shape.kind, c.kind) << title;
    Points points = points_of(&shape);
    ASSERT_EQ(points.size(), c.count) << title;
    if (c.kind == shape_qarc) {
      expect_near_points(points, c.ends, title);
    } else {
      expect_near_points({points.front(), points.back()}, c.ends, title);
    }
  }
}

TEST(Arcs, HugeAnglesEndTheSteppingLoop) {
  for (float start : {1e8f, 1e9f, 1e30f}) {
    Reading r;
    Shape shape;
    ASSERT_EQ(make_arc_path(r.design, shape, Point{0, 0, nullptr}, 10, start, 360), 0);
    EXPECT_LE(points_of(&shape).size(), 73u) << start;
  }
}

TEST(Arcs, PathPointsRoundEveryStepToSinglePrecision) {
  // Each point: the angle in radians and both offsets rounded to floats.
  Reading r;
  Shape shape;
  const Point centre{1500.3f, -20.7f, nullptr};
  ASSERT_EQ(make_arc_path(r.design, shape, centre, 123.4f, 0, 360), 0);
  Points points = points_of(&shape);
  ASSERT_EQ(points.size(), 73u);
  EXPECT_EQ(points[3], std::make_pair(0x1.94dfb4p+10f, 0x1.679fe8p+3f));    // 15 degrees
  EXPECT_EQ(points[33], std::make_pair(0x1.5946b4p+10f, 0x1.679fc4p+3f));   // 165
  EXPECT_EQ(points[64], std::make_pair(0x1.8eb51ep+10f, -0x1.90147p+6f));   // 320
  EXPECT_EQ(points[72], std::make_pair(0x1.95eccep+10f, -0x1.4b331ep+4f));  // the end
}

TEST(Arcs, ReadArcItems) {
  Reading r;
  Shape* arc = nullptr;
  r.open(
      "(pt 1500 1000) (radius 100) (startAngle 45) (sweepAngle 90) (width 10)"
      " (netNameRef \"vcc\") (unknown (x)))");
  ASSERT_EQ(read_arc(r.tokens, r.design, r.report, 1, false, arc), 0);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->kind, shape_path);
  EXPECT_EQ(arc->layer, 1);
  EXPECT_EQ(arc->width, 10.0f);
  EXPECT_EQ(arc->net, r.vcc);
  Points points = points_of(arc);
  ASSERT_EQ(points.size(), 19u);
  EXPECT_EQ(points[0], std::make_pair(1570.710693359375f, 1070.710693359375f));
  EXPECT_EQ(points[6], std::make_pair(0x1.7d787p+10f, 0x1.1225ecp+10f));  // 75 degrees

  // Without a point the arc is dropped; a net no one has fails the read.
  r.open("(radius 100) (sweepAngle 90)) (pt 0 0) (radius 5)) (pt 0 0) (netNameRef \"NOPE\"))");
  ASSERT_EQ(read_arc(r.tokens, r.design, r.report, 1, false, arc), 0);
  EXPECT_EQ(arc, nullptr);
  ASSERT_EQ(read_arc(r.tokens, r.design, r.report, 1, false, arc), 0);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->net, nullptr);
  EXPECT_NE(read_arc(r.tokens, r.design, r.report, 1, false, arc), 0);
}

// ---- texts ----

struct TextCase {
  std::string items;
  Points box;
};

TEST(Texts, BoxForEveryJustifyWord) {
  const TextCase cases[] = {
      {"", {{1000, 500}, {1100, 500}, {1100, 520}, {1000, 520}}},
      {"(justify LowerLeft)", {{1000, 500}, {1100, 500}, {1100, 520}, {1000, 520}}},
      {"(justify Sideways)", {{1000, 500}, {1100, 500}, {1100, 520}, {1000, 520}}},
      {"(justify LowerCenter)", {{950, 500}, {1050, 500}, {1050, 520}, {950, 520}}},
      {"(justify LowerRight)", {{900, 500}, {1000, 500}, {1000, 520}, {900, 520}}},
      {"(justify Left)", {{1000, 490}, {1100, 490}, {1100, 510}, {1000, 510}}},
      {"(justify Center)", {{950, 490}, {1050, 490}, {1050, 510}, {950, 510}}},
      {"(justify center)", {{950, 490}, {1050, 490}, {1050, 510}, {950, 510}}},
      {"(justify Right)", {{900, 490}, {1000, 490}, {1000, 510}, {900, 510}}},
      {"(justify UpperLeft)", {{1000, 480}, {1100, 480}, {1100, 500}, {1000, 500}}},
      {"(justify UpperCenter)", {{950, 480}, {1050, 480}, {1050, 500}, {950, 500}}},
      {"(justify UPPERRIGHT)", {{900, 480}, {1000, 480}, {1000, 500}, {900, 500}}},
  };
  for (const TextCase& c : cases) {
    Reading r;
    Shape* text = nullptr;
    r.open("(pt 1000 500) \"T\" (textStyleRef \"(Default)\") (extent 100 20) " + c.items + ")");
    ASSERT_EQ(read_text(r.tokens, r.design, r.report, 6, text), 0) << c.items;
    ASSERT_NE(text, nullptr) << c.items;
    EXPECT_EQ(text->kind, shape_polygon);
    EXPECT_EQ(text->layer, 6);
    EXPECT_EQ(text->width, 0.0f);
    EXPECT_EQ(text->net, nullptr);
    EXPECT_EQ(points_of(text), c.box) << c.items;
  }
}

TEST(Texts, RotationThenFlipThenAnchor) {
  const TextCase near_cases[] = {
      {"(rotation 90)", {{0, 0}, {0, 100}, {-20, 100}, {-20, 0}}},
      {"(isFlipped True)", {{0, 0}, {-100, 0}, {-100, 20}, {0, 20}}},
      {"(isFlipped false)", {{0, 0}, {100, 0}, {100, 20}, {0, 20}}},
      {"(rotation 90) (isFlipped TRUE)", {{0, 0}, {0, 100}, {20, 100}, {20, 0}}},
  };
  for (const TextCase& c : near_cases) {
    Reading r;
    Shape* text = nullptr;
    r.open("(pt 0 0) \"T\" (extent 100 20) " + c.items + ")");
    ASSERT_EQ(read_text(r.tokens, r.design, r.report, 1, text), 0) << c.items;
    ASSERT_NE(text, nullptr) << c.items;
    expect_near_points(points_of(text), c.box, c.items);
  }
  // The sine and cosine are rounded to floats before the corners are turned.
  Reading r;
  Shape* text = nullptr;
  r.open("(pt 10.5 -3.25) \"T\" (extent 100 20) (justify Center) (rotation 75))");
  ASSERT_EQ(read_text(r.tokens, r.design, r.report, 1, text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(points_of(text), (Points{{0x1.cdf8b8p+2f, -0x1.b1136cp+5f},
                                     {0x1.08cd3cp+5f, 0x1.53aa3p+5f},
                                     {0x1.b903a4p+3f, 0x1.7d136cp+5f},
                                     {-0x1.8334ecp+3f, -0x1.87aa3p+5f}}));
}

TEST(Texts, DroppedTextsAndSecondPoints) {
  struct Case {
    std::string items;
    bool kept;
    bool warned;
  };
  const Case cases[] = {
      {"(pt 0 0) \"NOEXT\")", false, true},
      {"(justify Center))", false, true},
      {"(extent 100 20))", false, false},
      // A second point item is skipped whole; the token after it is kept.
      {"(pt 1 2) \"A\" (pt 50 50) (extent 10 10))", true, false},
  };
  for (const Case& c : cases) {
    Reading r;
    Shape* text = nullptr;
    r.open(c.items + " END");
    ASSERT_EQ(read_text(r.tokens, r.design, r.report, 1, text), 0) << c.items;
    EXPECT_EQ(r.next(), "END") << c.items;
    EXPECT_EQ(text != nullptr, c.kept) << c.items;
    EXPECT_EQ(r.console_text(), c.warned ? "# WARNING: Text on signal layer ignored.\n" : "")
        << c.items;
    if (text != nullptr) {
      EXPECT_EQ(points_of(text).front(), std::make_pair(1.0f, 2.0f));
    }
  }
  // Dropping a text within layerContents is no failure.
  Reading r;
  EXPECT_EQ(r.contents("(layerNumRef 1) (text (pt 0 0) \"NOEXT\") (line (pt 0 0) (pt 1 1)))"), 0);
  EXPECT_EQ(r.design.keepout_shapes, nullptr);
  EXPECT_NE(r.design.wiring_shapes, nullptr);
}

// ---- lines and attributes ----

TEST(Lines, PointsWidthAndNet) {
  Reading r;
  Shape* line = nullptr;
  r.open("(pt 1 2) (pt 3 4) (pt 5 6) (width 1 mm) (netNameRef \"gnd\") (style x))");
  ASSERT_EQ(read_line_item(r.tokens, r.design, r.report, 1, line), 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->kind, shape_path);
  EXPECT_EQ(points_of(line), (Points{{1, 2}, {5, 6}}));
  EXPECT_EQ(line->width, static_cast<float>(1 / 0.0254));
  EXPECT_EQ(line->net, r.gnd);

  // One point is both ends; no point drops the line; an unknown net fails.
  r.open("(pt 7 8)) (width 3)) (pt 1 1) (netNameRef \"NOPE\")) ");
  ASSERT_EQ(read_line_item(r.tokens, r.design, r.report, 1, line), 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(points_of(line), (Points{{7, 8}, {7, 8}}));
  EXPECT_NE(line->first_point, line->last_point);
  EXPECT_EQ(line->net, nullptr);
  ASSERT_EQ(read_line_item(r.tokens, r.design, r.report, 1, line), 0);
  EXPECT_EQ(line, nullptr);
  EXPECT_NE(read_line_item(r.tokens, r.design, r.report, 1, line), 0);
}

// What reading one line item gave: its status, its points and width, the
// failure recorded, and its net's name and the token that follows it.
struct LineResult {
  int16_t status = 0;
  Points points;
  float width = 0.0f;
  ReasonKind failure = reason_none;
  int64_t failure_offset = 0;
  std::string next;
};

// Entered after the keyword, as in a list: the item's line is loaded. With
// `opening` the line begins with the item's "(" too, where the splitter
// recognises the usual wire; `recognised` tells whether it did.
LineResult read_one_line_item(const std::string& text, bool opening = false,
                              bool* recognised = nullptr) {
  Reading r;
  r.open(opening ? "(line " + text + "\n" : "line " + text);
  if (opening) r.next();
  r.next();
  if (recognised != nullptr) *recognised = wire_line_at_hand(r.tokens) != nullptr;
  Shape* line = nullptr;
  LineResult result;
  result.status = read_line_item(r.tokens, r.design, r.report, 1, line);
  if (line != nullptr) {
    result.points = points_of(line);
    result.width = line->width;
    // Nets of different readings differ; their names are compared instead.
    if (line->net != nullptr) result.next = line->net->name + "|";
  }
  result.failure = r.tokens.context.failure.kind;
  result.failure_offset = r.tokens.context.failure.offset;
  result.next += r.next();
  return result;
}

// The usual wire is taken in one look when the whole item is on one line
// (from the splitter's record when the line begins with it); split over
// lines it is read item by item. All give the same line and the same
// failures, at the same places, in every near miss of the usual form.
TEST(Lines, UsualFormAndItemByItemReadTheSame) {
  const std::string cases[] = {
      "(pt 1 2) (pt 3 4) (width 8) (netNameRef \"GND\")) next",
      "(PT -1.5 2e1) (Point 3 4) (WIDTH .5) (NETNAMEREF vcc)) next",
      "(pt 1 2) (pt 3 4) (width 1 mm) (netNameRef \"GND\")) next",
      "(pt 1 2) (pt 3 in) (width 8) (netNameRef \"GND\")) next",
      "(pt 1 2) (pt 3 4) (width 8) (netNameRef \"NOPE\")) next",
      "(pt 1 2) (pt 3 4) (width x) (netNameRef \"GND\")) next",
      "(pt 1 2) (pt 3 4) (width 1e40) (netNameRef \"GND\")) next",
      "(pt 1 2) (pt 99999999999 4) (width 8) (netNameRef \"GND\")) next",
      "(pt 1 2) (pt 3 4) (width 8) (netNameRef \"GND\") (pt 5 6)) next",
      "(pt 1 2) (pt 3 4) (width 8) (netNameRef \"GND\" x)) next",
      "(pt 1 2) (pt 3 4) (style 8) (netNameRef \"GND\")) next",
      "(pt 1 2) (pt 3 4) (width 8) (netNameRef \"GND\"))",
      "(pt -0 -2) (pt 123456789 -4) (width 0) (netNameRef \"GND\") ) next",
  };
  for (const std::string& text : cases) {
    std::string split = text;
    for (size_t at = split.find(") ("); at != std::string::npos; at = split.find(") (", at + 3))
      split[at + 1] = '\n';
    LineResult one_line = read_one_line_item(text);
    LineResult item_by_item = read_one_line_item(split);
    const LineResult record = read_one_line_item(text, true);
    EXPECT_EQ(record.status, item_by_item.status) << text;
    EXPECT_EQ(record.points, item_by_item.points) << text;
    EXPECT_EQ(record.width, item_by_item.width) << text;
    EXPECT_EQ(record.failure, item_by_item.failure) << text;
    EXPECT_EQ(record.next, item_by_item.next) << text;
    // Its input has one byte more before the item.
    EXPECT_EQ(record.failure_offset,
              item_by_item.failure == reason_none ? 0 : item_by_item.failure_offset + 1)
        << text;
    EXPECT_EQ(one_line.status, item_by_item.status) << text;
    EXPECT_EQ(one_line.points, item_by_item.points) << text;
    EXPECT_EQ(one_line.width, item_by_item.width) << text;
    EXPECT_EQ(one_line.failure, item_by_item.failure) << text;
    EXPECT_EQ(one_line.next, item_by_item.next) << text;
    // Splitting keeps every byte in its place: failures point at the same
    // byte.
    EXPECT_EQ(one_line.failure_offset, item_by_item.failure_offset) << text;
  }
  bool recognised = false;
  read_one_line_item(cases[0], true, &recognised);
  EXPECT_TRUE(recognised);
  read_one_line_item(cases[4], true, &recognised);
  EXPECT_TRUE(recognised);  // an unknown net: recognised, then read item by item
  const LineResult usual = read_one_line_item(cases[0]);
  EXPECT_EQ(usual.points, (Points{{1, 2}, {3, 4}}));
  EXPECT_EQ(usual.width, 8.0f);
  EXPECT_EQ(usual.next, "GND|next");
  EXPECT_EQ(read_one_line_item(cases[4]).failure, reason_not_defined);
}

TEST(Attributes, NameValueAndWhateverFollows) {
  struct Case {
    std::string text;
    std::string name;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"\"A\" \"x\")", "A", "x"},
      {"\"A\" \"x\" \"extra\" (more (deeper)))", "A", "x"},
      {"\"B\" (nested (deep) 1) \"y\")", "B", std::nullopt},
  };
  for (const Case& c : cases) {
    Reading r;
    Attribute attribute;
    r.open(c.text + " END");
    ASSERT_EQ(read_attribute(r.tokens, r.design, r.report, attribute), 0) << c.text;
    EXPECT_EQ(attribute.name, c.name);
    EXPECT_EQ(attribute.value, c.value);
    EXPECT_EQ(r.next(), "END") << c.text;
  }
}

// ---- board pads and vias ----

struct PadReading : Reading {
  PadStyle* via40 = new_pad_style(design, "V40", via_style | padstack_wanted | in_via_list);
  PadStyle* p60 = new_pad_style(design, "P60", pad_style);

  int16_t read(const std::string& text, int16_t kind) {
    open(text);
    return read_board_pad(tokens, design, report, kind, design.board_pads);
  }
};

TEST(BoardPads, FieldsAndStyleMarks) {
  PadReading r;
  ASSERT_EQ(r.read("(viaStyleRef \"V40\") (pt 1500 1500) (netNameRef \"gnd\") (rotation 45)"
                   " (isFlipped true) (other (x)))",
                   board_via),
            0);
  ASSERT_EQ(r.read("(padStyleRef \"P60\") (point 1600 1500))", board_pad), 0);
  BoardPad* pad = r.design.board_pads;
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->kind, board_pad);
  EXPECT_EQ(pad->style, r.p60);
  EXPECT_EQ(pad->net, nullptr);
  BoardPad* via = pad->next;
  ASSERT_NE(via, nullptr);
  EXPECT_EQ(via->kind, board_via);
  EXPECT_EQ(via->style, r.via40);
  EXPECT_EQ(via->position->x, 1500.0f);
  EXPECT_EQ(via->net, r.gnd);
  EXPECT_EQ(via->rotation, 45.0f);
  EXPECT_EQ(via->flipped, 1);
  // A via style is listed among the vias already; a pad style becomes a spare.
  EXPECT_EQ(r.via40->flags, via_style | padstack_wanted | in_via_list);
  EXPECT_EQ(r.p60->flags, pad_style | padstack_wanted | in_spare_list);

  // The record takes the caller's kind whichever reference names its style.
  ASSERT_EQ(r.read("(padStyleRef \"P60\") (pt 0 0))", board_via), 0);
  EXPECT_EQ(r.design.board_pads->kind, board_via);
}

TEST(BoardPads, Failures) {
  const char* cases[] = {
      "(viaStyleRef \"P60\") (pt 0 0))",  // a pad style does not answer a via reference
      "(padStyleRef \"V40\") (pt 0 0))",
      "(padStyleRef \"p60\") (pt 0 0))",  // style names keep their letter case
      "(padStyleRef \"P60\") (pt 0 0) (netNameRef \"NOPE\"))",
      "(padStyleRef \"P60\"))",          // no position
      "(pt 0 0) (netNameRef \"GND\"))",  // no style
      "(padStyleRef \"P60\") (pt 0 0 0))",
      "(padStyleRef \"P60\" extra) (pt 0 0))",
      "(padStyleRef \"P60\") (pt 0 0)",
  };
  for (const char* text : cases) {
    PadReading r;
    EXPECT_EQ(r.read(text, board_pad), 1) << text;
  }
  // The style is marked as soon as it is named, even when the pad then fails.
  PadReading r;
  EXPECT_EQ(r.read("(padStyleRef \"P60\") (netNameRef \"NOPE\"))", board_pad), 1);
  EXPECT_EQ(r.p60->flags, pad_style | padstack_wanted | in_spare_list);
}

}  // namespace
