// Tests of the placement section writer: the components of each image with
// their places, the place rules, properties and locks from their attributes,
// and the converters of attribute values.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "writer/frame.h"
#include "writer/placement.h"
#include "test_support.h"

namespace {

using Value = std::optional<std::string>;

// An empty optional stands for an attribute that has a name but no value, which several rules
// treat differently from an unusable value.
struct Attr {
  std::string name;
  Value value;
};

// Builds a design by hand, runs a writer on it and returns the text. Images, instances and
// attributes are all put at the head of their lists, so whatever a test creates last is met first
// by the writer.
class PlacementWriter : public testing::Test {
 protected:
  // With mil as file unit, lengths are written with one decimal, so the attribute value "20" is
  // expected as "20.0".
  PlacementWriter() { design.file_units = "mil"; }

  Image* image(const std::string& name) { return new_image(design, name, nullptr, nullptr); }

  // A placed instance whose attributes are given in reading order.
  CompInst* instance(const std::string& name, Image* drawn_with, std::vector<Attr> attrs = {},
                     float x = 0, float y = 0, float rotation = 0, bool flipped = false) {
    CompInst* made = new_comp_inst(design, name);
    // A null image also means not placed, so the two fields cannot disagree in these tests.
    made->image = drawn_with;
    made->placed = drawn_with != nullptr ? 1 : 0;
    made->location = Point{x, y, nullptr};
    made->rotation = rotation;
    made->flipped = flipped ? 1 : 0;
    for (const Attr& a : attrs) {
      // Each attribute goes to the head of made->attrs. The last one given is therefore the newest
      // and the first in the list, which decides the cases where a name occurs twice.
      Attribute* attribute = new_attribute(design, made->attrs);
      attribute->name = a.name;
      attribute->value = a.value;
    }
    return made;
  }

  // Each call overwrites status and messages, so a test has to check them before it captures
  // again.
  std::string capture(const std::function<int16_t(DesignStream&, Report&)>& write) {
    WrittenFiles files = write_to_files(write);
    status = files.status;
    messages = std::move(files.messages);
    return std::move(files.output);
  }

  std::string section() {
    return capture([&](DesignStream& stream, Report& report) {
      return write_placement_section(design, stream, report);
    });
  }

  // The place rules, properties and lock of one instance with these attributes.
  std::string entry_of(std::vector<Attr> attrs, bool fixed = false) {
    // The instance needs no image, because the three writers are called on it directly and not
    // through the section. Repeated calls leave several U9 in the design, which does not matter
    // for the same reason.
    CompInst* made = instance("U9", nullptr, std::move(attrs));
    made->fixed = fixed ? 1 : 0;
    return capture([&](DesignStream& stream, Report&) -> int16_t {
      // The results are combined with OR, so all three writers run even if one fails, and a
      // nonzero result still ends up in status.
      int16_t result = write_place_rules(design, stream, *made);
      result |= write_properties(design, stream, made->attrs);
      result |= write_lock(stream, *made);
      return result;
    });
  }

  DesignState design;
  std::string messages;
  // Starts at a value other than 0, so a test that checks status without having captured anything
  // does not pass by accident.
  int16_t status = -1;
};

// Both levels come newest first: UNUSED before R 0805 before DIP14, and within an image R(2)
// before R1. An image without instances still gets its empty component block.
TEST_F(PlacementWriter, WritesEachImageWithItsComponentsInInstanceOrder) {
  Image* dip = image("DIP14");  // read first, written last
  Image* chip = image("R 0805");
  image("UNUSED");
  instance("U1", dip, {}, 1000, 2000, 90);
  instance("R1", chip, {}, 10.5f, -3, 0, true);
  instance("X1", nullptr);  // never placed: not written
  instance("U2", dip, {}, 0, 0, 45.7f, true);
  instance("R(2)", chip, {}, 1, 2, 180);

  // The space in "R 0805" is written as the byte 0x1F, while the parentheses in R(2) lead to
  // quotes. The literal is split after \x1f because the digits 0805 would otherwise be read as
  // part of the hex escape.
  EXPECT_EQ(section(),
            " (placement \n"
            "  (component UNUSED\n"
            "  )\n"
            "  (component R\x1f" "0805\n"
            "   (place 'R(2)' 1 2 front 180 \n"
            "   )\n"
            "   (place R1 10.5 -3 back 0 \n"
            "   )\n"
            "  )\n"
            "  (component DIP14\n"
            "   (place U2 0 0 back -45 \n"
            "   )\n"
            "   (place U1 1000 2000 front 90 \n"
            "   )\n"
            "  )\n"
            " )\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(messages, "# Writing placement section.\n");
}

TEST_F(PlacementWriter, RotationIsTruncatedClampedAndCutToSixteenBits) {
  struct Case {
    float rotation;
    bool flipped;
    std::string written;
  };
  // The fraction is cut toward zero, then the low 16 bits are kept as a signed number: 70000 -
  // 65536 = 4464, and 32768 becomes -32768. A flipped part is negated before the clamp: -1e10
  // gives -2147483648, whose low 16 bits are 0. Negating after the clamp would give -2147483647
  // and write 1.
  const Case cases[] = {
      {45.7f, false, "45"},
      {45.7f, true, "-45"},
      {-0.9f, false, "0"},
      {90.0f, true, "-90"},
      {70000.0f, false, "4464"},
      {-70000.0f, false, "-4464"},
      {32768.0f, false, "-32768"},
      {1e10f, false, "-1"},       // clamped to 2147483647, whose low 16 bits are all ones
      {1e10f, true, "0"},         // clamped to -2147483648
      {std::numeric_limits<float>::infinity(), false, "-1"},
      {std::numeric_limits<float>::quiet_NaN(), false, "0"},
      {std::numeric_limits<float>::quiet_NaN(), true, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    // Emptying both lists leaves one image and one instance per round, so the text searched below
    // cannot match a leftover from an earlier case.
    design.images = nullptr;
    design.comp_insts = nullptr;
    Image* one = image("IMG");
    instance("U1", one, {}, 0, 0, c.rotation, c.flipped);
    std::string text = section();
    std::string side = c.flipped ? "back " : "front ";
    EXPECT_NE(text.find("   (place U1 0 0 " + side + c.written + " \n"), std::string::npos) << text;
  }
}

TEST_F(PlacementWriter, InstanceGroupingKeepsTheOrderOfManyInstances) {
  std::vector<Image*> images;
  for (int i = 0; i < 50; ++i) images.push_back(image("IMG" + std::to_string(i)));
  // 7 and 50 have no common factor, so the 5000 instances spread evenly, 100 to each image, and
  // neighbours in the instance list belong to different images. Grouping has to gather them
  // without disturbing their order.
  for (int i = 0; i < 5000; ++i) instance("C" + std::to_string(i), images[(i * 7) % 50]);
  std::string text = section();
  // Within each component block the instances come newest first.
  for (int i = 0; i < 50; ++i) {
    // The newline at the end keeps IMG1 from matching IMG10.
    size_t block = text.find("  (component IMG" + std::to_string(i) + "\n");
    ASSERT_NE(block, std::string::npos);
    size_t end = text.find("\n  )\n", block);
    size_t previous = block;
    // Counts down to the newest instance of image i. For i = 0 that is 4950, as 4950 * 7 is a
    // multiple of 50. The loop stops within 50 steps, since any 50 numbers in a row cover every
    // image once.
    int expected = 4999;
    while ((expected * 7) % 50 != i) --expected;
    // Instances of one image lie 50 apart, because 50 * 7 leaves the remainder unchanged.
    for (int n = expected; n >= 0; n -= 50) {
      // Searching from the previous hit enforces the order: an instance written too early is not
      // found again. The space after the number keeps C1 from matching C10.
      size_t at = text.find("   (place C" + std::to_string(n) + " ", previous);
      // A missing instance fails here too, as npos is larger than any position of the block's end.
      ASSERT_LT(at, end) << "C" << n;
      previous = at;
    }
  }
}

TEST_F(PlacementWriter, PlaceRulesFromTheAttributeTable) {
  struct Case {
    std::vector<Attr> attrs;  // reading order
    std::string written;
  };
  const std::string open = "    (place_rule \n";
  const std::string close = "    )\n";
  // A known rule name opens the block even when its value yields no rule, as with "middle" or "0
  // 45", and an empty block is then expected. An unknown name opens nothing. Lengths are converted
  // to the file unit: 0.5 mm / 25.4 * 1000 = 19.685, written as 19.7.
  const Case cases[] = {
      {{{"PERMIT_SIDE", "Bottom"}}, open + "     (permit_side back)\n" + close},
      {{{"permit_side", "TOP layer"}}, open + "     (permit_side front)\n" + close},
      {{{"PERMIT_SIDE", "both"}}, open + "     (permit_side both)\n" + close},
      {{{"PERMIT_SIDE", "middle"}}, open + close},
      {{{"OPPOSITE_SIDE", "No"}},
       open +
           "     (opposite_side off\n      (type large_large large_small small_small)\n     )\n" +
           close},
      {{{"OPPOSITE_SIDE", "Yes"}}, open + "     (opposite_side on)\n" + close},
      {{{"OPPOSITE_SIDE", std::nullopt}}, open + "     (opposite_side on)\n" + close},
      {{{"PERMIT_ORIENT_FRONT", "0 90 180 270"}},
       open + "     (permit_orient 0 90 180 270 (side front))\n" + close},
      {{{"PERMIT_ORIENT_BACK", "hor"}}, open + "     (permit_orient horizontal (side back))\n" + close},
      {{{"PERMIT_ORIENT_FRONT", "0 45"}}, open + close},
      {{{"SPACE_PIN_PIN_FRONT", "0.5 mm"}},
       open + "     (spacing 19.7\n      (type pin_pin) (side front)\n     )\n" + close},
      {{{"SPACE_SMD_AREA_BACK", "20"}},
       open + "     (spacing 20.0\n      (type smd_area) (side back)\n     )\n" + close},
      {{{"SPACE_AREA_AREA_FRON", "5"}},
       open + "     (spacing 5.0\n      (type area_area) (side front)\n     )\n" + close},
      // The 21-character name is no rule name: nothing, not even the block.
      {{{"SPACE_AREA_AREA_FRONT", "5"}}, ""},
      {{{"UNRELATED", "x"}}, ""},
      // Newest attribute first; a name given twice writes twice.
      {{{"SPACE_PIN_SMD_BACK", "1"}, {"OTHER", "x"}, {"SPACE_PIN_SMD_BACK", "2"}},
       open + "     (spacing 2.0\n      (type pin_smd) (side back)\n     )\n" +
           "     (spacing 1.0\n      (type pin_smd) (side back)\n     )\n" + close},
      {{{"SPACE_PIN_AREA_FRONT", "3"}, {"SPACE_SMD_SMD_FRONT", "4"}, {"SPACE_AREA_AREA_BACK", "6"}},
       open + "     (spacing 6.0\n      (type area_area) (side back)\n     )\n" +
           "     (spacing 4.0\n      (type smd_smd) (side front)\n     )\n" +
           "     (spacing 3.0\n      (type pin_area) (side front)\n     )\n" + close},
  };
  for (const Case& c : cases) {
    // Takes the first attribute as the label, so every case needs at least one.
    SCOPED_TRACE(c.attrs.front().name + " " + c.attrs.front().value.value_or("(none)"));
    EXPECT_EQ(entry_of(c.attrs), c.written);
  }
}

TEST_F(PlacementWriter, PropertiesHeightsPowerAndType) {
  struct Case {
    std::vector<Attr> attrs;  // reading order
    std::string written;
  };
  const std::string open = "    (property \n";
  const std::string close = "    )\n";
  // Power and type open the block even if their value is refused, as "0" and "medium" show, while
  // a refused height opens nothing. In the last case the height is written last although its
  // attribute was read between the other two, so the output does not simply follow the list. There
  // 10 mm / 25.4 * 1000 gives 393.7.
  const Case cases[] = {
      {{{"COMPONENT_HEIGHT", "120"}, {"ComponentHeight", "50"}}, open + "     (height 120.0)\n" + close},
      {{{"componentheight", "50"}}, open + "     (height 50.0)\n" + close},
      // Of two of the same name the first read counts, even when the later gives nothing.
      {{{"ComponentHeight", "50"}, {"ComponentHeight", "0"}}, open + "     (height 50.0)\n" + close},
      // A height that gives no value opens nothing; A stands in for B.
      {{{"COMPONENT_HEIGHT", "0"}}, ""},
      {{{"COMPONENT_HEIGHT", "-3"}, {"ComponentHeight", "7"}}, open + "     (height 7.0)\n" + close},
      {{{"PROPERTY_POWER_DIS", "0.25"}}, open + "     (power_dissipation 0.2500)\n" + close},
      {{{"PROPERTY_POWER_DIS", "2"}}, open + "     (power_dissipation 2)\n" + close},
      {{{"PROPERTY_POWER_DIS", "-1"}}, open + "     (power_dissipation -1)\n" + close},
      {{{"PROPERTY_POWER_DIS", "0"}}, open + close},
      {{{"PROPERTY_TYPE", "Capacitor"}}, open + "     (type capacitor)\n" + close},
      {{{"PROPERTY_TYPE", "medium"}}, open + close},
      {{{"PROPERTY_TYPE", "LARGE"}, {"COMPONENT_HEIGHT", "10 mm"}, {"PROPERTY_POWER_DIS", "1.5"}},
       open + "     (power_dissipation 1.5000)\n" + "     (type large)\n" +
           "     (height 393.7)\n" + close},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs.front().name + " " + c.attrs.front().value.value_or("(none)"));
    EXPECT_EQ(entry_of(c.attrs), c.written);
  }
}

// LOCK_POSITION overrides the fixed state in both directions, and without it the fixed state
// decides. Of two such attributes the newest counts, so "On" followed by "False" gives no lock.
// This is the opposite of the heights, where the first one read wins.
TEST_F(PlacementWriter, LockFromFixedStateAndNewestLockPosition) {
  const std::string lock = "    (lock_type position)\n";
  EXPECT_EQ(entry_of({}, true), lock);
  EXPECT_EQ(entry_of({}, false), "");
  EXPECT_EQ(entry_of({{"LOCK_POSITION", "Off"}}, true), "");
  EXPECT_EQ(entry_of({{"lock_position", "On"}}, false), lock);
  EXPECT_EQ(entry_of({{"LOCK_POSITION", std::nullopt}}, false), lock);
  EXPECT_EQ(entry_of({{"LOCK_POSITION", "On"}, {"LOCK_POSITION", "False"}}, false), "");
  EXPECT_EQ(entry_of({{"LOCK_POSITION", "0"}, {"LOCK_POSITION", "yes"}}, false), lock);
}

TEST_F(PlacementWriter, ComponentEntryWritesRulesThenPropertiesThenLock) {
  Image* one = image("IMG");
  CompInst* made = instance("U1", one,
                            {{"PROPERTY_TYPE", "discrete"}, {"PERMIT_SIDE", "front"}}, 5, 6, 270);
  // Set after the fact because instance() has no parameter for it and leaves the part unlocked.
  made->fixed = 1;
  // The property was read before the rule, yet the rules must come first. All three parts sit
  // inside the place entry, one level deeper than its own line.
  EXPECT_EQ(section(),
            " (placement \n"
            "  (component IMG\n"
            "   (place U1 5 6 front 270 \n"
            "    (place_rule \n"
            "     (permit_side front)\n"
            "    )\n"
            "    (property \n"
            "     (type discrete)\n"
            "    )\n"
            "    (lock_type position)\n"
            "   )\n"
            "  )\n"
            " )\n");
}

TEST(PlacementValues, SideWord) {
  // The start of the value decides, in any case: "UPPERside" and "bothsides" are accepted, while
  // "fron" is too short. No match gives no value, which the caller can tell apart from a side.
  const std::pair<Value, Value> cases[] = {
      {std::nullopt, std::nullopt}, {"Front", "front"},      {"top", "front"},
      {"UPPERside", "front"},       {"back", "back"},        {"Bottom", "back"},
      {"bothsides", "both"},        {"middle", std::nullopt}, {"", std::nullopt},
      {"fron", std::nullopt},
  };
  for (const auto& [value, word] : cases) EXPECT_EQ(side_word(value), word) << value.value_or("(none)");
}

TEST(PlacementValues, OnOffValue) {
  // A missing or empty value means on, since naming the attribute is enough to switch it on. For
  // off the beginning is enough, so "never" reads like "No". A lone "o" does not reach "off" and
  // stays on.
  const std::pair<Value, int16_t> cases[] = {
      {std::nullopt, 1}, {"", 1},  {"No", 0},    {"false", 0}, {"OFF", 0}, {"0", 0},
      {"Yes", 1},        {"1", 1}, {"True", 1},  {"on", 1},    {"o", 1},   {"never", 0},
  };
  for (const auto& [value, on] : cases) EXPECT_EQ(on_off_value(value), on) << value.value_or("(none)");
}

TEST(PlacementValues, OrientList) {
  // Only 0, 90, 180 and 270 pass as angles, and one other number refuses the whole list. A word or
  // -1 replaces everything collected so far and ends the reading: in "90 vertical 45" the 45 is
  // never looked at, but in "45 h" it comes first and refuses. The list built so far may hold at
  // most 15 characters, even if a word would replace it.
  const std::pair<Value, Value> cases[] = {
      {std::nullopt, std::nullopt},
      {"0 90 180 270", "0 90 180 270"},
      {"0 45", std::nullopt},
      {"h", "horizontal"},
      {"Hor", "horizontal"},
      {"90 vertical 45", "vertical"},
      {"90 -1", "-1"},
      {"-1 h", "-1"},
      {"45 h", std::nullopt},   // the refusal comes first
      {"  90   180 ", "90 180"},  // empty pieces are passed over
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", "0"},             // no digits reads as 0
      {"90deg", "90"},
      {"+180", "180"},
      {"0090", "90"},
      {"360", std::nullopt},
      {"-90", std::nullopt},
      {"4294967296", std::nullopt},  // clamped, not wrapped to 0
      {"90\t180", "90"},        // a tab belongs to the token
      {"\t180", "180"},         // leading white space is passed over, as in atoi
      {"0 90 180 270 90", "0 90 180 270 90"},  // 15 characters
      {"0 90 180 270 180", std::nullopt},      // 16 characters
      {"0 0 0 0 0 0 0 0 h", "horizontal"},     // 15 characters, then the word
      {"0 0 0 0 0 0 0 0 0 h", std::nullopt},   // too long before the word
  };
  // The result is compared as text, so the single spaces and the removed signs and leading zeros,
  // as in "0090" giving "90", are part of what is checked.
  for (const auto& [value, list] : cases) EXPECT_EQ(orient_list(value), list) << value.value_or("(none)");
}

TEST(PlacementValues, LengthValueInEachFileUnit) {
  struct Case {
    std::optional<std::string> units;
    Value value;
    Value length;
  };
  // The file unit sets the decimals: one for mil, two for mm, four for in. A unit word after the
  // number converts first: 12 mm / 25.4 * 1000 = 472.44, written as 472.4. Zero and negative
  // lengths give no value, except the exact text "-1", which passes through unchanged; "-1.0" does
  // not.
  const Case cases[] = {
      {"mil", std::nullopt, std::nullopt},
      {"mil", "", std::nullopt},
      {"mil", "20", "20.0"},
      {"mil", "0.5 mm", "19.7"},
      {"mil", "0.5 MM", "19.7"},
      {"mil", "1 in", "1000.0"},
      {"mil", "12 mil", "12.0"},
      {"mil", "12 cm", "12.0"},   // an unknown unit word is ignored
      {"mil", "12 mm extra", "472.4"},
      {"mil", "-1", "-1"},
      {"mil", "-1.0", std::nullopt},
      {"mil", "0", std::nullopt},
      {"mil", "-4", std::nullopt},
      {"mil", "abc", std::nullopt},
      {"mil", "7.25mil", "7.2"},   // the leading number of a token; no unit read from it
      {"MIL", "3", "3.0"},
      {"mm", "1.005", "1.00"},     // 1.005 as a float is just below 1.005
      {"mm", "10 mil", "0.25"},
      {"mm", "1 IN", "25.40"},
      {"in", "12.5 mil", "0.0125"},
      {"in", "2", "2.0000"},
      // Without file units the design is written in mil.
      {std::nullopt, "0.5 mm", "19.7"},
  };
  for (const Case& c : cases) {
    // A new design for each case, so an empty unit really is unset and not left over from the case
    // before.
    DesignState design;
    design.file_units = c.units;
    EXPECT_EQ(length_value(design, c.value), c.length)
        << c.units.value_or("(none)") << " " << c.value.value_or("(none)");
  }
}

TEST(PlacementValues, PowerValue) {
  // Whole numbers are written without decimals, others with four. Only the leading number is read,
  // so "3 W" gives 3 and "1e3" gives 1000. Of the values at or below zero only -1 passes, and here
  // "-1.0" passes as well, unlike in length_value.
  const std::pair<Value, Value> cases[] = {
      {std::nullopt, std::nullopt}, {"", std::nullopt},     {"0.25", "0.2500"},
      {"2", "2"},                   {"2.5", "2.5000"},      {"-1", "-1"},
      {"-1.0", "-1"},               {"0", std::nullopt},    {"-2", std::nullopt},
      {"2.6", "2.6000"},            {"3 W", "3"},           {"watt", std::nullopt},
      {"1e3", "1000"},
  };
  for (const auto& [value, power] : cases) EXPECT_EQ(power_value(value), power) << value.value_or("(none)");
}

TEST(PlacementValues, PartTypeValue) {
  // The types do not match alike: "larger" is refused as large, yet "Discrete part" counts as
  // discrete and "cap" is enough for capacitor.
  const std::pair<Value, Value> cases[] = {
      {std::nullopt, std::nullopt}, {"large", "large"},        {"LARGE", "large"},
      {"Small", "small"},           {"larger", std::nullopt},  {"Discrete part", "discrete"},
      {"cap", "capacitor"},         {"Capacitor", "capacitor"}, {"medium", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [value, type] : cases)
    EXPECT_EQ(part_type_value(value), type) << value.value_or("(none)");
}

// Many components over a few images, with names the writing rewrites and
// attributes of every kind, written in chunks of a few steps: on two threads
// (where the system gives a second one) and in one the bytes and the names
// left in the design are those of one chunk written in one thread.
struct ChunkedPlacement {
  int16_t status = 0;
  std::string output;
  std::vector<std::string> names;
  // Compares status, bytes and names together, so one EXPECT_EQ covers everything the runs must
  // agree on.
  bool operator==(const ChunkedPlacement&) const = default;
};

ChunkedPlacement write_chunked_placement(OutputProfile profile, bool one_thread,
                                         size_t per_chunk) {
  // The design is built anew on every call because writing may change the names in it. A design
  // used twice would start the second run with names already rewritten.
  DesignState design;
  design.file_units = "mm";
  std::vector<Image*> images;
  // The names bring a space, a quote and parentheses, which need special handling in the output.
  // EMPTY gets no instance, since i % 3 below never reaches index 3.
  for (const char* name : {"DIP 8", "it's", "R(0805)", "EMPTY"})
    images.push_back(new_image(design, name, nullptr, nullptr));
  std::vector<CompInst*> instances;
  const char* attributes[][2] = {{"LOCK_POSITION", "on"},    {"ComponentHeight", "2.5 mm"},
                                 {"PERMIT_SIDE", "front"},   {"PROPERTY_TYPE", "ic"},
                                 {"PERMIT_ORIENT", "0 90"},  {"PROPERTY_POWER_DIS", "0.5"}};
  for (int i = 0; i < 40; ++i) {
    const std::string name = (i % 3 == 0 ? "U " : "R") + std::to_string(i);
    CompInst* made = new_comp_inst(design, name);
    made->image = images[static_cast<size_t>(i % 3)];
    // Five of the 40 instances (6, 13, 20, 27 and 34) have an image but are not placed, so chunks
    // can also meet instances that are to be left out.
    made->placed = i % 7 == 6 ? 0 : 1;
    // Dividing by 3 gives coordinates with endless decimals, such as -0.333..., so the rounding to
    // three decimals set below takes part in the comparison.
    made->location = Point{static_cast<float>(i) * 1.5f, -static_cast<float>(i) / 3.0f, nullptr};
    made->rotation = static_cast<float>((i * 45) % 360);
    made->flipped = i % 4 == 0 ? 1 : 0;
    // Gives zero to three attributes. The index moves on by one each time, modulo 6, so no
    // instance gets the same name twice: i = 3 takes entries 3, 4 and 5.
    for (int a = 0; a < i % 4; ++a) {
      Attribute* attribute = new_attribute(design, made->attrs);
      attribute->name = attributes[(i + a) % 6][0];
      attribute->value = std::string(attributes[(i + a) % 6][1]);
    }
    instances.push_back(made);
  }
  WrittenFiles files = write_to_files([&](DesignStream& stream, Report& report) {
    // Set before the writer runs, because these settings shape the bytes it produces.
    stream.profile = profile;
    stream.decimals = 3;
    stream.one_thread = one_thread;
    return write_placement_section_in_chunks(design, stream, report, per_chunk);
  });
  ChunkedPlacement result{files.status, std::move(files.output), {}};
  // Read only after the writing, so the list shows the names as the writer left them. Both vectors
  // are in creation order, which keeps the result independent of the design's own lists.
  for (const Image* image : images) result.names.push_back(image->name);
  for (const CompInst* made : instances) result.names.push_back(made->name);
  return result;
}

TEST(ChunkedPlacement, SameBytesAndNamesOnTwoThreadsAndInOne) {
  for (OutputProfile profile : {OutputProfile::quorvane, OutputProfile::basic}) {
    SCOPED_TRACE(static_cast<int>(profile));
    // The reference run: one thread, and a chunk size far above the amount of work, so everything
    // falls into a single chunk.
    const ChunkedPlacement whole = write_chunked_placement(profile, true, 1000000);
    // Without a successful reference the comparisons below would say nothing, so the test stops
    // here.
    ASSERT_EQ(whole.status, 0);
    // Sizes 1, 2 and 7 put the chunk borders in different places, within a component as well as
    // between two of them.
    for (size_t per_chunk : {size_t{1}, size_t{2}, size_t{7}}) {
      SCOPED_TRACE(per_chunk);
      EXPECT_EQ(write_chunked_placement(profile, false, per_chunk), whole);
      EXPECT_EQ(write_chunked_placement(profile, true, per_chunk), whole);
    }
    const bool basic = profile == OutputProfile::basic;
    // The basic profile keeps the space in the name, the other one replaces it in the design
    // itself. This shows that the name comparison covers a real change.
    EXPECT_EQ(whole.names[0], basic ? "DIP 8" : "DIP\x1f" "8");
    // Equal outputs could still be equally incomplete, so these two checks make sure that the
    // empty component and at least one attribute were really written.
    EXPECT_NE(whole.output.find("(component EMPTY\n  )\n"), std::string::npos);
    EXPECT_NE(whole.output.find("(lock_type position)"), std::string::npos);
  }
}

}  // namespace
