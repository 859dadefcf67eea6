// Rule and circuit lines of nets and net classes, clearance and coupling
// lines, class entries and class_class entries.
#include <gtest/gtest.h>

#include <string>

#include "design/design.h"
#include "writer/basic_profile.h"
#include "writer/frame.h"
#include "writer/rules.h"
#include "test_support.h"

namespace {

// Compares the exact text the rule writers produce with literals. Each test builds rule sets,
// classes or class pairs in the fixture's DesignState, hands a writing lambda to written and
// checks the whole string, so line order, blanks and quoting all count. net_lines and class_lines
// write a RuleSet through the same function and differ only in the owner they pass. Writing is not
// free of side effects, since quoting can change a name stored in the design, so the order of
// steps within a test matters.
class RulesTest : public ::testing::Test {
 protected:
  std::string net_lines(const RuleSet& rules) {
    return written([&](DesignStream& s) { write_rule_lines(design, s, rules, RuleOwner::net); });
  }
  std::string class_lines(const RuleSet& rules) {
    return written(
        [&](DesignStream& s) { write_rule_lines(design, s, rules, RuleOwner::net_class); });
  }
  DesignState design;
};

// Even an untouched rule set gives this line, so most expectations include it. It stands after the
// limit_vias, circuit and clearance lines and before the other rules.
const char* const tjunction_on = "   (rule (tjunction on))\n";

TEST_F(RulesTest, UntouchedRuleSetWritesOnlyTheTjunctionLine) {
  RuleSet rules;
  EXPECT_EQ(net_lines(rules), tjunction_on);
  EXPECT_EQ(class_lines(rules), tjunction_on);
  // Zero turns the line to off; it does not remove it.
  rules.tjunctions = 0;
  EXPECT_EQ(net_lines(rules), "   (rule (tjunction off))\n");
}

// Every field set: all 26 lines in their fixed order, each clearance slot
// with its type word.
TEST_F(RulesTest, EveryLineInOrder) {
  // No pad style shares the name V20, so use_via writes it without a prefix.
  PadStyle* via = new_pad_style(design, "V20", via_style | padstack_wanted | in_via_list);
  RuleSet r;
  // Refers to the rare part held by r, so the assignments through it below show up when r is
  // written.
  RareRules& rare = writable_rare_rules(r);
  rare.max_vias = 4;
  r.use_via = via;
  rare.priority = 7;
  rare.use_layers = "Top Bottom";
  rare.length_max = 500;
  rare.length_min = 100;
  rare.length_gap = 5;
  // Slot n gets n + 0.5, so each number in the output tells which slot it came from: 0.5 is the
  // general slot, written without a type, and 22.5 is drill_gap, the last of the 23.
  for (int slot = 0; slot < clearance_slot_count; ++slot)
    rare.clearance[static_cast<size_t>(slot)] = static_cast<float>(slot) + 0.5f;
  r.tjunctions = 0;
  rare.junction_type = "all";
  rare.limit_bends = 2;
  rare.limit_crossing = 3;
  rare.limit_way = 1.25f;
  rare.max_noise = 900;
  rare.max_stagger = 12.5f;
  // Small values have to come out in plain decimals, as 0.001, not with an exponent.
  rare.max_stub = 0.001f;
  // A check that is on writes two lines, first the word off, then the limits.
  rare.paral_noise_checks = 1;
  rare.paral_noise_gap = 10;
  // The weight of the parallel noise is left unset, so its line ends after the threshold.
  rare.paral_noise_thresh = 20;
  rare.paral_seg_checks = 1;
  rare.paral_seg_gap = 11;
  rare.paral_seg_limit = 200;
  rare.via_at_smd = "on";
  r.width = 8;
  rare.reorder = "daisy";
  rare.tandem_noise_checks = 1;
  // No threshold is set for tandem noise, so the line repeats the gap: gap 6, threshold 6. The
  // tandem segment below repeats its gap 7 as the limit in the same way.
  rare.tandem_noise_gap = 6;
  rare.tandem_noise_weight = 2;
  rare.tandem_seg_checks = 1;
  rare.tandem_seg_gap = 7;
  r.expose_pins = "U1-1 U2-2";
  r.no_autoroute = 1;
  rare.source_pins = "U1-1";
  rare.load_pins = "U2-2";
  rare.terminator_pins = "R1-1";
  r.no_ripup = 1;  // written by the wiring section, not here

  const std::string expected =
      "   (rule (limit_vias 4))\n"
      "   (circuit (use_via V20 ))\n"
      "   (circuit (priority 7))\n"
      "   (circuit (use_layer Top Bottom))\n"
      "   (circuit (length 500 100 (gap 5)))\n"
      "   (rule (clearance 0.5))\n"
      "   (rule (clearance 1.5 (type area_area)))\n"
      "   (rule (clearance 2.5 (type pin_pin)))\n"
      "   (rule (clearance 3.5 (type pin_smd)))\n"
      "   (rule (clearance 4.5 (type pin_via)))\n"
      "   (rule (clearance 5.5 (type pin_wire)))\n"
      "   (rule (clearance 6.5 (type pin_area)))\n"
      "   (rule (clearance 7.5 (type smd_smd)))\n"
      "   (rule (clearance 8.5 (type smd_via)))\n"
      "   (rule (clearance 9.5 (type smd_wire)))\n"
      "   (rule (clearance 10.5 (type smd_area)))\n"
      "   (rule (clearance 11.5 (type via_via)))\n"
      "   (rule (clearance 12.5 (type via_wire)))\n"
      "   (rule (clearance 13.5 (type via_area)))\n"
      "   (rule (clearance 14.5 (type wire_wire)))\n"
      "   (rule (clearance 15.5 (type wire_area)))\n"
      "   (rule (clearance 16.5 (type smd_via_same_net)))\n"
      "   (rule (clearance 17.5 (type via_via_same_net)))\n"
      "   (rule (clearance 18.5 (type buried_via_gap)))\n"
      "   (rule (clearance 19.5 (type antipad_gap)))\n"
      "   (rule (clearance 20.5 (type pad_to_turn_gap)))\n"
      "   (rule (clearance 21.5 (type smd_to_turn_gap)))\n"
      "   (rule (clearance 22.5 (type drill_gap)))\n"
      "   (rule (tjunction off))\n"
      "   (rule (junction_type all))\n"
      "   (rule (limit_bends 2))\n"
      "   (rule (limit_crossing 3))\n"
      "   (rule (limit_way 1.25))\n"
      "   (rule (max_noise 900))\n"
      "   (rule (max_stagger 12.5))\n"
      "   (rule (max_stub 0.001))\n"
      "   (rule (parallel_noise off))\n"
      "   (rule (parallel_noise (gap 10) (threshold 20)))\n"
      "   (rule (parallel_segment off))\n"
      "   (rule (parallel_segment (gap 11) (limit 200)))\n"
      "   (rule (via_at_smd on))\n"
      "   (rule (width 8))\n"
      "   (rule (reorder daisy))\n"
      "   (rule (tandem_noise off))\n"
      "   (rule (tandem_noise (gap 6) (threshold 6) (weight 2)))\n"
      "   (rule (tandem_segment off))\n"
      "   (rule (tandem_segment (gap 7) (limit 7)))\n"
      "   (expose U1-1 U2-2)\n"
      "   (type fix)\n"
      "   (source U1-1)\n"
      "   (load U2-2)\n"
      "   (terminator R1-1)\n";
  EXPECT_EQ(net_lines(r), expected);

  // A class entry never gets the type fix line, whatever its no_autoroute.
  std::string without_fix = expected;
  // 14 is the length of the erased line: three blanks, ten characters of (type fix) and the line
  // end.
  without_fix.erase(without_fix.find("   (type fix)\n"), 14);
  EXPECT_EQ(class_lines(r), without_fix);
}

TEST_F(RulesTest, LengthLineForms) {
  struct Case {
    float max, min, gap;
    const char* line;
  };
  // The line appears when at least one bound is above -1, and a missing bound is written as -1 to
  // keep its position. A gap alone is not enough, and 0 counts as a real bound.
  const Case cases[] = {
      {500, -1, -1, "   (circuit (length 500 -1))\n"},
      {-1, 100, -1, "   (circuit (length -1 100))\n"},
      {500, 100, 5, "   (circuit (length 500 100 (gap 5)))\n"},
      {-1, 100, 5, "   (circuit (length -1 100 (gap 5)))\n"},
      {0, -1, -1, "   (circuit (length 0 -1))\n"},
      // A bound below -1 counts as not given and is written as -1.
      {-7, 100, -1, "   (circuit (length -1 100))\n"},
      {-1, -1, 5, ""},
      {-3, -2, -1, ""},
  };
  for (const Case& c : cases) {
    RuleSet rules;
    writable_rare_rules(rules).length_max = c.max;
    writable_rare_rules(rules).length_min = c.min;
    writable_rare_rules(rules).length_gap = c.gap;
    // Only circuit text precedes the tjunction line here, so the expected length line simply goes
    // in front; an empty one leaves the tjunction line alone.
    EXPECT_EQ(net_lines(rules), std::string(c.line) + tjunction_on)
        << c.max << " " << c.min << " " << c.gap;
  }
}

TEST_F(RulesTest, IntegersAreGivenFromZeroAndFloatsAboveMinusOne) {
  RuleSet rules;
  // The integer limit is zero or more: 0 is written, while the priority of -2 counts as not given.
  writable_rare_rules(rules).max_vias = 0;
  writable_rare_rules(rules).priority = -2;
  // Floats are compared with -1 instead of 0, so -0.5 is written and the max_stub of -1.5 is not.
  rules.width = -0.5f;
  writable_rare_rules(rules).max_stub = -1.5f;
  writable_rare_rules(rules).limit_way = 0;
  EXPECT_EQ(net_lines(rules),
            "   (rule (limit_vias 0))\n" + std::string(tjunction_on) +
                "   (rule (limit_way 0))\n"
                "   (rule (width -0.5))\n");
  // Setting the same rule set back below the limits makes its lines vanish; a float of exactly -1
  // is already unset.
  writable_rare_rules(rules).max_vias = -5;
  rules.width = -1;
  writable_rare_rules(rules).limit_way = -1;
  EXPECT_EQ(net_lines(rules), tjunction_on);
}

TEST_F(RulesTest, NoiseLines) {
  struct Case {
    int32_t checks;
    float gap, threshold;
    int32_t weight;
    const char* lines;
  };
  // The checks flag and the gap decide whether anything is written; without either, even the off
  // line is missing. An unset threshold takes the gap's value, so a gap of 10 with -1 gives
  // threshold 10. An unset weight is left out, but a weight of 0 is written.
  const Case cases[] = {
      {1, 10, -1, 3,
       "   (rule (parallel_noise off))\n"
       "   (rule (parallel_noise (gap 10) (threshold 10) (weight 3)))\n"},
      {1, 10, 15, -1,
       "   (rule (parallel_noise off))\n"
       "   (rule (parallel_noise (gap 10) (threshold 15)))\n"},
      {1, 10, 15, 0,
       "   (rule (parallel_noise off))\n"
       "   (rule (parallel_noise (gap 10) (threshold 15) (weight 0)))\n"},
      {1, 0, -1, -1,
       "   (rule (parallel_noise off))\n"
       "   (rule (parallel_noise (gap 0) (threshold 0)))\n"},
      {0, 10, 15, 3, ""},
      {1, -1, 15, 3, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written([&](DesignStream& s) {
                write_noise_lines(s, "parallel_noise", c.checks, c.gap, c.threshold, c.weight);
              }),
              c.lines)
        << c.checks << " " << c.gap << " " << c.threshold << " " << c.weight;
  }
  // The keyword is passed in, so tandem noise follows the same form as parallel noise; here the
  // fractional gap 2.5 also becomes the threshold.
  EXPECT_EQ(written([](DesignStream& s) { write_noise_lines(s, "tandem_noise", 1, 2.5f, -1, -1); }),
            "   (rule (tandem_noise off))\n"
            "   (rule (tandem_noise (gap 2.5) (threshold 2.5)))\n");
}

TEST_F(RulesTest, SegmentLines) {
  // Segments follow the noise pattern with limit in place of threshold, and they have no weight.
  auto segment = [](int32_t checks, float gap, float limit) {
    return written([&](DesignStream& s) {
      write_segment_lines(s, "parallel_segment", checks, gap, limit);
    });
  };
  EXPECT_EQ(segment(1, 10, 200),
            "   (rule (parallel_segment off))\n"
            "   (rule (parallel_segment (gap 10) (limit 200)))\n");
  EXPECT_EQ(segment(1, 10, -1),
            "   (rule (parallel_segment off))\n"
            "   (rule (parallel_segment (gap 10) (limit 10)))\n");
  EXPECT_EQ(segment(0, 10, 200), "");
  // A limit of 200 cannot stand without a gap.
  EXPECT_EQ(segment(1, -1, 200), "");
}

TEST_F(RulesTest, TextsAreWrittenAsStored) {
  RuleSet rules;
  writable_rare_rules(rules).use_layers = "Top Bottom";
  // The blank and the parentheses stay unquoted: these texts may hold several pins, and quoting
  // would turn the list into one name.
  rules.expose_pins = "U 1-(2)";
  EXPECT_EQ(net_lines(rules),
            "   (circuit (use_layer Top Bottom))\n" + std::string(tjunction_on) +
                "   (expose U 1-(2))\n");
}

TEST_F(RulesTest, UseViaNamesTheViaPadstack) {
  PadStyle* shared = new_pad_style(design, "V1", via_style | padstack_wanted | in_via_list);
  // Giving a pad style the same name is what makes the via appear as QVRVIA_V1; the via style
  // itself is unchanged.
  new_pad_style(design, "V1", pad_style);
  // The parentheses call for quotes in the output, while the stored name stays V(2), as checked
  // below.
  PadStyle* odd = new_pad_style(design, "V(2)", via_style | padstack_wanted | in_via_list);
  RuleSet rules;
  rules.use_via = shared;
  EXPECT_EQ(net_lines(rules), "   (circuit (use_via QVRVIA_V1 ))\n" + std::string(tjunction_on));
  rules.use_via = odd;
  EXPECT_EQ(net_lines(rules), "   (circuit (use_via 'V(2)' ))\n" + std::string(tjunction_on));
  EXPECT_EQ(odd->name, "V(2)");

  // The pad style's stored name rewritten by an earlier section: the via
  // style still shares its name as read and keeps its generated name.
  PadStyle* blank_via = new_pad_style(design, "V 3", via_style | padstack_wanted | in_via_list);
  PadStyle* blank_pad = new_pad_style(design, "V 3", pad_style);
  // Called only for its effect on the stored name; the text it writes is thrown away. Comparing
  // the current names afterwards would no longer find the two styles equal.
  written([&](DesignStream& s) { quote_name(s, blank_pad->name); });
  rules.use_via = blank_via;
  // The literal is split after \x1f because a hex escape takes in every hex digit that follows,
  // and the 3 would become part of it. The byte stands where the name had its blank.
  EXPECT_EQ(net_lines(rules),
            "   (circuit (use_via QVRVIA_V\x1f" "3 ))\n" + std::string(tjunction_on));
}

TEST_F(RulesTest, ClassAndClassPairExample) {
  NetClass* power = new_net_class(design, "POWER");
  const std::string vcc = "VCC", gnd = "GND";
  // Members come out newest first: VCC is added before GND, and the entry lists GND VCC. The
  // classes of the pair are reversed in the same way.
  add_class_member(design, power, &vcc);
  add_class_member(design, power, &gnd);
  power->rules.width = 20;
  writable_rare_rules(power->rules).clearance[static_cast<size_t>(ClearanceType::general)] = 12;
  writable_rare_rules(power->rules).clearance[static_cast<size_t>(ClearanceType::pin_pin)] = 8;
  writable_rare_rules(power->rules).paral_noise_checks = 1;
  writable_rare_rules(power->rules).paral_noise_gap = 10;
  // Set to show that a class entry leaves it out: the expected text has no (type fix) line.
  power->rules.no_autoroute = 1;

  ClassPairRule* pair = new_class_pair_rule(design);
  const std::string power_name = "POWER", sig = "SIG";
  add_pair_class(design, pair, &power_name);
  add_pair_class(design, pair, &sig);
  // With only this slot set, the pair gives a single clearance line. It has no tjunction line,
  // unlike a class, which writes one even when nothing is set.
  pair->clearance[static_cast<size_t>(ClearanceType::general)] = 25;

  std::string text = written([&](DesignStream& s) {
    write_class_entries(design, s);
    write_class_pair_entries(design, s);
  });
  EXPECT_EQ(text,
            "  (class POWER  GND VCC\n"
            "   (rule (clearance 12))\n"
            "   (rule (clearance 8 (type pin_pin)))\n"
            "   (rule (tjunction on))\n"
            "   (rule (parallel_noise off))\n"
            "   (rule (parallel_noise (gap 10) (threshold 10)))\n"
            "   (rule (width 20))\n"
            "  )\n"
            "  (class_class (classes  SIG POWER)\n"
            "   (rule (clearance 25))\n"
            "  )\n");
}

TEST_F(RulesTest, ClassEntriesNewestFirstWithQuotedNames) {
  // Made first and therefore written last; a class without members still gets its head and its
  // tjunction line.
  new_net_class(design, "EMPTY");
  NetClass* odd = new_net_class(design, "HS(1)");
  // The blank in the member name comes out as \x1f, whereas the parentheses of the class name lead
  // to quotes.
  const std::string member = "D 0";
  add_class_member(design, odd, &member);
  // No class is added to this pair, so the entry is written with an empty classes list.
  ClassPairRule* pair = new_class_pair_rule(design);
  // Tandem values are set before the parallel ones, yet the parallel lines come first: the
  // writer's order is fixed.
  pair->tandem_seg_checks = 1;
  pair->tandem_seg_gap = 3;
  pair->paral_noise_checks = 1;
  pair->paral_noise_gap = 4;
  pair->paral_noise_weight = 1;

  std::string text = written([&](DesignStream& s) {
    write_class_entries(design, s);
    write_class_pair_entries(design, s);
  });
  EXPECT_EQ(text,
            "  (class 'HS(1)'  D\x1f"
            "0\n"
            "   (rule (tjunction on))\n"
            "  )\n"
            "  (class EMPTY \n"
            "   (rule (tjunction on))\n"
            "  )\n"
            "  (class_class (classes )\n"
            "   (rule (parallel_noise off))\n"
            "   (rule (parallel_noise (gap 4) (threshold 4) (weight 1)))\n"
            "   (rule (tandem_segment off))\n"
            "   (rule (tandem_segment (gap 3) (limit 3)))\n"
            "  )\n");
  // Has to come after the writing, which is what replaced the blank in the stored member name.
  EXPECT_EQ(odd->member_nets->name, "D\x1f" "0");
}

TEST_F(RulesTest, LongMemberListWrapsUnderTheClassHead) {
  NetClass* bus = new_net_class(design, "BUS");
  // Adds DATA_10 to DATA_21, which are listed from 21 down. Seven items end the first line at 13 +
  // 7 * 8 = 69 characters; an eighth would reach 77 and pass the limit of 75. The second line
  // starts under the first member.
  for (int i = 0; i < 12; ++i) {
    std::string name = "DATA_" + std::to_string(10 + i);
    add_class_member(design, bus, &name);
  }
  // Head of 13 characters, items of 8: seven items fit in 75 columns.
  EXPECT_EQ(written([&](DesignStream& s) { write_class_entries(design, s); }),
            "  (class BUS  DATA_21 DATA_20 DATA_19 DATA_18 DATA_17 DATA_16 DATA_15\n"
            "              DATA_14 DATA_13 DATA_12 DATA_11 DATA_10\n"
            "   (rule (tjunction on))\n"
            "  )\n");
}

}  // namespace
