// The basic output profile: the quoting rule for names, UTF-8 names, numbers
// at the resolution's steps and styles without copper on their own; then small whole
// translations, one per output rule, each against the same base design.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <filesystem>
#include <string>
#include <vector>

#include "design/design.h"
#include "driver/command_line.h"
#include "writer/basic_profile.h"
#include "writer/padstacks.h"
#include "writer/shapes.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// --- The option -------------------------------------------------------------

TEST(BasicProfileOption, ProfileNameFollowsTheOption) {
  // Expected at the head of the console text in every case, the failing ones too, so the banner
  // comes before an argument error is reported.
  const std::string banner = "#\n# ORVEX to Quorvane interface translator v2.1.\n";
  struct Case {
    std::vector<std::string> args;
    int16_t status;
    std::string console;
    OutputProfile profile;
  };
  // The profile name is matched as typed: "Basic" fails on its case and "\"basic\"" on its
  // quotation marks. The word after -profile is taken as the name even when it looks like an
  // option, so "-profile -o out.dsn" complains of profile "-o". A failed parse keeps what was set
  // before the error: the repeated option leaves basic, an unknown name leaves the default.
  const Case cases[] = {
      {{"in.txt"}, 0, banner, OutputProfile::quorvane},
      {{"in.txt", "-profile", "basic"}, 0, banner, OutputProfile::basic},
      {{"in.txt", "-o", "x.dsn", "-profile", "quorvane"}, 0, banner, OutputProfile::quorvane},
      {{"in.txt", "-profile"}, 1, banner + "# ERROR: profile name must follow -profile option.\n",
       OutputProfile::quorvane},
      {{"in.txt", "-profile", "basic", "-profile", "basic"}, 1,
       banner + "# ERROR: -profile option specified more than once.\n", OutputProfile::basic},
      {{"in.txt", "-profile", "Basic"}, 1, banner + "# ERROR: unknown profile Basic.\n",
       OutputProfile::quorvane},
      {{"in.txt", "-profile", "\"basic\""}, 1, banner + "# ERROR: unknown profile \"basic\".\n",
       OutputProfile::quorvane},
      {{"in.txt", "-profile", "-o", "out.dsn"}, 1, banner + "# ERROR: unknown profile -o.\n",
       OutputProfile::quorvane},
      {{"in.txt", "-Profile", "basic"}, 1, banner + "# ERROR: unrecognized option -Profile.\n",
       OutputProfile::quorvane},
  };
  for (const Case& c : cases) {
    // New options and a new report for each case, so neither a profile nor console text from one
    // case can reach the next.
    Options options;
    CapturedReport captured;
    const int16_t status = parse_command_line(options, captured.report, c.args);
    const std::string text = captured.console_text();
    // Labels a failure with the second and the last argument; the case that holds just the input
    // file has no second one, hence the size test.
    const std::string title = c.args.size() > 1 ? c.args[1] + " " + c.args.back() : c.args[0];
    EXPECT_EQ(status, c.status) << title;
    EXPECT_EQ(text, c.console) << title;
    EXPECT_EQ(options.profile, c.profile) << title;
  }
}

// --- The quoting rule ------------------------------------------------------

struct QuotingCase {
  const char* name;
  // The place in the output the name is written to; the same name can need quotes in one place and
  // none in another.
  NameRule rule;
  // Expected text as raw bytes, with the surrounding quotation marks where the rule asks for them.
  const char* basic;
};

// Under the general rule a blank, a parenthesis, an apostrophe, a control character or a leading
// quotation mark forces quotes, and quotation marks inside a quoted name turn into apostrophes.
// One in the middle forces nothing by itself: a"b stays bare. The via list also quotes names that
// start with a digit, sign or point and reserved words, so 60mil and ON are quoted there and bare
// elsewhere. A pin's component part is quoted for a hyphen, since a hyphen also joins it to the
// pin name.
TEST(BasicProfileNames, QuotingRule) {
  const QuotingCase cases[] = {
      {"U1", NameRule::general, "U1"},
      {"U 1", NameRule::general, "\"U 1\""},
      {"it's", NameRule::general, "\"it's\""},
      {"L(1)", NameRule::general, "\"L(1)\""},
      {"a)", NameRule::general, "\"a)\""},
      {"", NameRule::general, "\"\""},
      {"a\"b", NameRule::general, "a\"b"},
      {"a \"b\"", NameRule::general, "\"a 'b'\""},
      {"\"q", NameRule::general, "\"'q\""},
      {"a\tb", NameRule::general, "\"a\tb\""},
      {"x\x7f", NameRule::general, "\"x\x7f\""},
      {"x\x1fy", NameRule::general, "\"x\x1fy\""},
      {"60mil", NameRule::general, "60mil"},
      {"60mil", NameRule::via_list, "\"60mil\""},
      {"+5V", NameRule::via_list, "\"+5V\""},
      {"-V", NameRule::via_list, "\"-V\""},
      {".5", NameRule::via_list, "\".5\""},
      {"ON", NameRule::via_list, "\"ON\""},
      {"Via_At_Smd", NameRule::via_list, "\"Via_At_Smd\""},
      {"on", NameRule::general, "on"},
      {"V32", NameRule::via_list, "V32"},
      {"V-1", NameRule::via_list, "V-1"},
      {"vias2", NameRule::via_list, "vias2"},
      {"U-1", NameRule::general, "U-1"},
      {"U-1", NameRule::pin_component, "\"U-1\""},
      {"60mil", NameRule::pin_component, "60mil"},
      {"caf\xe9", NameRule::general, "caf\xc3\xa9"},
      {"\xe9 \x80\xff", NameRule::general, "\"\xc3\xa9 \xc2\x80\xc3\xbf\""},
  };
  for (const QuotingCase& c : cases)
    EXPECT_EQ(basic_form(c.name, c.rule), c.basic)
        << "name [" << c.name << "] rule " << static_cast<int>(c.rule);
}

// The whole word must match, with case ignored: a shorter or longer word, a trailing blank or a
// missing underscore makes it an ordinary name.
TEST(BasicProfileNames, ReservedWordsIgnoreCaseOnly) {
  for (const char* word : {"absolute", "write_resolution", "via", "VIA", "Pcb", "class_class",
                           "against_prefered_direction_trace_costs", "network_out"})
    EXPECT_TRUE(is_reserved_word(word)) << word;
  for (const char* word : {"", "vi", "viax", "via ", "classclass", "pcb1", "routes_"})
    EXPECT_FALSE(is_reserved_word(word)) << word;
}

TEST(BasicProfileNames, Utf8TakesEveryHighByteAsLatin1) {
  std::string all_high;
  // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
  // never end.
  for (int code = 0x80; code <= 0xFF; ++code) all_high.push_back(static_cast<char>(code));
  std::string encoded;
  // The leading "A" shows that an ASCII byte stays one byte, and it shifts the two-byte pairs so
  // that pair i starts at index 1 + 2 * i.
  append_utf8(encoded, "A" + all_high);
  // An assertion that stops the test, because the loop below indexes up to byte 256 and must not
  // run on a shorter string.
  ASSERT_EQ(encoded.size(), 1u + 2u * 128u);
  EXPECT_EQ(encoded.substr(0, 3), "A\xc2\x80");
  EXPECT_EQ(encoded.substr(encoded.size() - 2), "\xc3\xbf");
  // Decoding gives the byte values back, which is what ISO-8859-1 means.
  for (size_t i = 0; i < 128; ++i) {
    // The cast to unsigned char keeps the high bit from being spread as a sign where char is
    // signed, which would spoil the masks below.
    const unsigned lead = static_cast<unsigned char>(encoded[1 + 2 * i]);
    const unsigned follow = static_cast<unsigned char>(encoded[2 + 2 * i]);
    // A two-byte sequence carries five bits in its lead and six in its follower. For the last
    // pair, C3 BF, that is 3 << 6 = 0xC0 plus 0x3F, giving 0xFF = 0x80 + 127.
    EXPECT_EQ(((lead & 0x1Fu) << 6) | (follow & 0x3Fu), 0x80u + i);
  }
}

// --- The number rule -------------------------------------------------------

TEST(BasicProfileNumbers, EveryStepOfTheResolution) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int decimals;
    const char* text;
  };
  // The second number is the count of decimals to round to, an upper limit and not a fixed width,
  // since trailing zeros are removed after rounding. So 1.23456789 at 5 gives 1.23457, while 12.3
  // at 3 stays 12.3.
  const Case cases[] = {
      // "%g" would keep six significant digits: 1234.57 and 26777.7.
      {1234.567f, 2, "1234.57"},
      {26777.67f, 2, "26777.67"},
      {-12345.678f, 3, "-12345.678"},
      {1.23456789f, 5, "1.23457"},
      // Trailing zeros and a point left last go; whole values have no point.
      {0.5f, 3, "0.5"},
      {12.3f, 3, "12.3"},
      {-50.25f, 2, "-50.25"},
      {100.0f, 2, "100"},
      {-61000.0f, 2, "-61000"},
      {999999.0f, 0, "999999"},
      {1e6f, 2, "1000000"},
      {0.0f, 5, "0"},
      // A negative zero, and values that round to one, are "0".
      {-0.0f, 2, "0"},
      {-0.004f, 2, "0"},
      {1e-7f, 2, "0"},
      {-0.3f, 0, "0"},
      // The float widened to double is rounded, not its short decimal: the
      // float nearest 0.005 lies below it, and a tie of the binary value goes
      // to the even digit, as "%.*f" does.
      {0.005f, 2, "0"},
      {0.125f, 2, "0.12"},
      {1e-5f, 5, "0.00001"},
      {2.5f, 0, "2"},
      // No exponent at either side of the whole-number short path.
      {1e15f, 2, "999999986991104"},
      {1e16f, 2, "10000000272564224"},
      {3.4e38f, 2, "339999995214436424907732413799364296704"},
      {-3.4028235e38f, 5, "-340282346638528859811704183484516925440"},
      // Not finite: as "%g".
      {inf, 2, "inf"},
      {-inf, 3, "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), 2, "nan"},
  };
  for (const Case& c : cases) {
    // Starts empty because the function appends; whatever was already in the string would be
    // compared as well.
    std::string text;
    append_basic_number(text, c.value, c.decimals);
    EXPECT_EQ(text, c.text) << c.value << " at " << c.decimals;
  }
}

// "%.*f" itself, trimmed, is the reference for the basic number form.
std::string printf_basic_form(float value, int decimals) {
  // Room to spare: the largest float has 39 digits before the point, and the tests here ask for at
  // most 13 after it, so the text is never cut and the returned length is the real one.
  std::vector<char> reference(400);
  const int length = std::snprintf(reference.data(), reference.size(), "%.*f", decimals,
                                   static_cast<double>(value));
  std::string expected(reference.data(), static_cast<size_t>(length));
  // Zeros may go only behind a decimal point. Without this test 100 at no decimals, which prints
  // as "100", would be trimmed to "1".
  if (expected.find('.') != std::string::npos) {
    // The scan from the end stops at the point at the latest, so digits before it are kept:
    // "12.300" becomes "12.3", and "100.00" becomes "100.", whose point the next line takes off.
    expected.erase(expected.find_last_not_of('0') + 1);
    if (expected.back() == '.') expected.pop_back();
  }
  // Must follow the trimming, as the sign of a value rounded to zero shows up alone only then:
  // -0.004 at 2 decimals goes "-0.00", "-0.", "-0" and at last "0".
  if (expected == "-0") expected = "0";
  return expected;
}

// Floats of every magnitude and both signs.
TEST(BasicProfileNumbers, MatchesPrintfAcrossTheFloatRange) {
  // A fixed start makes every run try the same values, so a failure can be repeated. The generator
  // below relies on unsigned arithmetic wrapping at 32 bits; with this multiplier and an odd
  // increment it visits all 2^32 patterns before repeating, so the 200000 used here are distinct.
  uint32_t bits = 0x9e3779b9u;
  for (int i = 0; i < 200000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float value;
    // Copies the bit pattern rather than converting the number, so sign, exponent and fraction all
    // vary; a cast would give whole, positive values only.
    std::memcpy(&value, &bits, sizeof value);
    // Infinities and NaNs are left to the table test above, because the way printf spells a NaN,
    // its sign included, depends on the library.
    if (!std::isfinite(value)) continue;
    for (int decimals : {0, 2, 3, 5, 11, 12}) {
      std::string text;
      append_basic_number(text, value, decimals);
      // Stops at the first mismatch, which would otherwise be repeated for a great many values.
      // The bits are shown because the printed decimal may not identify the float.
      ASSERT_EQ(text, printf_basic_form(value, decimals))
          << "bits " << std::hex << bits << " at " << decimals;
    }
  }
}

// The sizes a design holds, where the digits are formed from the float's
// bits: decimal steps and the floats next to them, exact binary ties (k/2^n)
// that round to the even step, and the smallest and largest magnitudes of
// that path, at every number of decimals around its limit.
TEST(BasicProfileNumbers, MatchesPrintfForDesignSizes) {
  // Edges of the float format and of integer widths: both zeros, the smallest subnormal of each
  // sign, the largest subnormal, 2^39, the floats just below 2^63 and 2^64, and a value near the
  // top of the range.
  std::vector<float> values = {0.0f, -0.0f, 1e-45f, -1e-45f, 1.1754942e-38f,
                               549755813888.0f, 9.2233715e18f, 1.8446743e19f, 3.4e38f};
  uint32_t seed = 12345u;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Hundredths from -10000.00 to 9999.99: a remainder of 1234567 gives 12345.67 - 10000 =
    // 2345.67. The remainder is below 2^24, so its conversion to float is exact.
    const float step = static_cast<float>(seed % 2000000) / 100.0f - 10000.0f;
    values.push_back(step);
    // The direct neighbours above and below lie on either side of the decimal step, where rounding
    // from a shortened decimal instead of the exact binary value would show.
    values.push_back(std::nextafter(step, 1e30f));
    values.push_back(std::nextafter(step, -1e30f));
    // The top four bits, 0 to 15, serve as the power of two that divides the value on the next
    // line.
    const int power = static_cast<int>(seed >> 28);
    // Dividing by a power of two is exact, so real ties occur: 5 with power 3 is 0.625, halfway
    // between 0.62 and 0.63, and must go to the even 0.62.
    values.push_back(std::ldexp(static_cast<float>((seed >> 8) % 4096), -power));
    // The same for negative values with finer fractions: up to 1000002, still exact in a float,
    // divided by 2^8 to 2^23.
    values.push_back(-std::ldexp(static_cast<float>(seed % 1000003), -(power + 8)));
  }
  for (float value : values)
    for (int decimals = 0; decimals <= 13; ++decimals) {
      std::string text;
      append_basic_number(text, value, decimals);
      ASSERT_EQ(text, printf_basic_form(value, decimals)) << value << " at " << decimals;
    }
}

// The decimals match the resolution line: inch is written with 100000 steps, hence five places.
// The units are recognised in either case, as "MM" shows.
TEST(BasicProfileNumbers, DecimalsFollowTheResolutionLine) {
  struct Case {
    const char* units;
    int16_t decimals;
  };
  for (const Case& c : {Case{"mil", 2}, Case{"MM", 3}, Case{"in", 5}}) {
    DesignState design;
    design.file_units = c.units;
    EXPECT_EQ(resolution_decimals(design), c.decimals) << c.units;
  }
  EXPECT_EQ(resolution_decimals(DesignState{}), 2) << "no fileUnits entry: mil";
}

// --- Styles without copper -------------------------------------------------

class Copper : public testing::Test {
 protected:
  // Two copper layers and one that is not copper. There is no plane layer at first, so a test can
  // show that a shape for all plane layers reaches nothing, and another can add one.
  Copper() {
    layer("Top", 1, type_signal);
    layer("Bottom", 2, type_signal);
    layer("Mask", 10, type_other);
  }

  void layer(const char* name, int16_t number, int16_t type) {
    add_numbered_layer(design, name, number, type);
  }

  // Shapes given head first.
  PadStyle& style(std::vector<std::pair<int16_t, int16_t>> layer_and_kind) {
    // Every style made here bears the same name, so the tests use the returned reference and never
    // look a style up by name.
    PadStyle* made = new_pad_style(design, "S", pad_style);
    // Points at the link to fill next: first the style's head, then each new shape's next. The
    // list therefore keeps the order of the argument, which matters because a later all-signal
    // shape replaces an earlier one.
    Shape** tail = &made->shapes;
    for (auto [layer_code, kind] : layer_and_kind) {
      Shape* shape = new_shape(design);
      shape->layer = layer_code;
      shape->kind = kind;
      // A size above zero, so the layer and the kind alone decide whether there is copper; centred
      // on the origin, 10 gives the -5 to 5 of the padstack test.
      shape->width = 10;
      shape->height = 10;
      *tail = shape;
      tail = &shape->next;
    }
    return *made;
  }

  DesignState design;
};

// Two things must meet: the shape's layer code has to reach an existing signal or plane layer, and
// its kind has to be one that is drawn. A rectangle on layer 10 or on the unknown layer 99 fails
// the first, shape_none and kind 0 fail the second.
TEST_F(Copper, StyleHasCopperWhenSomeCopperLayerGetsADrawnShape) {
  EXPECT_FALSE(style_has_copper(design, style({})));
  EXPECT_FALSE(style_has_copper(design, style({{10, shape_rect}})));
  EXPECT_FALSE(style_has_copper(design, style({{1, shape_none}, {2, shape_none}})));
  EXPECT_FALSE(style_has_copper(design, style({{all_signal_layers, 0}})));
  EXPECT_FALSE(style_has_copper(design, style({{99, shape_rect}})));
  // No plane layer: a shape for all plane layers reaches nothing.
  EXPECT_FALSE(style_has_copper(design, style({{all_plane_layers, shape_circle}})));
  EXPECT_TRUE(style_has_copper(design, style({{2, shape_oval}})));
  EXPECT_TRUE(style_has_copper(design, style({{all_signal_layers, shape_polygon}})));
  // A layer's own shape stands before the fallback for all signal layers: an
  // empty one on Top leaves only Bottom to the fallback.
  EXPECT_TRUE(style_has_copper(design, style({{1, shape_none}, {all_signal_layers, shape_rect}})));
  // The fallback is the last all-signal shape of the list.
  EXPECT_FALSE(style_has_copper(
      design, style({{all_signal_layers, shape_rect}, {all_signal_layers, shape_none}})));
}

TEST_F(Copper, PlaneLayersCountToo) {
  // Adds the plane layer the fixture lacks; with it the same all-planes circle that reached
  // nothing before now counts as copper.
  layer("GND", 4, type_plane);
  EXPECT_TRUE(style_has_copper(design, style({{all_plane_layers, shape_circle}})));
  EXPECT_TRUE(style_has_copper(design, style({{4, shape_rect}})));
  EXPECT_FALSE(style_has_copper(design, style({{all_plane_layers, shape_none}})));
}

// A shape of a kind the shape writer draws nothing for would give an empty
// entry, which a basic router refuses.
TEST_F(Copper, PadstackLeavesOutShapesWithoutAFigure) {
  // Top gets a shape of kind 0 and Bottom a real rectangle, so the style as a whole has copper and
  // is written; the profiles can differ only in what they do with the Top shape.
  PadStyle& odd = style({{1, 0}, {2, shape_rect}});
  odd.flags |= padstack_wanted;
  // Both profiles are run on the same design, so the second expectation also depends on the first
  // run leaving the style as it was.
  auto padstacks = [&](OutputProfile profile) {
    Report report;
    return written([&](DesignStream& stream) { write_padstacks(design, stream, report); },
                   profile);
  };
  EXPECT_EQ(padstacks(OutputProfile::basic),
            "  (padstack S\n   (shape\n    (rect Bottom -5 -5 5 5))\n  )\n");
  // The default form keeps the empty shape entry, closing bracket at the line start included; this
  // layout is part of the expected output.
  EXPECT_EQ(padstacks(OutputProfile::quorvane),
            "  (padstack S\n   (shape\n)\n   (shape\n    (rect Bottom -5 -5 5 5))\n  )\n");
}

// --- Whole translations, one rule at a time ---------------------------------

// The pieces a case adds to the base design.
struct Design {
  // Goes into the fileUnits entry and so sets the resolution line and the number of decimals. The
  // other pieces are inserted as they are, and an empty one adds nothing.
  std::string units = "mil";
  std::string library;
  std::string netlist;
  std::string layers;
  std::string multi_layer;
  std::string contents;
};

// A design with the copper layers Top and Bottom, the board outline (a
// square of 1000), the pad style P1 (all signal layers), a style MASK with a
// shape on the mask layer only, and a style EMPTY whose shapes are too small.
std::string design_text(const Design& d) {
  // The order of the pieces matters: a case's styles follow the base ones, its layers come before
  // the multiLayer section, and its contents come after the outline. Lists are written newest
  // first in several sections, so what a case adds tends to appear ahead of the base entries.
  return "ORVEX_ASCII \"t.pcb\"\n(asciiHeader (fileUnits " + d.units +
         "))\n"
         "(library \"L\"\n"
         "  (padStyleDef \"P1\" (padShape (layerType Signal) (padShapeType Rect)"
         " (shapeWidth 20) (shapeHeight 20)))\n"
         "  (padStyleDef \"MASK\" (padShape (layerNumRef 10) (padShapeType Rect)"
         " (shapeWidth 20) (shapeHeight 20)))\n"
         "  (padStyleDef \"EMPTY\" (padShape (layerType Signal) (padShapeType Rect)"
         " (shapeWidth 0) (shapeHeight 0)))\n" +
         d.library + ")\n(netlist \"N\"\n" + d.netlist +
         ")\n(pcbDesign \"D\"\n"
         "  (layerDef \"Top\" (layerNum 1) (layerType Signal))\n"
         "  (layerDef \"Bottom\" (layerNum 2) (layerType Signal))\n"
         "  (layerDef \"Board\" (layerNum 5) (layerType NonSignal))\n"
         "  (layerDef \"Mask\" (layerNum 10) (layerType NonSignal))\n" +
         d.layers + "  (multiLayer\n" + d.multi_layer +
         "  )\n"
         "  (layerContents (layerNumRef 5)\n"
         "    (line (pt 0 0) (pt 1000 0)) (line (pt 1000 0) (pt 1000 1000))\n"
         "    (line (pt 1000 1000) (pt 0 1000)) (line (pt 0 1000) (pt 0 0)))\n" +
         d.contents + ")\n";
}

// Translates the design with the given profile; the design file's text, or
// the empty text when the run failed.
std::string translated(const Design& design, const char* profile) {
  // Each call has a directory of its own, so the two profiles of a case never read each other's
  // output or log.
  ScratchDir scratch;
  const fs::path input = scratch.dir / "t.pcb";
  const fs::path output = scratch.dir / "t.dsn";
  write_file(input, design_text(design));
  const int status = run_translator_on({input.string(), "-o", output.string(), "-log",
                                        (scratch.dir / "run.log").string(), "-profile", profile});
  // Reports the failure with the run's log as its message. This check is needed because the empty
  // text returned below would pass every "lacks" test.
  EXPECT_EQ(status, 0) << read_file(scratch.dir / "run.log");
  return status == 0 ? read_file(output) : std::string();
}

struct RuleCase {
  const char* rule;
  Design design;
  // Pieces looked for anywhere in the output. One that spans several lines also proves that
  // nothing is written between them.
  std::vector<std::string> basic_has;
  // Pieces that must appear nowhere in the basic output, so each has to be long enough not to
  // match some other, correct line.
  std::vector<std::string> basic_lacks;
  std::vector<std::string> default_has;  // the same spot in the default output
};

// Translates each case once per profile. The default output is checked too, to show that the input
// really brings about the situation and that the basic form differs because of the profile, not
// because the entry was never written.
void check_rule_cases(const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases) {
    // Adds the rule's name to every failure in this round, including those raised inside
    // translated.
    SCOPED_TRACE(c.rule);
    const std::string basic = translated(c.design, "basic");
    for (const std::string& text : c.basic_has)
      EXPECT_NE(basic.find(text), std::string::npos) << "missing: " << text << "\n" << basic;
    for (const std::string& text : c.basic_lacks)
      EXPECT_EQ(basic.find(text), std::string::npos) << "present: " << text << "\n" << basic;
    const std::string standard = translated(c.design, "quorvane");
    for (const std::string& text : c.default_has)
      EXPECT_NE(standard.find(text), std::string::npos) << "missing: " << text << "\n" << standard;
  }
}

// One placed part U1 of a two-pin definition on pattern PAT, whose pad 1
// has the style given and pad 2 the style P1; a net holds both pins.
Design one_part(const std::string& pad1_style, const std::string& extra_netlist = "") {
  Design d;
  // The pin map ties pad 1 to pin A and pad 2 to pin B, so giving pad 1 a style without copper
  // affects U1-A and leaves U1-B alone.
  d.library =
      "  (patternDef \"PAT\" (multiLayer\n"
      "    (pad (padNum 1) (padStyleRef \"" + pad1_style + "\") (pt 0 0))\n"
      "    (pad (padNum 2) (padStyleRef \"P1\") (pt 100 0))))\n"
      "  (compDef \"PART\" (attachedPattern (patternName \"PAT\")\n"
      "    (padPinMap (padNum 1) (compPinRef \"A\") (padNum 2) (compPinRef \"B\"))))\n";
  // The extra text comes after N1 inside the netlist, so it may add nets and classes that refer to
  // N1 or U1.
  d.netlist = "  (compInst \"U1\" (compRef \"PART\") (originalName \"PART\"))\n"
              "  (net \"N1\" (node \"U1\" \"A\") (node \"U1\" \"B\"))\n" + extra_netlist;
  d.multi_layer = "    (pattern (patternRef \"PAT\") (refDesRef \"U1\") (pt 500 500))\n";
  return d;
}

TEST(BasicProfileRules, FrameNamesAndNumbers) {
  Design units_in;
  units_in.units = "in";
  Design inner;
  // The blank in the layer name calls for quotes in the basic form, while the default form
  // replaces it by the byte 1F.
  inner.layers = "  (layerDef \"Inner 1\" (layerNum 3) (layerType Signal))\n";
  inner.netlist = "  (net \"GND(A)\")\n  (net \"caf\xe9\")\n";
  // A line on the inner layer, so that its name is written in a wire path as well as in the
  // structure section.
  inner.contents = "  (layerContents (layerNumRef 3) (line (pt 10 10) (pt 20 10) (width 5)))\n";
  // Without a pin map the pin gets a made-up name, and its y value has more digits than either
  // number form keeps: 12345.68 at two decimals, 12345.7 with six significant digits.
  Design tiny;
  tiny.library = "  (patternDef \"PAT\" (multiLayer\n"
                 "    (pad (padNum 2) (padStyleRef \"P1\") (pt 0.1 12345.678))))\n"
                 "  (compDef \"PART\" (attachedPattern (patternName \"PAT\")))\n";
  tiny.netlist = "  (compInst \"U1\" (compRef \"PART\") (originalName \"PART\"))\n";
  tiny.multi_layer = "    (pattern (patternRef \"PAT\") (refDesRef \"U1\") (pt 500 500))\n";
  // The same pin in the other file units: three and five decimals.
  Design tiny_mm = tiny;
  tiny_mm.units = "mm";
  // The 9 is the length of "12345.678"; only the y value changes, so the three unit cases differ
  // in the number and the units alone.
  tiny_mm.library.replace(tiny_mm.library.find("12345.678"), 9, "1.23456");
  Design tiny_in = tiny;
  tiny_in.units = "in";
  tiny_in.library.replace(tiny_in.library.find("12345.678"), 9, "12.345678");
  // The literal "Inner\x1f" "1" is split in two because a hex escape takes in every hex digit that
  // follows, and the 1 would otherwise become part of it.
  check_rule_cases({
      {"string quote", Design{}, {"  (string_quote \")\n"}, {"(string_quote ')"},
       {"  (string_quote ')\n"}},
      {"inch", units_in, {" (resolution inch 100000)\n"}, {"IN 100000"},
       {" (resolution IN 100000)\n"}},
      {"names",
       inner,
       {"  (constant \"Inner 1\" 3)\n", "  (layer \"Inner 1\"\n", "    (path \"Inner 1\" 5\n",
        "  (net \"GND(A)\"\n", "  (net caf\xc3\xa9\n"},
       {"\x1f", "'GND(A)'", "caf\xe9\n"},
       {"  (layer Inner\x1f" "1\n", "  (net 'GND(A)'\n", "  (net caf\xe9\n"}},
      {"numbers", tiny, {"   (pin P1 MiscPinDes1 0.1 12345.68 )\n"}, {"12345.7 "},
       {"   (pin P1 MiscPinDes1 0.1 12345.7 )\n"}},
      {"numbers in mm", tiny_mm, {"   (pin P1 MiscPinDes1 0.1 1.235 )\n"}, {"1.23456"},
       {"   (pin P1 MiscPinDes1 0.1 1.23456 )\n"}},
      {"numbers in inches", tiny_in, {"   (pin P1 MiscPinDes1 0.1 12.34568 )\n"}, {"12.3457 "},
       {"   (pin P1 MiscPinDes1 0.1 12.3457 )\n"}},
  });
}

// Each writer that prints a float must take the basic number rule: in every
// section a value whose hundredths "%g" drops.
TEST(BasicProfileRules, EveryStepInEverySection) {
  Design d;
  // The rectangle prints half the width: 20000.5 / 2 = 10000.25, whose hundredths six significant
  // digits cannot hold, so the default form shows 10000.2.
  d.library = "  (padStyleDef \"WIDE\" (padShape (layerType Signal) (padShapeType Rect)"
              " (shapeWidth 20000.5) (shapeHeight 20)))\n"
              "  (viaStyleDef \"V1\" (viaShape (layerType Signal) (viaShapeType Ellipse)"
              " (shapeWidth 30) (shapeHeight 30)))\n"
              "  (patternDef \"PAT\" (multiLayer (pad (padNum 1) (padStyleRef \"WIDE\") (pt 0 0))))\n"
              "  (compDef \"PART\" (attachedPattern (patternName \"PAT\")))\n";
  // Every number has five digits before the point and two after it, one more than "%g" keeps, and
  // a different leading digit, so a mismatch points to the section it came from.
  d.netlist = "  (globalAttrs (attr \"WIDTH\" \"12345.67\"))\n"
              "  (compInst \"U1\" (compRef \"PART\") (originalName \"PART\"))\n"
              "  (net \"N1\" (attr \"WIDTH\" \"11111.11\"))\n"
              "  (netclass \"C1\" (netNameRef \"N1\") (attr \"LENGTH_MAX\" \"22222.22\"))\n"
              "  (netclass \"C2\")\n"
              "  (classToClassRules (classNameRef \"C1\") (classNameRef \"C2\")"
              " (attr \"CLEARANCE\" \"33333.33\"))\n";
  d.layers = "  (layerDef \"Inner\" (layerNum 3) (layerType Signal)"
             " (lineToLineClearance 44444.44))\n";
  d.multi_layer = "    (pattern (patternRef \"PAT\") (refDesRef \"U1\") (pt 55555.55 500))\n"
                  "    (via (viaStyleRef \"V1\") (pt 66666.66 100) (netNameRef \"N1\"))\n";
  // The newest outline item, a long edge, starts the boundary path.
  d.contents = "  (layerContents (layerNumRef 5) (line (pt 1000 0) (pt 77777.77 0)))\n";
  // The pcb rectangle is the outline widened on all sides by a twentieth of its width: 77777.77 /
  // 20 = 3888.89, so x ends at 81666.66 and y at 1000 + 3888.89 = 4888.89. The exponent pieces in
  // the "lacks" list catch a number that still goes through "%g".
  check_rule_cases({
      {"numbers in every section",
       d,
       {"   (rect pcb -3888.89 -3888.89 81666.66 4888.89)\n", "       1000 0 77777.77 0",
        "   (rule (clearance 44444.44 (type wire_wire)))\n", "  (rule (width 12345.67))\n",
        "   (place U1 55555.55 500 front 0 \n", "    (rect Top -10000.25 -10 10000.25 10))\n",
        "   (rule (width 11111.11))\n", "   (circuit (length 22222.22 -1))\n",
        "   (rule (clearance 33333.33))\n", "  (via V1 66666.66 100\n"},
       {"e-0", "e+0", "12345.7", "55555.6"},
       {"   (rect pcb -3888.89 -3888.89 81666.7 4888.89)\n", "       1000 0 77777.8 0",
        "   (rule (clearance 44444.4 (type wire_wire)))\n", "  (rule (width 12345.7))\n",
        "   (place U1 55555.6 500 front 0 \n", "    (rect Top -10000.2 -10 10000.2 10))\n",
        "   (rule (width 11111.1))\n", "   (circuit (length 22222.2 -1))\n",
        "   (rule (clearance 33333.3))\n", "  (via V1 66666.7 100\n"}},
  });
}

TEST(BasicProfileRules, LibraryWithoutCopperlessStyles) {
  Design flipped;
  // The parentheses make the name need quotes, and the flipped pad adds a prefix to it. The basic
  // form must quote prefix and name together; the default form puts its quotes around the inner
  // name only.
  flipped.library =
      "  (padStyleDef \"P(1)\" (padShape (layerNumRef 1) (padShapeType Rect)"
      " (shapeWidth 20) (shapeHeight 20)))\n"
      "  (patternDef \"PAT\" (multiLayer\n"
      "    (pad (padNum 3) (padStyleRef \"P(1)\") (pt 0 0) (isFlipped True))))\n"
      "  (compDef \"PART\" (attachedPattern (patternName \"PAT\")\n"
      "    (padPinMap (padNum 3) (compPinRef \"3\"))))\n";
  flipped.netlist = "  (compInst \"U1\" (compRef \"PART\") (originalName \"PART\"))\n";
  flipped.multi_layer = "    (pattern (patternRef \"PAT\") (refDesRef \"U1\") (pt 500 500))\n";

  // The two pads without copper stand between two with copper, so a numbering that skipped the
  // dropped pins would show up at once.
  Design copperless;
  copperless.library =
      "  (patternDef \"PAT\" (multiLayer\n"
      "    (pad (padNum 1) (padStyleRef \"P1\") (pt 0 0))\n"
      "    (pad (padNum 2) (padStyleRef \"MASK\") (pt 10 0))\n"
      "    (pad (padNum 3) (padStyleRef \"EMPTY\") (pt 20 0))\n"
      "    (pad (padNum 4) (padStyleRef \"P1\") (pt 30 0))))\n"
      "  (compDef \"PART\" (attachedPattern (patternName \"PAT\")))\n";
  copperless.netlist = "  (compInst \"U1\" (compRef \"PART\") (originalName \"PART\"))\n";
  copperless.multi_layer = "    (pattern (patternRef \"PAT\") (refDesRef \"U1\") (pt 500 500))\n";
  // Made-up pin names count from the last pad back: the pad at 30 is 1 and the pad at 0 is 4.
  // Dropping MASK and EMPTY must leave the 4 unchanged. Pin and padstack have to go together, or
  // the image would refer to a padstack that is not defined.
  check_rule_cases({
      {"flipped padstack name",
       flipped,
       {"   (pin \"flipped__P(1)\" 3 0 0 )\n", "  (padstack \"flipped__P(1)\"\n",
        "  (padstack \"P(1)\"\n"},
       {"flipped__'"},
       {"   (pin flipped__'P(1)' 3 0 0 )\n", "  (padstack flipped__'P(1)'\n"}},
      {"no padstack, no pin, numbering kept",
       copperless,
       {"   (pin P1 MiscPinDes1 30 0 )\n", "   (pin P1 MiscPinDes4 0 0 )\n",
        "  (padstack P1\n"},
       {"MASK", "EMPTY", "MiscPinDes2", "MiscPinDes3"},
       {"   (pin MASK MiscPinDes3 10 0 )\n", "  (padstack MASK\n  )\n",
        "   (pin P1 MiscPinDes4 0 0 )\n"}},
  });
}

TEST(BasicProfileRules, PinsLine) {
  Design names = one_part("P1");
  // The nodes spell U-1 and B in lower case, and the basic form writes them as they were defined.
  // X9 is no placed part, so its name stays as given. Quoting "U-1" apart from the pin shows which
  // hyphen separates the two.
  names.netlist = "  (compInst \"U-1\" (compRef \"PART\") (originalName \"PART\"))\n"
                  "  (compInst \"R 2\" (compRef \"PART\") (originalName \"PART\"))\n"
                  "  (net \"N1\" (node \"R 2\" \"A\") (node \"u-1\" \"b\") (node \"X9\" \"a b\"))\n";
  names.multi_layer = "    (pattern (patternRef \"PAT\") (refDesRef \"U-1\") (pt 500 500))\n"
                      "    (pattern (patternRef \"PAT\") (refDesRef \"R 2\") (pt 300 300))\n";
  // Pad 1 has no copper: its pin leaves the pins line, and with it the
  // fanout pin it would have been.
  Design copperless = one_part("MASK");
  // A plane layer that names N1 brings the power_fanout rule into that net's entry. The expected
  // text has this rule directly after the pins line, so a fanout entry for the dropped pin would
  // break the match.
  copperless.layers = "  (layerDef \"GNDP\" (layerNum 4) (layerType Plane) (netNameRef \"N1\"))\n";
  // The pin map names pad 1 last without a pin name: the pin "a" still lands
  // on pad 1, whose image pin has no mapped name, so the pin part stays as
  // the node gives it.
  Design unnamed = one_part("P1");
  unnamed.library =
      "  (patternDef \"PAT\" (multiLayer\n"
      "    (pad (padNum 1) (padStyleRef \"P1\") (pt 0 0))\n"
      "    (pad (padNum 2) (padStyleRef \"P1\") (pt 100 0))))\n"
      "  (compDef \"PART\" (attachedPattern (patternName \"PAT\")\n"
      "    (padPinMap (padNum 1) (compPinRef \"A\") (padNum 2) (compPinRef \"B\") (padNum 1))))\n";
  // Lower-case references on both pins: B is restored from the pin map, while a keeps its spelling
  // because its pad has no mapped name. The part name becomes U1 in both.
  unnamed.netlist = "  (compInst \"U1\" (compRef \"PART\") (originalName \"PART\"))\n"
                    "  (net \"N1\" (node \"u1\" \"a\") (node \"u1\" \"b\"))\n";
  check_rule_cases({
      {"pin references",
       names,
       {"   (pins  X9-\"a b\" \"U-1\"-B \"R 2\"-A)\n"},
       {},
       {"   (pins  X9-a\x1f" "b u-1-b R\x1f" "2-A)\n"}},
      {"pad without copper",
       copperless,
       {"   (pins  U1-B)\n   (rule (power_fanout (order pin_cap_via)))\n"},
       {"U1-A"},
       {"   (pins  U1-B U1-A)\n"}},
      {"pad without a mapped pin name",
       unnamed,
       {"   (pin P1 MiscPinDes1 0 0 )\n", "   (pins  U1-B U1-a)\n"},
       {},
       {"   (pins  u1-b u1-a)\n"}},
  });
}

TEST(BasicProfileRules, NetAndClassRules) {
  // N2 carries the whole range of net attributes but no nodes, which is why its pins line is
  // empty. The class below names GND in lower case, so that net has to exist for its spelling to
  // be restored.
  const std::string net_attrs =
      "  (net \"N2\" (attr \"VIASTYLE\" \"V1\") (attr \"PRIORITY\" \"3\")"
      " (attr \"USE_LAYERS\" \"Top\") (attr \"LENGTH_MAX\" \"500\") (attr \"CLEARANCE\" \"10\")"
      " (attr \"PIN_PIN_GAP\" \"8\") (attr \"EXPOSE_PIN\" \"U1-A\") (attr \"NOAUTOROUTE\" \"yes\")"
      " (attr \"SOURCE_PIN\" \"U1-A\") (attr \"LOAD_PIN\" \"U1-B\")"
      " (attr \"TERMINATOR_PIN\" \"U1-B\") (attr \"WIDTH\" \"15\") (attr \"MAXVIAS\" \"2\"))\n"
      "  (net \"GND\")\n";
  // The class lists its nets in another case and includes one that does not exist: known nets take
  // their defined spelling, and "nowhere" is kept as given. The second class pair names a class
  // that is not defined, which the basic form leaves out entirely.
  Design rules = one_part("P1", net_attrs +
      "  (netclass \"PWR\" (netNameRef \"gnd\") (netNameRef \"nowhere\") (netNameRef \"n2\")"
      " (attr \"VIASTYLE\" \"VMASK\") (attr \"PRIORITY\" \"4\") (attr \"CLEARANCE\" \"12\")"
      " (attr \"USE_LAYERS\" \"Top\"))\n"
      "  (netclass \"SIGS\" (netNameRef \"N1\") (attr \"VIASTYLE\" \"V1\"))\n"
      "  (classToClassRules (classNameRef \"pwr\") (classNameRef \"SIGS\")"
      " (attr \"CLEARANCE\" \"25\"))\n"
      "  (classToClassRules (classNameRef \"PWR\") (classNameRef \"NOCLASS\")"
      " (attr \"CLEARANCE\" \"30\"))\n");
  // V1 reaches the signal layers and VMASK only the mask layer, so a use_via entry survives for V1
  // and is dropped for VMASK.
  rules.library += "  (viaStyleDef \"V1\" (viaShape (layerType Signal) (viaShapeType Ellipse)"
                   " (shapeWidth 30) (shapeHeight 30)))\n"
                   "  (viaStyleDef \"VMASK\" (viaShape (layerNumRef 10) (viaShapeType Ellipse)"
                   " (shapeWidth 30) (shapeHeight 30)))\n";
  // The unwanted use_via text runs on into the priority line because class SIGS rightly prints the
  // same use_via line by itself. The clearance of 10 belongs to N2 alone; the class uses 12, so
  // the two cannot be confused.
  check_rule_cases({
      {"net entry keeps its routing rules only",
       rules,
       {"  (net N2\n   (pins )\n   (rule (limit_vias 2))\n   (rule (tjunction on))\n"
        "   (rule (width 15))\n  )\n"},
       {"(circuit (use_via V1 ))\n   (circuit (priority 3", "(type fix)", "(source ",
        "(rule (clearance 10))"},
       {"   (circuit (use_via V1 ))\n   (circuit (priority 3))\n", "   (type fix)\n"}},
      {"class entries",
       rules,
       {"  (class PWR  N2 nowhere GND\n   (circuit (priority 4))\n"
        "   (circuit (use_layer Top))\n   (rule (clearance 12))\n",
        "  (class SIGS  N1\n   (circuit (use_via V1 ))\n"},
       {"use_via VMASK"},
       {"  (class PWR  n2 nowhere gnd\n   (circuit (use_via VMASK ))\n"}},
      {"class pairs",
       rules,
       {"  (class_class (classes  SIGS PWR)\n   (rule (clearance 25))\n"},
       {"NOCLASS", "(clearance 30)"},
       {"  (class_class (classes  NOCLASS PWR)\n", "  (class_class (classes  SIGS pwr)\n"}},
  });
}

TEST(BasicProfileRules, StructureAndWiring) {
  Design edge;
  // A board edge clearance makes the default form add a clearance rule to the boundary, which the
  // basic form must leave out.
  edge.netlist = "  (globalAttrs (attr \"BOARDEDGECLEARANCE\" \"20\"))\n";
  // The via styles stand in the list newest first: VNONE (no copper), 22mil,
  // 60mil, on.
  Design board;
  // Names chosen for the via list's rule: "60mil" starts with a digit, "on" and "Pin" are reserved
  // words. With VNONE gone, 22mil comes first and is expected bare despite its digit; 60mil after
  // it is quoted.
  board.library =
      "  (viaStyleDef \"on\" (viaShape (layerType Signal) (viaShapeType Ellipse)"
      " (shapeWidth 30) (shapeHeight 30)))\n"
      "  (viaStyleDef \"60mil\" (viaShape (layerType Signal) (viaShapeType Ellipse)"
      " (shapeWidth 60) (shapeHeight 60)))\n"
      "  (viaStyleDef \"22mil\" (viaShape (layerType Signal) (viaShapeType Ellipse)"
      " (shapeWidth 22) (shapeHeight 22)))\n"
      "  (viaStyleDef \"VNONE\" (viaShape (layerType Signal) (viaShapeType Ellipse)"
      " (shapeWidth 0) (shapeHeight 0)))\n"
      "  (padStyleDef \"Pin\" (padShape (layerType Signal) (padShapeType Rect)"
      " (shapeWidth 20) (shapeHeight 20)))\n";
  board.netlist = "  (net \"N1\")\n";
  // Two free pads and two vias, one of each without copper. The pad on Pin has no net, so the
  // default form gives it the net ProtectedFreePad while the basic form writes no net for it.
  board.multi_layer = "    (pad (padStyleRef \"Pin\") (pt 100 100))\n"
                      "    (pad (padStyleRef \"MASK\") (pt 200 200) (netNameRef \"N1\"))\n"
                      "    (via (viaStyleRef \"VNONE\") (pt 300 300))\n"
                      "    (via (viaStyleRef \"60mil\") (pt 400 400) (netNameRef \"N1\"))\n";
  // The first line starts and ends at the same point and must yield no wire in the basic form; the
  // second, 10 long on the same layer and net, must stay.
  board.contents = "  (layerContents (layerNumRef 1)\n"
                   "    (line (pt 50 50) (pt 50 50) (width 10) (netNameRef \"N1\"))\n"
                   "    (line (pt 50 50) (pt 60 50) (width 10) (netNameRef \"N1\")))\n";
  // The wiring text is given from its opening to its closing bracket, so an extra wire or via
  // anywhere in the section fails the case. Here 60mil and Pin are bare: the stricter quoting
  // belongs to the via list, not to placed vias.
  check_rule_cases({
      {"no rule in the boundary path",
       edge,
       {"  (boundary\n    (path signal 0\n"},
       {"(clearance 20)"},
       {"    (rule (clearance 20))\n  )\n"}},
      {"via list",
       board,
       {"  (via  22mil \"60mil\" \"on\"\n    (spare \"Pin\"\n    )\n  )\n"},
       {"VNONE", "MASK"},
       {"  (via  VNONE 22mil 60mil on\n    (spare Pin MASK\n    )\n  )\n"}},
      {"wiring",
       board,
       {" (wiring \n  (wire\n    (path Top 10\n       50 50 60 50)\n    (net N1) \n  )\n"
        "  (via 60mil 400 400\n    (net N1) \n  )\n"
        "  (via Pin 100 100\n    (via_number 1) (type protect)\n  )\n )\n"},
       {"ProtectedFreePad", "50 50 50 50"},
       {"       50 50 50 50)\n", "(via MASK 200 200", "(via VNONE 300 300",
        "    (via_number 1) (net ProtectedFreePad) (type protect)\n"}},
  });
}

TEST(BasicProfileRules, ArcsAreReadAsPaths) {
  // Centre (1500, 1000), radius 100, from 90 degrees through another 90: the arc starts at (1500,
  // 1100) and ends at (1400, 1000).
  Design arcs;
  arcs.netlist = "  (net \"N1\")\n";
  arcs.contents = "  (layerContents (layerNumRef 1)\n"
                  "    (arc (pt 1500 1000) (radius 100) (startAngle 90) (sweepAngle 90)"
                  " (width 10) (netNameRef \"N1\")))\n";
  // The second point lies 5 degrees on: 1500 - 100 sin 5° = 1491.28 and 1000 + 100 cos 5° =
  // 1099.62. The first points and the end are checked, the end exactly, so rounding along the way
  // may not shift it. The default form writes one qarc with start, end and centre.
  check_rule_cases({
      {"quarter arc",
       arcs,
       {"  (wire\n    (path Top 10\n       1500 1100 1491.28 1099.62",
        " 1400 1000)\n    (net N1) \n  )\n"},
       {"qarc"},
       {"  (wire\n    (qarc Top 10\n      1500 1100 1400 1000 1500 1000)\n"}},
  });
}

}  // namespace
