// Tests of the structure section writer: the whole section of a small board,
// the lines chosen by the file units, the boundary rectangle and the chained
// outline path, planes, keepouts, layer rules and the via lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "writer/frame.h"
#include "writer/structure.h"
#include "test_support.h"

namespace {

// Follows the next links up to null, so the list must be properly ended; a shape without points
// gives an empty vector.
std::vector<XY> points_of(const Shape& shape) {
  std::vector<XY> points;
  for (const Point* point = shape.first_point; point != nullptr; point = point->next)
    points.push_back({point->x, point->y});
  return points;
}

// Fixture for the whole section and for the boundary alone. Tests fill the design, call
// structure() or boundary(), and then look at the status, at output and messages, and at the shape
// left in design.boundary_shape.
class StructureWriter : public testing::Test {
 protected:
  StructureWriter() {
    design.file_units = "mil";
    // The outline items lie on this layer, and its name is the one the expected boundary paths
    // carry. Its type keeps it out of the layer blocks, which the layer stack test checks.
    Layer* board = add_layer(design, "signal");
    board->layer_number = board_layer;
    board->layer_type = type_board;
  }

  // The layer starts with no rule values, so a test sees just the rule lines whose values it sets
  // itself.
  Layer* layer(const std::string& name, int16_t number, int16_t type) {
    return add_layer_without_rules(design, name, number, type);
  }

  Shape* shape(int16_t kind, int16_t layer_code, float width, const std::vector<XY>& points) {
    return make_shape(design, kind, layer_code, width, 0.0f, points);
  }

  // An outline item read after every earlier one (it becomes the head).
  Shape* outline(const std::vector<XY>& points, float width = 0.0f) {
    Shape* made = shape(shape_path, board_layer, width, points);
    push_shape(design.outline_shapes, made);
    return made;
  }

  // Four edges of a 1000 by 500 board, drawn head to tail. The last one becomes the list head, so
  // the chain starts with (0, 500) to (0, 0). Both ends of each edge are kept, which is why the
  // expected paths have eight points with the corners doubled.
  void square_outline() {
    outline({{0, 0}, {1000, 0}});
    outline({{1000, 0}, {1000, 500}});
    outline({{1000, 500}, {0, 500}});
    outline({{0, 500}, {0, 0}});
  }

  // Runs `write` with the design file and the report going to temporary
  // files; keeps both texts and gives the status.
  int16_t run(const std::function<int16_t(DesignStream&, Report&)>& write) {
    // Both texts are replaced on each run, so a test that runs twice must check the first result
    // before starting the second.
    WrittenFiles files = write_to_files(write);
    output = std::move(files.output);
    messages = std::move(files.messages);
    return files.status;
  }

  int16_t structure() {
    return run([&](DesignStream& stream, Report& report) {
      return write_structure(design, stream, report);
    });
  }

  int16_t boundary() {
    return run([&](DesignStream& stream, Report& report) {
      return write_boundary(design, stream, report);
    });
  }

  // A failed run leaves boundary_shape null, which reads here as an empty list instead of being
  // dereferenced.
  std::vector<XY> boundary_points() const {
    return design.boundary_shape == nullptr ? std::vector<XY>{} : points_of(*design.boundary_shape);
  }

  // The text of the section between `from` and the next `to`, both included.
  std::string between(const std::string& from, const std::string& to) const {
    // The search for the end begins behind `from`, so an end text that also occurs inside `from`
    // does not cut the result short. A missing start gives an empty string and a missing end gives
    // the rest of the output.
    size_t start = output.find(from);
    if (start == std::string::npos) return "";
    size_t end = output.find(to, start + from.size());
    return end == std::string::npos ? output.substr(start) : output.substr(start, end + to.size() - start);
  }

  // Differs from the numbers the tests give their own layers (1, 2, 3 and 20), so a lookup by
  // number finds one layer.
  static constexpr int16_t board_layer = 9;
  DesignState design;
  std::string output;
  std::string messages;
};

TEST_F(StructureWriter, WritesTheWholeSectionOfASmallBoard) {
  square_outline();
  design.board_edge_clearance = 15.0f;
  Layer* top = layer("Top", 1, type_signal);
  // Just three rule values are set, so the Top block has a direction, a width and one clearance
  // line; the clearances left alone print nothing.
  top->direction = direction_horizontal;
  top->width = 8.0f;
  top->line_to_line_clearance = 6.5f;
  Layer* ground = layer("GND", 2, type_plane);
  ground->plane_net = new_net(design, "GND");
  // The two list flags decide where a style is named: this one goes on the via line, and P1 below
  // goes into the spare list inside it.
  new_pad_style(design, "V1", via_style | padstack_wanted | in_via_list);
  PadStyle* spare = new_pad_style(design, "P1", pad_style);
  spare->flags |= padstack_wanted | in_spare_list;

  EXPECT_EQ(structure(), 0);
  EXPECT_EQ(messages, "# Writing structure section.\n");
  // The rectangle is the outline box grown by 5 percent of its larger side, 1000 * 0.05 = 50, on
  // all four sides: -50 to 1050 in x and -50 to 550 in y.
  EXPECT_EQ(output,
            " (structure \n"
            "   (rule (clearance 12)) \n"
            "  (boundary\n"
            "   (rect pcb -50 -50 1050 550)\n"
            "  )\n"
            "  (boundary\n"
            "    (path signal 0\n"
            "       0 500 0 0 0 0 1000 0 1000 0 1000 500 1000 500 0 500)\n"
            "    (rule (clearance 15))\n"
            "  )\n"
            "  (layer Top\n"
            "   (type signal)\n"
            "   (direction horizontal)\n"
            "   (rule (width 8))\n"
            "   (rule (clearance 6.5 (type wire_wire)))\n"
            "  )\n"
            "  (layer GND\n"
            "   (type power)\n"
            "   (use_net GND)\n"
            "  )\n"
            "  (grid via .1)\n"
            "  (grid wire .1)\n"
            "  (rule (width 10))\n"
            "  (via  V1\n"
            "    (spare P1\n"
            "    )\n"
            "  )\n"
            " )\n");
}

// The default clearance is one length in three units: 12 mil is 0.012 inch or 0.3048 mm. The unit
// name is matched whatever its case, and a width of -1 stands for not given, which brings in the
// default of the unit.
TEST_F(StructureWriter, FileUnitsChooseClearanceGridsAndDefaultWidth) {
  struct Case {
    std::optional<std::string> units;
    float default_width;
    std::string clearance;
    std::string grids_and_width;
  };
  const Case cases[] = {
      {"in", -1.0f, "   (rule (clearance 0.012)) \n",
       "  (grid via .0001)\n  (grid wire .0001)\n  (rule (width .01))\n"},
      {"IN", 0.008f, "   (rule (clearance 0.012)) \n",
       "  (grid via .0001)\n  (grid wire .0001)\n  (rule (width 0.008))\n"},
      {"mil", -1.0f, "   (rule (clearance 12)) \n",
       "  (grid via .1)\n  (grid wire .1)\n  (rule (width 10))\n"},
      {"mm", -1.0f, "   (rule (clearance 0.3048)) \n",
       "  (grid via .01)\n  (grid wire .01)\n  (rule (width .25))\n"},
      {"Mm", 0.2f, "   (rule (clearance 0.3048)) \n",
       "  (grid via .01)\n  (grid wire .01)\n  (rule (width 0.2))\n"},
      // Any value other than exactly -1 counts as given, negative ones too.
      {"mil", -5.0f, "   (rule (clearance 12)) \n",
       "  (grid via .1)\n  (grid wire .1)\n  (rule (width -5))\n"},
      {"mil", 0.0f, "   (rule (clearance 12)) \n",
       "  (grid via .1)\n  (grid wire .1)\n  (rule (width 0))\n"},
      // A design without file units is written in mil.
      {std::nullopt, -1.0f, "   (rule (clearance 12)) \n",
       "  (grid via .1)\n  (grid wire .1)\n  (rule (width 10))\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units.value_or("(none)"));
    // Writing the boundary marks outline items as chained and may reverse their points, so each
    // case starts from a newly drawn outline.
    design.outline_shapes = nullptr;
    square_outline();
    design.file_units = c.units;
    design.default_width = c.default_width;
    ASSERT_EQ(structure(), 0);
    EXPECT_EQ(output.substr(0, output.find("  (boundary")), " (structure \n" + c.clearance);
    // The grid lines end in a single parenthesis, so the first double one closes the width rule
    // and the slice holds exactly the three lines compared.
    EXPECT_EQ(between("  (grid", "))\n"), c.grids_and_width);
  }
}

TEST_F(StructureWriter, BoardEdgeClearanceIsWrittenUnlessExactlyMinusOne) {
  square_outline();
  design.board_edge_clearance = -1.0f;
  ASSERT_EQ(boundary(), 0);
  // The default clearance rule belongs to the whole section and not to boundary(), so here the
  // word can be searched for in the entire output.
  EXPECT_EQ(output.find("(rule"), std::string::npos);
  design.outline_shapes = nullptr;
  square_outline();
  design.board_edge_clearance = -5.0f;
  ASSERT_EQ(boundary(), 0);
  EXPECT_NE(output.find("0 500)\n    (rule (clearance -5))\n  )\n"), std::string::npos);
}

// The message goes to the report, while the design file stops where the failure was found: the
// lines already written stay and the section is not closed.
TEST_F(StructureWriter, NoOutlineIsMessage18AndFailure) {
  EXPECT_EQ(structure(), 1);
  EXPECT_EQ(messages,
            "# Writing structure section.\n"
            "# ERROR: No board outline.  Make sure the board layer is enabled and the outline "
            "is contiguous.\n");
  EXPECT_EQ(output, " (structure \n   (rule (clearance 12)) \n");
  EXPECT_EQ(design.boundary_shape, nullptr);

  // Outline items without a single point give no outline either.
  outline({});
  EXPECT_EQ(boundary(), 1);
  EXPECT_NE(messages.find("No board outline"), std::string::npos);
  EXPECT_EQ(output, "");
}

// The two edges do not touch, so the chain holds one of them, yet the rectangle covers both: it is
// worked out from the outline items and not from the chained path.
TEST_F(StructureWriter, MarginIsFivePercentOfTheLargerExtentInDoublePrecision) {
  outline({{0, 0}, {1000, 0}});
  outline({{1000, 500}, {0, 500}});
  ASSERT_EQ(boundary(), 0);
  EXPECT_EQ(between("  (boundary", "  )\n"), "  (boundary\n   (rect pcb -50 -50 1050 550)\n  )\n");

  // Worked in single precision, the margin of this extent would be one unit
  // in the last place smaller, which shows in the sixth digit of min x.
  design.outline_shapes = nullptr;
  // The x extent is 1774.53 and its margin 88.7265. Min x becomes 90.8615 - 88.7265 = 2.13498 and
  // max y becomes 100 + 88.7265, printed as 188.727.
  outline({{90.86148834228516f, 0}, {1865.3917236328125f, 100}});
  ASSERT_EQ(boundary(), 0);
  EXPECT_EQ(between("  (boundary", "  )\n"),
            "  (boundary\n   (rect pcb 2.13498 -88.7265 1954.12 188.727)\n  )\n");
}

TEST_F(StructureWriter, RectangleCoversEveryItemAndStartsAtTheFirstPoint) {
  // All points negative: the box must not start at zero.
  outline({{-300, -200}, {-100, -200}});
  // The box spans -300 to -100 in x and -200 to -100 in y, so the margin is 200 * 0.05 = 10. A box
  // begun at zero would give a max x above zero instead of -90.
  outline({{-100, -200}, {-100, -120}, {-140, -100}});
  ASSERT_EQ(boundary(), 0);
  EXPECT_NE(output.find("(rect pcb -310 -210 -90 -90)"), std::string::npos);
}

// From the end of the current item the chain takes the first free item in the list that has an end
// near it, reversing that item if its last point is the near one.
TEST_F(StructureWriter, ChainsItemsDrawnHeadToTailOrBackwards) {
  struct Case {
    const char* what;
    std::vector<std::vector<XY>> items;  // in reading order
    std::vector<XY> path;
  };
  // In "some backwards" the chain starts with (0, 10) to (0, 0). The item ending at (0, 0) is
  // turned round and leads to (10, 0), the next fits as drawn and leads to (10, 10), and the last
  // is turned round to finish at (0, 10).
  const Case cases[] = {
      {"head to tail",
       {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}},
       {{0, 10}, {0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}},
      {"some backwards",
       {{{10, 0}, {0, 0}}, {{10, 0}, {10, 10}}, {{0, 10}, {10, 10}}, {{0, 10}, {0, 0}}},
       {{0, 10}, {0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}},
      {"arc path reversed whole",
       {{{0, 0}, {5, 5}, {10, 0}}, {{0, -5}, {10, 0}}},
       {{0, -5}, {10, 0}, {10, 0}, {5, 5}, {0, 0}}},
      // Items are taken in list order (newest first), not by best fit: the
      // backwards item read later wins over the forward one read earlier.
      {"list order decides",
       {{{0, 0}, {2, 2}}, {{4, 4}, {0, 0}}, {{9, 9}, {0, 0}}},
       {{9, 9}, {0, 0}, {0, 0}, {4, 4}}},
      // Near only because the float difference rounds down to the tolerance.
      {"near after rounding",
       {{{-1e-8f, 0}, {-50, 0}}, {{30, 30}, {1, 0}}},
       {{30, 30}, {1, 0}, {-1e-8f, 0}, {-50, 0}}},
      // An item both of whose ends touch the end is taken as it is.
      {"first point tested first",
       {{{0, 0}, {7, 7}, {0.5f, 0.5f}}, {{5, 5}, {0, 0}}},
       {{5, 5}, {0, 0}, {0, 0}, {7, 7}, {0.5f, 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    design.outline_shapes = nullptr;
    // The items are pushed to the front in turn, so the one given last is the list head and the
    // start of the chain.
    for (const auto& points : c.items) outline(points);
    ASSERT_EQ(boundary(), 0);
    EXPECT_EQ(boundary_points(), c.path);
  }
}

TEST_F(StructureWriter, JoinToleranceIsTheCurrentItemsWidthOrOneUnit) {
  struct Case {
    const char* what;
    float width;  // of the item the chain is at
    XY next_start;
    bool joined;
  };
  // The limit itself still joins: with width 10, a start at 110 against an end at 100 differs by
  // exactly 10 and is taken, while 110.5 is not. A positive width below one unit is used as it is,
  // so a gap of 0.5 fails against 0.25.
  const Case cases[] = {
      {"width 0, within one unit", 0.0f, {101, 99}, true},
      {"width 0, beyond one unit in x", 0.0f, {101.01f, 100}, false},
      {"width 0, beyond one unit in y", 0.0f, {100, 98.9f}, false},
      {"width 10, within 10", 10.0f, {110, 90}, true},
      {"width 10, beyond 10", 10.0f, {110.5f, 100}, false},
      {"negative width counts as one unit", -20.0f, {101, 101}, true},
      {"width 0.25 is tighter than one unit", 0.25f, {100.5f, 100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    design.outline_shapes = nullptr;
    outline({c.next_start, {200, 200}}, 10.0f);  // its own width plays no part
    outline({{0, 0}, {100, 100}}, c.width);      // the head: the chain starts here
    ASSERT_EQ(boundary(), 0);
    // Joined, the path holds two points from each item; otherwise just those of the head. The item
    // behind the head must carry the chained mark in the first case and stay free in the second.
    EXPECT_EQ(boundary_points().size(), c.joined ? 4u : 2u);
    EXPECT_EQ(design.outline_shapes->next->chained != 0, c.joined);
  }
}

TEST_F(StructureWriter, TwoOutlineRectanglesChainOnlyTheNewestInThePath) {
  // A board with a cut-out drawn apart: the outer rectangle first, the
  // cut-out later, so the chain starts on the cut-out.
  outline({{0, 0}, {1000, 0}});
  outline({{1000, 0}, {1000, 1000}});
  outline({{1000, 1000}, {0, 1000}});
  outline({{0, 1000}, {0, 0}});
  outline({{400, 400}, {600, 400}});
  outline({{600, 400}, {600, 600}});
  outline({{600, 600}, {400, 600}});
  outline({{400, 600}, {400, 400}});
  ASSERT_EQ(boundary(), 0);
  // The rectangle takes in both drawings, so its margin comes from the outer one, 1000 * 0.05 =
  // 50, although the path follows the cut-out.
  EXPECT_NE(output.find("(rect pcb -50 -50 1050 1050)"), std::string::npos);
  std::vector<XY> path = boundary_points();
  ASSERT_EQ(path.size(), 8u);
  for (const XY& p : path) EXPECT_TRUE(p.x >= 400 && p.x <= 600 && p.y >= 400 && p.y <= 600);
  int chained = 0;
  // Adds up the flags, which are 1 for a chained item: the four cut-out edges count and the outer
  // edges stay at 0.
  for (Shape* item = design.outline_shapes; item != nullptr; item = item->next) chained += item->chained;
  EXPECT_EQ(chained, 4);
}

// The chain as a walk of the whole list at every step: the behaviour the
// endpoint index must reproduce exactly.
bool near_in_test(const Point& a, const Point& b, float tolerance) {
  // A NaN width fails the comparison just as zero and negative widths do, so all three fall back
  // to one unit.
  float limit = tolerance > 0.0f ? tolerance : 1.0f;
  // Two infinities of the same sign subtract to NaN, which fails the test, so a point at infinity
  // is not near even to itself.
  return std::fabs(a.x - b.x) <= limit && std::fabs(a.y - b.y) <= limit;
}

// Turns the links round in place by moving each point to the front of a new list: A, B, C becomes
// A, then B A, then C B A. The walk stops at last_point instead of relying on its next link being
// null.
void reverse_in_test(Shape& shape) {
  Point* reversed = nullptr;
  Point* last = shape.last_point;
  for (Point* point = shape.first_point; point != nullptr;) {
    // Must be read before the next line overwrites the link, or the rest of the list would be
    // lost.
    Point* following = point == last ? nullptr : point->next;
    point->next = reversed;
    reversed = point;
    point = following;
  }
  // The old first point is the new last one, so it has to be saved here before first_point is
  // replaced.
  shape.last_point = shape.first_point;
  shape.first_point = reversed;
}

// Appends the points of `item` to the destination, looks for a free item near its end, and repeats
// from there. A null or already chained start adds nothing, and the loop must end because each
// round marks one more item.
void walking_chain(DesignState& design, Shape* item, Shape& destination) {
  while (item != nullptr && !item->chained) {
    // End and width are taken from the current item before its points are appended; together they
    // decide which item may follow.
    Point* end = item->last_point;
    float width = item->width;
    Point* last = item->last_point;
    for (Point* point = item->first_point; point != nullptr;) {
      // The successor is fetched first because appending the point may change its next link.
      Point* following = point == last ? nullptr : point->next;
      append_point(&destination, point);
      point = following;
    }
    // Ends the destination list at its last point, so that no link left from the item it came from
    // leads on into other points.
    if (destination.last_point != nullptr) destination.last_point->next = nullptr;
    // Marked before the search, so a closed item whose own first point lies at its end cannot
    // follow itself.
    item->chained = 1;
    // An item without points has no end to go on from: it is marked as chained and the chain
    // stops.
    if (end == nullptr) break;
    Shape* next = nullptr;
    for (Shape* other = design.outline_shapes; other != nullptr; other = other->next) {
      if (other->chained || other->first_point == nullptr) continue;
      // The first point is tested before the last one, and the first item to pass ends the walk.
      // Both choices affect the result, so the indexed version must make them in the same order.
      if (near_in_test(*other->first_point, *end, width)) {
        next = other;
        break;
      }
      if (near_in_test(*other->last_point, *end, width)) {
        // Once reversed, the item begins at the joint and its far end becomes the end for the next
        // round.
        reverse_in_test(*other);
        next = other;
        break;
      }
    }
    item = next;
  }
}

// A tangle of outline items on a coarse grid, many ends near several others,
// some just inside or outside the tolerance, a few with odd widths and
// coordinates far away or not finite.
void random_outline(DesignState& design, uint32_t seed, int items) {
  // The generator depends on the seed alone, so two calls with the same arguments build the same
  // outline in two designs. The comparison test rests on this.
  std::mt19937 random(seed);
  auto coordinate = [&]() -> float {
    int pick = std::uniform_int_distribution<int>(0, 99)(random);
    if (pick == 0) return 1e30f;
    if (pick == 1 && seed % 3 == 0) return std::numeric_limits<float>::infinity();
    float base = float(std::uniform_int_distribution<int>(0, 12)(random) * 5);
    // The base is a multiple of 5 from 0 to 60. The nudges 0.999 and 1.001 fall on either side of
    // the one unit tolerance, and 9.5 and 10.5 on either side of a width of 10.
    const float nudges[] = {0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 0.999f, 1.001f, 9.5f, 10.0f, 10.5f};
    return base + nudges[std::uniform_int_distribution<int>(0, 9)(random)];
  };
  // One board in four has an item so wide that it reaches everything.
  const float widths[] = {0.0f, 0.0f, 0.0f, 0.5f, 2.0f, 10.0f, -3.0f,
                          std::numeric_limits<float>::quiet_NaN(), seed % 4 == 0 ? 1e6f : 3.0f};
  for (int i = 0; i < items; ++i) {
    Shape* shape = new_shape(design);
    shape->kind = shape_path;
    shape->layer = 9;
    int pick = std::uniform_int_distribution<int>(0, 99)(random);
    // Picks below 80 use the first four entries, so most items are 0 or 0.5 wide. The other twenty
    // picks spread over all nine entries and bring in the odd widths.
    shape->width = widths[pick < 80 ? pick % 4 : pick % 9];
    // Now and then an item gets a width that reaches all the grid coordinates but not those at
    // 1e30.
    if (std::uniform_int_distribution<int>(0, 199)(random) == 0) shape->width = 5e5f;
    int points = std::uniform_int_distribution<int>(0, 9)(random) == 0 ? 5 : 2;
    int rare = std::uniform_int_distribution<int>(0, 99)(random);
    // Replaces the count chosen above. With a single point both ends of the item are the same
    // point; with none the item cannot be joined, and it stops the chain if it is the head.
    if (rare < 2) points = 1;
    if (rare == 2) points = 0;
    for (int p = 0; p < points; ++p) append_point(shape, new_point(design, coordinate(), coordinate()));
    push_shape(design.outline_shapes, shape);
  }
}

// Lists the flags in list order, so two designs built alike can be compared item by item.
std::vector<int> chained_flags(const DesignState& design) {
  std::vector<int> flags;
  for (Shape* item = design.outline_shapes; item != nullptr; item = item->next)
    flags.push_back(item->chained);
  return flags;
}

std::vector<std::pair<float, float>> chain_of(const Shape& shape) {
  std::vector<std::pair<float, float>> points;
  for (const Point* point = shape.first_point; point != nullptr; point = point->next)
    points.emplace_back(point->x, point->y);
  return points;
}

TEST(ChainOutline, GivesTheSameChainAsWalkingTheWholeList) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    // Gives 20 to 380 items in steps of 60; seed 6, for example, gives 20 + 6 * 60 = 380.
    int items = 20 + int(seed % 7) * 60;
    // Chaining marks items, reverses them and relinks points, so each method needs its own copy of
    // the outline.
    DesignState indexed, walked;
    random_outline(indexed, seed, items);
    random_outline(walked, seed, items);
    Shape indexed_path, walked_path;
    chain_outline(indexed, indexed.outline_shapes, indexed_path);
    walking_chain(walked, walked.outline_shapes, walked_path);
    auto a = chain_of(indexed_path), b = chain_of(walked_path);
    // Has to stop the test on a difference, because the loop below indexes both lists up to the
    // size of the first.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      // NaN coordinates never occur; infinities compare equal to themselves.
      ASSERT_EQ(a[i], b[i]) << "at point " << i;
    }
    // Two items can have equal coordinates. The flags show whether the same one was taken even
    // where the chains look alike.
    ASSERT_EQ(chained_flags(indexed), chained_flags(walked));
  }
}

TEST(ChainOutline, ChainsALargeShuffledOutlineWithoutDeepRecursion) {
  // A polygon of many edges read in random order, half of them backwards.
  constexpr int edges = 100000;
  DesignState design;
  std::mt19937 random(7);
  std::vector<int> order(edges);
  for (int i = 0; i < edges; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  // The modulo makes the corner after the last edge equal to corner 0, and edges that meet compute
  // the same floats. Neighbouring corners lie about 6.28 units apart, well beyond the one unit
  // tolerance, so a joint cannot skip to the next corner.
  auto corner = [](int i) {
    double angle = 2.0 * 3.141592653589793 * (i % edges) / edges;
    return XY{float(100000.0 * std::cos(angle)), float(100000.0 * std::sin(angle))};
  };
  for (int i : order) {
    XY a = corner(i), b = corner(i + 1);
    // Swapping the ends makes the edge run backwards, so the chain has to reverse it.
    if (random() % 2) std::swap(a, b);
    Shape* shape = new_shape(design);
    shape->kind = shape_path;
    append_point(shape, new_point(design, a.x, a.y));
    append_point(shape, new_point(design, b.x, b.y));
    push_shape(design.outline_shapes, shape);
  }
  Shape path;
  chain_outline(design, design.outline_shapes, path);
  size_t count = 0;
  for (const Point* point = path.first_point; point != nullptr; point = point->next) ++count;
  // Each edge gives both of its points, so 200000 points mean that the chain went all the way
  // round.
  EXPECT_EQ(count, size_t(2 * edges));
  for (Shape* item = design.outline_shapes; item != nullptr; item = item->next)
    ASSERT_EQ(item->chained, 1);
}

TEST(PointsNear, ComparesEachAxisWithTheToleranceOrOneUnit) {
  struct Case {
    XY a, b;
    float tolerance;
    bool near;
  };
  // The limit applies to each axis by itself: (3, 3) is near (0, 0) at tolerance 3 although the
  // straight distance is about 4.24.
  const Case cases[] = {
      {{0, 0}, {1, 1}, 0.0f, true},        {{0, 0}, {1.0001f, 0}, 0.0f, false},
      {{0, 0}, {0, -1}, -4.0f, true},      {{0, 0}, {3, 3}, 3.0f, true},
      {{0, 0}, {3, 3.01f}, 3.0f, false},   {{5, 5}, {5.2f, 5}, 0.1f, false},
      {{0, 0}, {0.5f, 0}, std::numeric_limits<float>::quiet_NaN(), true},
  };
  for (const Case& c : cases) {
    Point a{c.a.x, c.a.y, nullptr}, b{c.b.x, c.b.y, nullptr};
    EXPECT_EQ(points_near(a, b, c.tolerance), c.near) << c.b.x << " " << c.b.y << " " << c.tolerance;
    // The answer must not depend on which point is passed first.
    EXPECT_EQ(points_near(b, a, c.tolerance), c.near);
  }
}

// The net list starts with the net of the layer and adds the net of each drawn plane without
// dropping repeats, hence GND three times. The drawn planes follow newest first, and the outline
// comes last as one more plane.
TEST_F(StructureWriter, PlaneLayerGetsItsPlanesAndTheOutlineAsPlaneOfItsNet) {
  square_outline();
  Layer* plane = layer("Power", 2, type_plane);
  Net* ground = new_net(design, "GND");
  plane->plane_net = ground;
  // Added after Power but numbered below it. The block of Top is written earlier, so it stays out
  // of the text compared here.
  layer("Top", 1, type_signal);
  Shape* first = shape(shape_plane, 2, 0.0f, {{10, 10}, {20, 10}, {20, 20}});
  first->net = ground;
  push_shape(design.plane_shapes, first);
  // Has no net, so it appears neither in the net list nor as a plane block.
  Shape* without_net = shape(shape_plane, 2, 0.0f, {{1, 1}, {2, 2}});
  push_shape(design.plane_shapes, without_net);
  // Has a net but lies on a signal layer, so it gets no plane block under Power.
  Shape* on_signal = shape(shape_plane, 1, 0.0f, {{3, 3}, {4, 4}});
  on_signal->net = ground;
  push_shape(design.plane_shapes, on_signal);
  Shape* second = shape(shape_plane, 2, 5.0f, {{30, 30}, {40, 30}, {40, 40}});
  second->net = ground;
  push_shape(design.plane_shapes, second);

  ASSERT_EQ(structure(), 0);
  EXPECT_EQ(between("  (layer Power", "  (grid"),
            "  (layer Power\n"
            "   (type power)\n"
            "   (use_net GND GND GND)\n"
            "  )\n"
            "  (plane GND\n"
            "    (polygon Power 5\n"
            "       30 30 40 30 40 40)\n"
            "  )\n"
            "  (plane GND\n"
            "    (polygon Power 0\n"
            "       10 10 20 10 20 20)\n"
            "  )\n"
            "  (plane GND\n"
            "    (polygon Power 1\n"
            "       0 500 0 0 0 0 1000 0 1000 0 1000 500 1000 500 0 500)\n"
            "  )\n"
            "  (grid");
  // The boundary shape itself is changed to serve as the outline plane. It was already printed as
  // a path of width 0, and afterwards it has the kind, layer and net of the plane and a width of
  // 1.
  ASSERT_NE(design.boundary_shape, nullptr);
  EXPECT_EQ(design.boundary_shape->kind, shape_plane);
  EXPECT_EQ(design.boundary_shape->layer, 2);
  EXPECT_EQ(design.boundary_shape->net, ground);
  EXPECT_EQ(design.boundary_shape->width, 1.0f);
}

// An outline plane needs both a net on the layer and a drawn plane with a net. P1 lacks the drawn
// plane and P2 the layer net, so neither gets one and the boundary shape remains a path.
TEST_F(StructureWriter, PlaneLayerWithoutPlanesOrWithoutNetWritesNoOutlinePlane) {
  square_outline();
  Layer* with_net = layer("P1", 2, type_plane);
  with_net->plane_net = new_net(design, "VCC");
  layer("P2", 3, type_plane);
  Net* ground = new_net(design, "GND");
  Shape* drawn = shape(shape_plane, 3, 0.0f, {{1, 1}, {2, 1}, {2, 2}});
  drawn->net = ground;
  push_shape(design.plane_shapes, drawn);
  ASSERT_EQ(structure(), 0);
  EXPECT_EQ(between("  (layer P1", "  (grid"),
            "  (layer P1\n   (type power)\n   (use_net VCC)\n  )\n"
            "  (layer P2\n   (type power)\n   (use_net GND)\n  )\n"
            "  (plane GND\n    (polygon P2 0\n       1 1 2 1 2 2)\n  )\n"
            "  (grid");
  EXPECT_EQ(design.boundary_shape->kind, shape_path);
}

TEST_F(StructureWriter, PlaneNetNamesAreQuotedLikeEveryName) {
  square_outline();
  Layer* plane = layer("Plane 1", 2, type_plane);
  Net* net = new_net(design, "Main GND");
  plane->plane_net = net;
  Shape* drawn = shape(shape_plane, 2, 0.0f, {{1, 1}});
  // The drawn plane has another net than its layer, so the test can tell its block from that of
  // the outline plane, which takes the layer net.
  drawn->net = new_net(design, "A(1)");
  push_shape(design.plane_shapes, drawn);
  ASSERT_EQ(structure(), 0);
  EXPECT_NE(output.find("  (layer Plane\x1f" "1\n"), std::string::npos);
  EXPECT_NE(output.find("   (use_net Main\x1fGND 'A(1)')\n"), std::string::npos);
  EXPECT_NE(output.find("  (plane 'A(1)'\n"), std::string::npos);
  EXPECT_NE(output.find("  (plane Main\x1fGND\n"), std::string::npos);
  // After the run the net record itself holds the replaced blank, so code that reads the name
  // later sees the changed text.
  EXPECT_EQ(net->name, "Main\x1fGND");
}

TEST_F(StructureWriter, LayerStackWritesSignalAndPlaneLayersWithTheirRules) {
  square_outline();
  Layer* top = layer("Top", 1, type_signal);
  top->direction = direction_vertical;
  // Zero is a real width and gets its line. Among the clearances -1 means not set and drops the
  // line, while -6 is written as it stands.
  top->width = 0.0f;
  top->pad_to_pad_clearance = 1.0f;
  top->pad_to_line_clearance = 2.0f;
  top->line_to_line_clearance = -1.0f;
  top->via_to_pad_clearance = 4.0f;
  top->via_to_line_clearance = 5.0f;
  top->via_to_via_clearance = -6.0f;
  layer("Silk", 20, type_other);
  Layer* inner = layer("Inner", 2, type_signal);
  inner->direction = direction_off;
  Layer* odd = layer("Odd", 3, type_signal);
  // A direction value the writer does not know leaves out the direction line; the rest of the
  // block is still written.
  odd->direction = 7;
  ASSERT_EQ(structure(), 0);
  EXPECT_EQ(between("  (layer Top", "  (grid"),
            "  (layer Top\n"
            "   (type signal)\n"
            "   (direction vertical)\n"
            "   (rule (width 0))\n"
            "   (rule (clearance 1 (type pin_pin pin_smd smd_smd)))\n"
            "   (rule (clearance 2 (type pin_wire smd_wire)))\n"
            "   (rule (clearance 4 (type smd_via pin_via)))\n"
            "   (rule (clearance 5 (type via_wire)))\n"
            "   (rule (clearance -6 (type via_via)))\n"
            "  )\n"
            "  (layer Inner\n   (type signal)\n   (direction off)\n  )\n"
            "  (layer Odd\n   (type signal)\n  )\n"
            "  (grid");
  EXPECT_EQ(output.find("Silk"), std::string::npos);
  EXPECT_EQ(output.find("(layer signal"), std::string::npos);
}

TEST_F(StructureWriter, KeepoutsOnSignalAndPlaneLayersOnly) {
  square_outline();
  layer("Top", 1, type_signal);
  layer("Power", 2, type_plane);
  layer("Silk", 20, type_other);
  struct Keepout {
    int16_t layer;
    float x;
  };
  // Read in this order; written newest first.
  const Keepout keepouts[] = {{all_signal_layers, 1},  {20, 2}, {1, 3}, {55, 4},
                              {all_plane_layers, 5}, {2, 6}};
  for (const Keepout& k : keepouts)
    push_shape(design.keepout_shapes, shape(shape_polygon, k.layer, 0.0f, {{k.x, 0}}));
  ASSERT_EQ(structure(), 0);
  EXPECT_EQ(between("  (keepout", "  (grid"),
            "  (keepout\n    (polygon Power 0\n       6 0)\n   )\n"
            "  (keepout\n    (polygon Top 0\n       3 0)\n   )\n"
            "  (keepout\n    (polygon signal 0\n       1 0)\n   )\n"
            "  (grid");
}

TEST_F(StructureWriter, ViaListNamesViaStylesAndSpareListTheOtherStyles) {
  square_outline();
  // A via style named like a pad style is listed under its generated name.
  new_pad_style(design, "SAME", pad_style)->flags |= in_spare_list;
  PadStyle* via = new_pad_style(design, "SAME", via_style | padstack_wanted | in_via_list);
  // Twelve names are enough to push the via list past one line. Styles are listed newest first, so
  // VIA_11 leads and the style named SAME comes last, right before the line break checked below.
  for (int i = 0; i < 12; ++i)
    new_pad_style(design, "VIA_" + std::to_string(i), via_style | padstack_wanted | in_via_list);
  // Carries the spare flag and so is listed, with its blank replaced. The next style lacks the
  // flag and must not appear anywhere in the lists.
  new_pad_style(design, "Round 40", pad_style | in_spare_list);
  new_pad_style(design, "unused", pad_style);
  ASSERT_EQ(structure(), 0);
  // The end text needs exactly two blanks before the parenthesis, so the slice runs past the
  // deeper one that closes the spare list and stops at the end of the via block.
  std::string lists = between("  (via ", "\n  )\n");
  std::string via_name = via_padstack_name(design, *via);
  EXPECT_NE(via_name, "SAME");
  EXPECT_NE(lists.find(" " + via_name + "\n"), std::string::npos);
  EXPECT_EQ(lists.find("unused"), std::string::npos);
  EXPECT_NE(lists.find("    (spare Round\x1f" "40 SAME\n    )\n  )\n"), std::string::npos);
  // The via list wraps past column 75 and goes on under its head.
  std::string first_line = lists.substr(0, lists.find('\n'));
  EXPECT_LE(first_line.size(), 75u);
  EXPECT_EQ(first_line.substr(0, 18), "  (via  VIA_11 VIA");
  EXPECT_EQ(lists.substr(first_line.size() + 1, 8), "        ");
}

TEST_F(StructureWriter, EmptyViaListsStillWriteTheirFrame) {
  square_outline();
  ASSERT_EQ(structure(), 0);
  const std::string tail = "  (rule (width 10))\n  (via \n    (spare\n    )\n  )\n )\n";
  // Stops the test if the output is too short, because the unsigned subtraction below would
  // otherwise wrap round to a huge position.
  ASSERT_GE(output.size(), tail.size());
  EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
}

}  // namespace
