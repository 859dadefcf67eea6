// The routing-rule vocabulary: value kinds, the shortcuts that only fill
// unset clearance slots, the exactly-compared length names, VIASTYLE lookups
// and the clearance/coupling subset that class pairs accept.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "reader/class_rules.h"
#include "reader/rule_attributes.h"
#include "scan/numbers.h"
#include "test_support.h"

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Applies lists of attribute names and values to a RuleSet and reads back the fields they change.
// Each call of apply begins with a fresh RuleSet, so order counts within one list and nothing
// carries over to the next, while the design and the report last for the whole test. Values kept
// in the rare part are read through rare(), the others straight from rules. The class pair test
// goes through apply_pair_attr and a ClassPairRule instead.
class RuleAttributes : public ::testing::Test {
 protected:
  // With mil as the file unit a bare 8 is stored as 8, while 2in becomes 2000.
  void SetUp() override { design.file_units = "mil"; }

  // Applies the attributes in order to a fresh rule set; the statuses add up.
  int16_t apply(const Attrs& attrs) {
    // Puts every field back to its unset state, which the fill-only names depend on: a leftover 8
    // in a slot would block the next shortcut.
    rules = RuleSet{};
    int16_t status = 0;
    for (const auto& [name, value] : attrs)
      status |= apply_rule_attr(design, report, rules, "N1", name, value);
    return status;
  }

  // Reading is allowed before any rare value is set and then gives the unset values, as
  // UnknownNamesChangeNothing expects of the general slot.
  const RareRules& rare() const { return rare_rules(rules); }

  DesignState design;
  Report report;
  RuleSet rules;
};

TEST(RuleValueKinds, IntegerPrefix) {
  constexpr int32_t max32 = std::numeric_limits<int32_t>::max();
  constexpr int32_t min32 = std::numeric_limits<int32_t>::min();
  // Leading blanks and one sign are accepted, then digits up to the first other character; with no
  // digit directly after the sign the result is 0. Values past either end are clamped, so
  // 2147483648 gives the same as 2147483647.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"3.7", 3},           {"abc", 0},           {"", 0},
      {"  -12x", -12},      {"+5", 5},            {"+-5", 0},
      {"- 5", 0},           {"007", 7},           {"2147483647", max32},
      {"2147483648", max32}, {"99999999999999999999", max32},
      {"-2147483648", min32}, {"-2147483649", min32}, {"-99999999999999999999", min32},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(integer_prefix(text), expected) << text;
}

TEST(RuleValueKinds, YesAndNoWordsIgnoreCase) {
  for (const char* word : {"yes", "YES", "1", "true", "True", "tRUE"})
    EXPECT_TRUE(is_yes_word(word)) << word;
  // The whole word has to match, so 01 and truex fail. The words on and off are neither yes nor
  // no.
  for (const char* word : {"on", "y", "01", "truex", "", "no"})
    EXPECT_FALSE(is_yes_word(word)) << word;
  for (const char* word : {"no", "NO", "0", "false", "FALSE"}) EXPECT_TRUE(is_no_word(word)) << word;
  for (const char* word : {"off", "n", "00", "yes"}) EXPECT_FALSE(is_no_word(word)) << word;
}

TEST_F(RuleAttributes, PadToPadShortcutAndSpecificGapInEitherOrder) {
  // Both orders end alike. Shortcut first: 8 goes into three slots, then the gap replaces pin_smd
  // with 10. Gap first: pin_smd already holds 10, so the shortcut fills just the other two.
  for (const Attrs& attrs : {Attrs{{"PADTOPADCLEARANCE", "8"}, {"PIN_SMD_GAP", "10"}},
                             Attrs{{"PIN_SMD_GAP", "10"}, {"PADTOPADCLEARANCE", "8"}}}) {
    ASSERT_EQ(apply(attrs), 0);
    EXPECT_EQ(slot(rare().clearance, ClearanceType::pin_pin), 8.0f);
    EXPECT_EQ(slot(rare().clearance, ClearanceType::pin_smd), 10.0f);
    EXPECT_EQ(slot(rare().clearance, ClearanceType::smd_smd), 8.0f);
    EXPECT_EQ(slot(rare().clearance, ClearanceType::general), -1.0f);
  }
}

TEST_F(RuleAttributes, FirstShortcutWinsAndPlainGapsReplace) {
  // The second spelling is the same shortcut, as case is ignored, but it finds 8 in all three
  // slots and its 12 is dropped.
  ASSERT_EQ(apply({{"PADTOPADCLEARANCE", "8"}, {"padtopadclearance", "12"}}), 0);
  for (ClearanceType type : {ClearanceType::pin_pin, ClearanceType::pin_smd, ClearanceType::smd_smd})
    EXPECT_EQ(slot(rare().clearance, type), 8.0f);

  // The plain gap overwrites 3 with 4; the shortcut then finds 4 instead of -1 and leaves it.
  ASSERT_EQ(apply({{"VIA_VIA_GAP", "3"}, {"VIA_VIA_GAP", "4"}, {"VIATOVIACLEARANCE", "9"}}), 0);
  EXPECT_EQ(slot(rare().clearance, ClearanceType::via_via), 4.0f);

  // A shortcut fills only slots holding exactly -1, not ones below it or 0.
  ASSERT_EQ(apply({{"PIN_PIN_GAP", "-2"}, {"SMD_SMD_GAP", "0"}, {"PADTOPADCLEARANCE", "8"}}), 0);
  EXPECT_EQ(slot(rare().clearance, ClearanceType::pin_pin), -2.0f);
  // Of the three pad slots this one alone was still at -1 when the shortcut came.
  EXPECT_EQ(slot(rare().clearance, ClearanceType::pin_smd), 8.0f);
  EXPECT_EQ(slot(rare().clearance, ClearanceType::smd_smd), 0.0f);

  // Shortcuts sharing no slot each fill their own.
  ASSERT_EQ(apply({{"PADTOLINECLEARANCE", "2"}, {"VIATOLINECLEARANCE", "3"},
                   {"LINETOLINECLEARANCE", "5"}}),
            0);
  // PADTOLINECLEARANCE covers two slots, one for pins and one for smds; the other two shortcuts
  // here are checked on one slot each.
  EXPECT_EQ(slot(rare().clearance, ClearanceType::pin_wire), 2.0f);
  EXPECT_EQ(slot(rare().clearance, ClearanceType::smd_wire), 2.0f);
  EXPECT_EQ(slot(rare().clearance, ClearanceType::via_wire), 3.0f);
  EXPECT_EQ(slot(rare().clearance, ClearanceType::wire_wire), 5.0f);
}

TEST_F(RuleAttributes, ClearanceFillsOnlyTheGeneralSlot) {
  ASSERT_EQ(apply({{"Clearance", "15"}}), 0);
  EXPECT_EQ(slot(rare().clearance, ClearanceType::general), 15.0f);
  // Starts at 1 because slot 0 is the general one, checked above.
  for (int i = 1; i < clearance_slot_count; ++i) EXPECT_EQ(rare().clearance[i], -1.0f) << i;
}

TEST_F(RuleAttributes, NetLengthNamesCompareExactlyAndOnlyFillUnset) {
  // LENGTH_MIN replaces whatever is stored, so 100 becomes 50; in the reverse order MinNetLength
  // finds 50 and does nothing.
  ASSERT_EQ(apply({{"MinNetLength", "100"}, {"LENGTH_MIN", "50"}}), 0);
  EXPECT_EQ(rare().length_min, 50.0f);
  ASSERT_EQ(apply({{"LENGTH_MIN", "50"}, {"MinNetLength", "100"}}), 0);
  EXPECT_EQ(rare().length_min, 50.0f);
  ASSERT_EQ(apply({{"MinNetLength", "100"}, {"MinNetLength", "70"}}), 0);
  EXPECT_EQ(rare().length_min, 100.0f);
  // A different case makes these unknown names, which store nothing and still return 0.
  ASSERT_EQ(apply({{"minnetlength", "100"}, {"MINNETLENGTH", "100"}}), 0);
  EXPECT_EQ(rare().length_min, -1.0f);
  // Only exactly -1 counts as unset here: a stored -2 is not filled.
  ASSERT_EQ(apply({{"LENGTH_MIN", "-2"}, {"MinNetLength", "100"}}), 0);
  EXPECT_EQ(rare().length_min, -2.0f);
  ASSERT_EQ(apply({{"LENGTH_MAX", "-2"}, {"MaxNetLength", "300"}}), 0);
  EXPECT_EQ(rare().length_max, -2.0f);

  ASSERT_EQ(apply({{"LENGTH_MAX", "900"}, {"MaxNetLength", "300"}}), 0);
  EXPECT_EQ(rare().length_max, 900.0f);
  ASSERT_EQ(apply({{"maxnetlength", "300"}}), 0);
  EXPECT_EQ(rare().length_max, -1.0f);
  // LENGTH_MAX, unlike MaxNetLength, is recognized in any case, and it replaces the 300.
  ASSERT_EQ(apply({{"MaxNetLength", "300"}, {"length_max", "200"}}), 0);
  EXPECT_EQ(rare().length_max, 200.0f);
}

TEST_F(RuleAttributes, FlagWords) {
  // A no word stores 1 here, just as RIPUP with No sets no_ripup below.
  ASSERT_EQ(apply({{"NOAUTOROUTE", "False"}}), 0);
  EXPECT_EQ(rules.no_autoroute, 1);
  ASSERT_EQ(apply({{"TJUNCTIONS", "yes"}}), 0);
  EXPECT_EQ(rules.tjunctions, 1);
  ASSERT_EQ(apply({{"TJUNCTIONS", "FALSE"}}), 0);
  EXPECT_EQ(rules.tjunctions, 0);
  ASSERT_EQ(apply({{"RIPUP", "yes"}}), 0);
  EXPECT_EQ(rules.no_ripup, 0);
  ASSERT_EQ(apply({{"ripup", "No"}}), 0);
  EXPECT_EQ(rules.no_ripup, 1);
  // Since on is not a yes word, the first check stays 0 while TRUE sets the second.
  ASSERT_EQ(apply({{"PARAL_NOISE_CHECKS", "on"}, {"TANDEM_SEG_CHECKS", "TRUE"}}), 0);
  EXPECT_EQ(rare().paral_noise_checks, 0);
  EXPECT_EQ(rare().tandem_seg_checks, 1);
}

TEST_F(RuleAttributes, IntegerAndDimensionValues) {
  ASSERT_EQ(apply({{"MAXVIAS", "3.7"}, {"PRIORITY", "99999999999"}, {"LIMIT_BENDS", "-4"}}), 0);
  EXPECT_EQ(rare().max_vias, 3);
  EXPECT_EQ(rare().priority, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(rare().limit_bends, -4);
  // Text without a number stores 0, not the unset -1, so the attribute counts as given.
  ASSERT_EQ(apply({{"MAXVIAS", "abc"}, {"TANDEM_NOISE_WEIGHT", "12"}}), 0);
  EXPECT_EQ(rare().max_vias, 0);
  EXPECT_EQ(rare().tandem_noise_weight, 12);

  // 0.5mm is about 19.685 mil. The expected width is divided as double and then narrowed, because
  // an exact comparison needs the same rounding. x5 has no leading number and gives 0.
  ASSERT_EQ(apply({{"WIDTH", "0.5mm"}, {"MAX_STUB", "x5"}, {"PARAL_SEG_GAP", "2in"}}), 0);
  EXPECT_EQ(rules.width, static_cast<float>(0.5 / 0.0254));
  EXPECT_EQ(rare().max_stub, 0.0f);
  EXPECT_EQ(rare().paral_seg_gap, 2000.0f);

  // The magnitude is beyond the largest float, about 3.4e38, so the stored value becomes an
  // infinity that keeps its sign.
  ASSERT_EQ(apply({{"WIDTH", "1e39"}, {"LIMIT_WAY", "-1e39"}}), 0);
  EXPECT_TRUE(std::isinf(rules.width) && rules.width > 0);
  EXPECT_TRUE(std::isinf(rare().limit_way) && rare().limit_way < 0);
}

TEST_F(RuleAttributes, TextValuesAreKeptWholeAndReplaced) {
  ASSERT_EQ(apply({{"USE_LAYERS", "Top Bottom"}, {"EXPOSE_PIN", "U1-1"}, {"expose_pin", "U2-3 U4-1"},
                   {"VIA_AT_SMD", "on"}}),
            0);
  EXPECT_EQ(rare().use_layers, "Top Bottom");
  EXPECT_EQ(rules.expose_pins, "U2-3 U4-1");
  EXPECT_EQ(rare().via_at_smd, "on");
  // A pin list that was never given has no value, which differs from an empty text.
  EXPECT_FALSE(rare().load_pins.has_value());
}

TEST_F(RuleAttributes, UnknownNamesChangeNothing) {
  // An unknown name is no error: the status stays 0 for a foreign name, a known name with a letter
  // added and an empty name.
  ASSERT_EQ(apply({{"BOARDEDGECLEARANCE", "5"}, {"WIDTHX", "5"}, {"", "5"}}), 0);
  EXPECT_EQ(rules.width, -1.0f);
  EXPECT_EQ(slot(rare().clearance, ClearanceType::general), -1.0f);
}

// A net that sets only the values every net carries holds no rare values.
TEST_F(RuleAttributes, RareValuesAreMadeOnlyWhenOneIsSet) {
  ASSERT_EQ(apply({{"WIDTH", "5"}, {"RIPUP", "no"}, {"NOAUTOROUTE", "x"}, {"TJUNCTIONS", "no"},
                   {"EXPOSE_PIN", "U1-1"}, {"BOARDEDGECLEARANCE", "5"}, {"PARAL_NOISE", "1"}}),
            0);
  EXPECT_EQ(rules.rare, nullptr);
  // The value 1 suits flags, integers and dimensions alike. Each pass starts from a fresh rule
  // set, so each name has to create the rare part by itself.
  for (const char* name : {"MAXVIAS", "Clearance", "PADTOPADCLEARANCE", "REORDER", "MAX_STUB",
                           "TANDEM_SEG_GAP", "MinNetLength"}) {
    ASSERT_EQ(apply({{name, "1"}}), 0) << name;
    EXPECT_NE(rules.rare, nullptr) << name;
  }
}

TEST_F(RuleAttributes, ViaStyleNamesAViaStyleExactly) {
  // V40 is a via style and P60 a pad style, so that the lookup can be seen to check the kind as
  // well as the name.
  PadStyle* via = new_pad_style(design, "V40", via_style | padstack_wanted | in_via_list);
  new_pad_style(design, "P60", pad_style | padstack_wanted);
  ASSERT_EQ(apply({{"viastyle", "V40"}}), 0);
  EXPECT_EQ(rules.use_via, via);

  // One value differs in case, one names a style of the wrong kind and one is empty; all three
  // fail.
  for (const char* value : {"v40", "P60", ""}) {
    testing::internal::CaptureStdout();
    // Called directly instead of through apply, which would reset rules and lose the via that is
    // checked after the loop.
    EXPECT_EQ(apply_rule_attr(design, report, rules, "GND", "VIASTYLE", value), 1) << value;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("# ERROR: net GND's VIASTYLE attribute references unknown style: ") +
                  value + ".\n");
  }
  EXPECT_EQ(rules.use_via, via);
}

TEST_F(RuleAttributes, PairRulesTakeOnlyClearanceAndCoupling) {
  ClassPairRule rule;
  const Attrs attrs = {{"VIATOPADCLEARANCE", "10"}, {"PIN_VIA_GAP", "6"},    {"WIDTH", "99"},
                       {"VIASTYLE", "nothing"},     {"PARAL_NOISE_WEIGHT", "4.9"},
                       {"tandem_seg_checks", "1"},  {"PARAL_SEG_LIMIT", "10mil"}};
  // This call takes no report, and the VIASTYLE value that would be an error on a net is passed
  // over like WIDTH.
  for (const auto& [name, value] : attrs) apply_pair_attr(design, rule, name, value);
  // The shortcut first puts 10 into both via-to-pad slots, then the plain gap replaces the pin one
  // with 6.
  EXPECT_EQ(slot(rule.clearance, ClearanceType::pin_via), 6.0f);
  EXPECT_EQ(slot(rule.clearance, ClearanceType::smd_via), 10.0f);
  EXPECT_EQ(rule.paral_noise_weight, 4);
  EXPECT_EQ(rule.tandem_seg_checks, 1);
  EXPECT_EQ(rule.paral_seg_limit, 10.0f);
  EXPECT_EQ(rule.paral_noise_checks, 0);
}

}  // namespace
