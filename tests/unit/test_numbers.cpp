// Numbers with unit words, points and text dimensions in the file units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "design/design.h"
#include "scan/float_narrowing.h"
#include "scan/numbers.h"
#include "test_support.h"

namespace {

// Checks how text becomes numbers in the design's file units, and how doubles are narrowed to
// float and int32. Tests of the token readers build a fixture, which sets the units first and then
// opens the reader on a short text. Calls on one fixture share its read position, so each starts
// where the last one stopped and their order matters. The dimension, unset-value and narrowing
// tests need no reader.
struct NumberFixture {
  DesignState design;
  TokenReader reader;
  std::string buffer;
  NumberFixture(const char* units, const std::string& text) {
    // With null units the design keeps its default, which the 10 mm row expects to act as mil: 10
    // / 0.0254 = 393.70.
    if (units != nullptr) design.file_units = units;
    open_reader_on_text(reader, text);
  }
};

TEST(Numbers, ReadNumberConvertsUnitWords) {
  struct Case {
    const char* units;
    const char* text;
    float expected;
    const char* after;  // the next token, left unread
  } cases[] = {
      {"mil", "10 mm )", static_cast<float>(10.0 / 0.0254), ")"},
      {"mil", "10 MIL )", 10.0f, ")"},
      {"mil", "2 in )", 2000.0f, ")"},
      {"MM", "10 mil )", static_cast<float>(10.0 * 0.0254), ")"},
      {"mm", "1 in )", 25.4f, ")"},
      {"in", "500 mil )", 0.5f, ")"},
      {"in", "25.4 mm )", static_cast<float>(25.4f / 25.4), ")"},
      {nullptr, "10 mm )", static_cast<float>(10.0 / 0.0254), ")"},
      {"mil", "10\nmm )", static_cast<float>(10.0 / 0.0254), ")"},
      {"mil", "10 Mm )", static_cast<float>(10.0 / 0.0254), ")"},
      // Words that begin like a unit but are none, and numbers, stay unread.
      {"mil", "10 mils )", 10.0f, "mils"},
      {"mil", "10 i )", 10.0f, "i"},
      {"mil", "10 -5 )", 10.0f, "-5"},
      {"mil", "10\nmils )", 10.0f, "mils"},
  };
  for (const Case& c : cases) {
    NumberFixture f(c.units, c.text);
    float value = 0.0f;
    ASSERT_EQ(read_number(f.reader, f.design, value), 0) << c.text;
    // The comparison is exact, so the expected values must round to the very float that
    // read_number gives.
    EXPECT_EQ(value, c.expected) << c.text;
    // Shows where reading stopped: a unit word is used up, while "mils" after 10 must still be
    // there for the next caller.
    ASSERT_EQ(next_token(f.reader, f.buffer), 0);
    EXPECT_EQ(f.buffer, c.after) << c.text;
  }
}

TEST(Numbers, WordsAndEndsOfInputFail) {
  NumberFixture f("mil", "abc 7.0 7");
  float real = 0.0f;
  int32_t integer = 0;
  // A failed read still uses up its token: "abc" and "7.0" go to the two failures, "7" to the
  // success, and the fourth call finds nothing.
  EXPECT_EQ(read_real(f.reader, real), 1);
  EXPECT_EQ(read_integer(f.reader, integer), 1);  // 7.0 is a real
  EXPECT_EQ(read_real(f.reader, real), 0);
  EXPECT_EQ(real, 7.0f);
  EXPECT_EQ(read_number(f.reader, f.design, real), 1);  // end of input
}

TEST(Numbers, ShortsKeepLowBits) {
  NumberFixture f("mil", "65541 -1");
  int16_t value = 0;
  ASSERT_EQ(read_short(f.reader, value), 0);
  // 65541 is 65536 + 5, so the low 16 bits hold 5.
  EXPECT_EQ(value, 5);
  ASSERT_EQ(read_short(f.reader, value), 0);
  EXPECT_EQ(value, -1);
}

TEST(Numbers, PointsTakeTheirOwnUnits) {
  NumberFixture f("mil", "1 2) (pt 1 mm 2)");
  Point* p = read_point(f.reader, f.design);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->x, 1.0f);
  EXPECT_EQ(p->y, 2.0f);
  next_token(f.reader, f.buffer);
  EXPECT_EQ(f.buffer, ")");
  // Skips "(" and "pt", since read_point starts at the x coordinate and leaves the closing
  // parenthesis unread.
  next_token(f.reader, f.buffer);
  next_token(f.reader, f.buffer);
  p = read_point(f.reader, f.design);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->x, static_cast<float>(1.0 / 0.0254));
  EXPECT_EQ(p->y, 2.0f);
}

TEST(Numbers, ParseDimension) {
  struct Case {
    const char* units;
    std::string text;
    float expected;
  };
  // Unlike read_number, a unit may touch the number, and "min" counts as inches: 5 gives 5000 mil.
  // The last row is 10^400 * 10^-390 = 1e10, so the digits may not overflow before the exponent is
  // applied.
  const Case cases[] = {
      {"mm", "12.5mil", static_cast<float>(12.5 * 0.0254)},
      {"mm", "0.3MM", 0.3f},
      {"mil", "5 min", 5000.0f},
      {"mil", "0.5mm", static_cast<float>(0.5 / 0.0254)},
      {"mil", "  -3.5e1", -35.0f},
      {"mil", "abc", 0.0f},
      {"mil", "1e999", std::numeric_limits<float>::infinity()},
      {"mil", "1e39", std::numeric_limits<float>::infinity()},
      {"mil", "0." + std::string(400, '0') + "1", 0.0f},
      {"mil", "1" + std::string(400, '0') + "e-390", 1e10f},
  };
  for (const Case& c : cases) {
    DesignState design;
    design.file_units = c.units;
    // Starts at a value no row expects, so "abc" must really store 0.
    float value = -7.0f;
    parse_dimension(design, c.text, value);
    EXPECT_EQ(value, c.expected) << c.text;
  }
  DesignState design;
  parse_dimension(design, nullptr, nullptr);  // nothing to do
}

TEST(Numbers, SetIfUnsetOnlyFillsMinusOne) {
  float unset = -1.0f, zero = 0.0f, other = -2.0f;
  set_if_unset(5.0f, &unset);
  set_if_unset(5.0f, &zero);
  set_if_unset(5.0f, &other);
  set_if_unset(5.0f, nullptr);
  EXPECT_EQ(unset, 5.0f);
  EXPECT_EQ(zero, 0.0f);
  EXPECT_EQ(other, -2.0f);
}

TEST(Numbers, NarrowingStaysDefined) {
  EXPECT_EQ(narrow_to_float(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(narrow_to_float(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(narrow_to_float(0.1), 0.1f);
  // Converting an out-of-range double or a NaN to int is undefined in C++, so the limits and 0 are
  // checked here; -7.9 is cut toward zero.
  EXPECT_EQ(clamp_to_int32(1e12), 2147483647);
  EXPECT_EQ(clamp_to_int32(-1e12), -2147483647 - 1);
  EXPECT_EQ(clamp_to_int32(std::nan("")), 0);
  EXPECT_EQ(clamp_to_int32(-7.9), -7);
}

}  // namespace
