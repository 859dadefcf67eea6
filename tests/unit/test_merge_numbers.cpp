// Tests of session numbers in file units: exact texts where the unit is the
// file unit and the step count a power of ten, six rounded decimals
// elsewhere, and the tolerance of one step; and the design file's numbers
// read back.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "merge/merge_numbers.h"
#include "merge/merge_written.h"
#include "writer/basic_profile.h"
#include "session/session_records.h"

namespace {

SessionScale scale_of(const std::string& unit, double steps, const std::string& file_units) {
  SessionResolution resolution;
  resolution.given = true;
  resolution.unit = unit;
  resolution.steps_per_unit = steps;
  SessionScale scale;
  EXPECT_EQ(make_session_scale(resolution, file_units, scale), 0) << unit << " " << steps;
  return scale;
}

struct NumberCase {
  const char* unit;
  double steps_per_unit;
  const char* file_units;
  double steps;
  const char* text;
};

TEST(SessionNumbers, TextsInFileUnits) {
  const NumberCase cases[] = {
      // The file unit at a power of ten: the whole step count, exactly.
      {"mil", 100, "mil", 123457, "1234.57"},
      {"mil", 100, "mil", -50, "-0.5"},
      {"mil", 100, "mil", 0, "0"},
      {"mil", 100, "mil", 100, "1"},
      {"MIL", 100, "mil", 2677767, "26777.67"},
      {"mil", 100, "mil", 12345.5, "123.46"},  // half away from zero
      {"mil", 100, "mil", -12345.5, "-123.46"},
      {"mil", 100, "mil", -0.4, "0"},  // no negative zero
      {"mm", 1000, "mm", 25400, "25.4"},
      {"mm", 1000, "mm", 1, "0.001"},
      {"inch", 100000, "in", 12345, "0.12345"},
      {"in", 100000, "in", -100000, "-1"},
      {"mil", 1, "mil", 17.5, "18"},
      {"mil", 100, "mil", 1e17, "1000000000000000"},
      // Another unit, or a step count that is no power of ten: the value
      // rounded to six places.
      {"mil", 100, "mm", 100, "0.0254"},
      {"mil", 100, "mm", 123457, "31.358078"},
      {"um", 1, "mm", 1500, "1.5"},
      {"cm", 1000, "mil", 2540, "1000"},
      {"mm", 1000, "in", 254, "0.01"},
      {"mil", 254, "mil", 127, "0.5"},
      {"mil", 254, "mil", 1, "0.003937"},
      {"mil", 254, "mil", -0.0001, "0"},
  };
  for (const NumberCase& c : cases) {
    const SessionScale scale = scale_of(c.unit, c.steps_per_unit, c.file_units);
    EXPECT_EQ(session_number_text(scale, c.steps), c.text)
        << c.steps << " at " << c.unit << " " << c.steps_per_unit << " in " << c.file_units;
  }
}

TEST(SessionNumbers, ValuesAndTolerance) {
  const SessionScale mil = scale_of("mil", 100, "mil");
  EXPECT_DOUBLE_EQ(session_value(mil, 123456.6), 1234.57);
  EXPECT_DOUBLE_EQ(mil.tolerance, 0.01);
  // A step smaller than the least tolerance.
  EXPECT_DOUBLE_EQ(scale_of("inch", 100000, "in").tolerance, 0.00005);
  const SessionScale mm_in_mil = scale_of("mm", 1000, "mil");
  EXPECT_NEAR(session_value(mm_in_mil, 25400), 1000.0, 1e-9);
  EXPECT_NEAR(mm_in_mil.tolerance, 1.0 / 25.4 / 1000 * 1000, 1e-12);
}

TEST(SessionNumbers, RefusedResolutions) {
  SessionScale scale;
  SessionResolution resolution{true, "furlong", 10};
  EXPECT_EQ(make_session_scale(resolution, "mil", scale), 1);
  resolution = SessionResolution{true, "mil", 0};
  EXPECT_EQ(make_session_scale(resolution, "mil", scale), 1);
  // No resolution at all counts whole file units.
  EXPECT_EQ(make_session_scale(SessionResolution{}, "mm", scale), 0);
  EXPECT_EQ(session_number_text(scale, 2.5), "3");
}

}  // namespace

// The number the basic form writes for a design value, read back, must be
// the number its text says, also where the value lies within a hair of a
// half step, is whole, negative, tiny or huge.
TEST(WrittenNumbers, BasicValueIsItsText) {
  std::vector<float> values = {0.0f,      -0.0f,     0.005f,     -0.005f,   0.015f,
                               0.125f,    -2.675f,   1234.565f,  26777.67f, 99999.995f,
                               1e-7f,     1e12f,     3.4e38f,    -1e20f,    0.3f};
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1664525u + 1013904223u;
    const float base = static_cast<float>(state % 10000000u) / 1000.0f;
    values.push_back(i % 2 == 0 ? base : -base);
    values.push_back(std::nextafter(base, 1e9f));
  }
  for (int32_t decimals : {0, 1, 2, 3, 5}) {
    const NumberForm form{OutputProfile::basic, decimals};
    for (float value : values) {
      char digits[basic_number_capacity];
      char* end = format_basic_number(digits, digits + sizeof digits, value, decimals);
      double read = 0.0;
      std::from_chars(digits, end, read);
      EXPECT_EQ(written_value(form, value), read)
          << std::string(digits, static_cast<size_t>(end - digits)) << " for " << value << " at " << decimals;
    }
  }
}
