// Tests of session numbers in file units: exact texts where the unit is the
// file unit and the step count a power of ten, six rounded decimals
// elsewhere, and the tolerance of one step.
#include <gtest/gtest.h>

#include <string>

#include "merge/merge_numbers.h"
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
