// Tests of the shape writer: the text of every figure kind, layer names,
// offsets, mirroring and the figures that write nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/design.h"
#include "writer/frame.h"
#include "writer/shapes.h"
#include "test_support.h"

namespace {

// gtest builds a fresh fixture for each test, so figures and layers made in one test do not reach
// another. Layers 2 and 3 have a blank and parentheses in their names, which the layer name test
// relies on.
class ShapeWriter : public testing::Test {
 protected:
  ShapeWriter() {
    add_signal_layer("Top", 1);
    add_signal_layer("Inner 1", 2);
    add_signal_layer("L(1)", 3);
    add_signal_layer("Bottom", 4);
  }

  Layer* add_signal_layer(const std::string& name, int16_t number) {
    return add_numbered_layer(design, name, number, type_signal);
  }

  Shape& shape(int16_t kind, int16_t layer, float width, float height,
               const std::vector<XY>& points = {}) {
    return *make_shape(design, kind, layer, width, height, points);
  }

  // Gives all the text write_shape put on the stream, so an empty string means the figure wrote
  // nothing.
  std::string write(const Shape& figure, float x_offset = 0.0f, float y_offset = 0.0f) {
    return written([&](DesignStream& stream) {
      write_shape(design, stream, figure, x_offset, y_offset);
    });
  }

  DesignState design;
};

struct SizedCase {
  const char* label;
  int16_t kind;
  float width;
  float height;
  float x_offset;
  float y_offset;
  const char* expected;
};

TEST_F(ShapeWriter, SizedFiguresAreCentredOnTheOffsets) {
  // An oval prints as a path as wide as its smaller side, with half the difference of the sides on
  // either side of the centre: 60 by 30 gives (60 - 30) / 2 = 15, so the ends are -15 and 15. A
  // rect takes half of each side: 20 by 10 at (1, 2) runs from 1 - 10 = -9 to 11 and from 2 - 5 =
  // -3 to 7.
  const SizedCase cases[] = {
      {"wide oval", shape_oval, 60, 30, 0, 0, "    (path Top 30 -15 0 15 0)"},
      {"tall oval", shape_oval, 30, 60, 0, 0, "    (path Top 30 0 -15 0 15)"},
      {"oval off centre", shape_oval, 60, 30, 10, 5, "    (path Top 30 -5 5 25 5)"},
      {"round oval", shape_oval, 40, 40.00005f, 0, 0, "    (circle Top 40)"},
      {"round oval off centre", shape_oval, 40, 40, 5, 0, "    (circle Top 40 5 0)"},
      {"circle", shape_circle, 40, 0, 0, 0, "    (circle Top 40)"},
      {"circle with centre", shape_circle, 40, 0, 5, 0, "    (circle Top 40 5 0)"},
      {"circle with y centre", shape_circle, 40, 0, 0, -2.5f, "    (circle Top 40 0 -2.5)"},
      {"circle with tiny offset", shape_circle, 40, 0, 0.0001f, -0.0001f, "    (circle Top 40)"},
      {"rect", shape_rect, 20, 10, 1, 2, "    (rect Top -9 -3 11 7)"},
      // Corners and ends are rounded to 32-bit floats before printing (the
      // double value would print as -3195.12 and 3308.88).
      {"rect float corners", shape_rect, 6504, 0, 56.885f, 0,
       "    (rect Top -3195.11 0 3308.89 0)"},
      {"oval float ends", shape_oval, 6514, 10, 56.885f, 0,
       "    (path Top 10 -3195.11 0 3308.89 0)"},
  };
  for (const SizedCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(write(shape(c.kind, 1, c.width, c.height), c.x_offset, c.y_offset), c.expected);
  }
}

TEST_F(ShapeWriter, PointFiguresIgnoreOffsetsAndWrapTheirPoints) {
  Shape& path = shape(shape_path, 1, 10, 0, {{0, 0}, {100, 50.5f}});
  EXPECT_EQ(write(path, 7, 7), "    (path Top 10\n       0 0 100 50.5)");

  Shape& empty_path = shape(shape_path, 1, 10, 0);
  EXPECT_EQ(write(empty_path), "    (path Top 10\n      )");

  Shape& qarc = shape(shape_qarc, 1, 8, 0, {{1600, 1000}, {1500, 1100}, {1500, 1000}});
  EXPECT_EQ(write(qarc, 3, 3), "    (qarc Top 8\n      1600 1000 1500 1100 1500 1000)");

  // Items of 13 characters (14 with their blank) after a head of 6: four fit
  // before the column would pass 75.
  std::vector<XY> many(8, XY{1234.5f, 6789.5f});
  // The head and four items take 6 + 4 * 14 = 62 columns and a fifth would end at 76, so eight
  // equal points must split into two rows of four.
  Shape& polygon = shape(shape_polygon, 1, 0, 0, many);
  const std::string row = " 1234.5 6789.5 1234.5 6789.5 1234.5 6789.5 1234.5 6789.5";
  EXPECT_EQ(write(polygon), "    (polygon Top 0\n      " + row + "\n      " + row + ")");
}

TEST_F(ShapeWriter, OnlyMirroredPolygonsNegateX) {
  Shape& polygon = shape(shape_polygon, 1, 2, 0, {{3, 4}, {-5, 6}});
  // The flag turns 3 into -3 and -5 into 5 and leaves y alone. The plane below prints under the
  // same polygon keyword but keeps its x values, so the keyword does not decide the mirroring.
  polygon.mirrored = 1;
  EXPECT_EQ(write(polygon), "    (polygon Top 2\n       -3 4 5 6)");
  polygon.mirrored = 0;
  EXPECT_EQ(write(polygon), "    (polygon Top 2\n       3 4 -5 6)");

  Shape& plane = shape(shape_plane, 1, 0, 0, {{3, 4}});
  plane.mirrored = 1;
  EXPECT_EQ(write(plane), "    (polygon Top 0\n       3 4)");
}

TEST_F(ShapeWriter, LayerNames) {
  EXPECT_EQ(write(shape(shape_path, all_signal_layers, 5, 0, {{1, 2}})),
            "    (path signal 5\n       1 2)");
  EXPECT_EQ(write(shape(shape_polygon, all_plane_layers, 0, 0, {{1, 2}})),
            "    (polygon power 0\n       1 2)");
  // The literal is split because a hex escape takes in all hex digits that follow: joined up, the
  // 1 of the layer name would become part of the escape.
  EXPECT_EQ(write(shape(shape_circle, 2, 10, 0)), "    (circle Inner\x1f"
                                                  "1 10)");
  EXPECT_EQ(write(shape(shape_rect, 3, 2, 2)), "    (rect 'L(1)' -1 -1 1 1)");
  // The layer records keep their names: the quoting works on a copy.
  EXPECT_EQ(find_layer_by_number(design, 2)->name, "Inner 1");
  EXPECT_EQ(find_layer_by_number(design, 3)->name, "L(1)");
}

TEST_F(ShapeWriter, UnknownLayerOrKindWritesNothing) {
  // No layer of the fixture has number 99 or 0, so even the opening parenthesis must be missing.
  EXPECT_EQ(write(shape(shape_path, 99, 10, 0, {{1, 2}})), "");
  EXPECT_EQ(write(shape(shape_circle, 0, 10, 0)), "");
  // The braces give all three values one type, which the deduced list of the loop needs.
  for (int16_t kind : {int16_t{shape_none}, int16_t{0}, int16_t{8}}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(write(shape(kind, 1, 10, 10, {{1, 2}})), "");
  }
}

}  // namespace
