// Tests of the merge planner: which routed items of a design the session
// holds, keeps or replaces (equal, reversed, within the tolerance, split,
// protected, without a net, vias and free pads, polygons, arcs), the entries
// it adds, the names under both profiles and the choice between them, the
// warnings of placement and pin swaps, and plans of the five sample sessions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "merge/merge_entries.h"
#include "merge/merge_names.h"
#include "merge/merge_planner.h"
#include "reader/frame.h"
#include "scan/token_reader.h"
#include "session/session_reader.h"
#include "test_support.h"

namespace {

// A small board in mil: a via style, a pad style used by a free pad, three
// nets of which KEEP must not be ripped up, and the given board items.
std::string board(const std::string& items, const std::string& units = "Mil") {
  // The free pad at 5000 5000 has no net and is part of each board, so via counts start at one
  // kept. Other tests cut this text open by exact match: board_with_net looks for (net "SIG"), and
  // the placement test looks for the end of the library and for the line of net GND, so the
  // spelling and line breaks here must stay in step with them. The given items land inside
  // pcbDesign, after the layers they refer to.
  return "ORVEX_ASCII \"t.pcb\"\n"
         "(asciiHeader (fileUnits " +
         units +
         "))\n"
         "(library \"L\"\n"
         "  (padStyleDef \"P60\" (holeDiam 35)\n"
         "    (padShape (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight "
         "60)))\n"
         "  (viaStyleDef \"V40\" (holeDiam 20)\n"
         "    (viaShape (layerType Signal) (viaShapeType Ellipse) (shapeWidth 40) (shapeHeight "
         "40)))\n"
         ")\n"
         "(netlist \"N\"\n"
         "  (net \"GND\") (net \"SIG\") (net \"KEEP\" (attr \"RIPUP\" \"No\"))\n"
         ")\n"
         "(pcbDesign \"P\"\n"
         "  (layerDef \"Top\" (layerNum 1) (layerType Signal))\n"
         "  (layerDef \"Bottom\" (layerNum 2) (layerType Signal))\n"
         "  (multiLayer (pad (padStyleRef \"P60\") (pt 5000 5000)))\n" +
         items + ")\n";
}

// Layer number 1 is the one that board() names Top, so sessions reach these items by the name Top.
// The items must bring their own line ends.
std::string on_top(const std::string& items) {
  return "  (layerContents (layerNumRef 1)\n" + items + "  )\n";
}

// A session with these network_out nets, its routes at the resolution.
std::string session_with(const std::string& nets, const std::string& placement = "",
                         const std::string& resolution = "mil 100") {
  return "(session t.ses (base_design t.dsn)\n" + placement + " (routes (resolution " + resolution +
         ")\n  (network_out\n" + nets + "  )))\n";
}

// Does all its work in the constructor: it reads the board, then the session, then plans. The
// tests afterwards only look at plan, status, settings and messages(). Both readers and the
// planner share one captured report, so a message from any of the three steps shows up in
// messages().
struct Merge {
  CapturedReport captured;
  DesignState design;
  TokenReader tokens;
  Session session;
  MergeSettings settings;
  MergePlan plan;
  int16_t status = -1;

  // Reads both texts and plans; the profile is given unless it is empty.
  Merge(const std::string& pcb, const std::string& ses,
        std::optional<OutputProfile> profile = OutputProfile::basic, bool one_thread = false) {
    // Set before the board is read. An empty optional equals no value, so a test without a profile
    // reads arcs as arcs, just as under quorvane.
    design.arcs_as_paths = profile == OutputProfile::basic;
    const std::string pcb_name = write_temp_file("pcb", pcb);
    // EXPECT is used here because the fatal ASSERT macros return from the function and cannot be
    // used in a constructor. A failed read is therefore recorded, but the planning below still
    // runs.
    EXPECT_EQ(read_design_file(pcb_name, tokens, design, captured.report), 0);
    settings.session_file_name = "t.ses";
    settings.profile_given = profile.has_value();
    // The fallback value only fills the field when no profile is given; profile_given tells the
    // two situations apart, and the result of the choice is read from settings.chosen.
    settings.profile = profile.value_or(OutputProfile::quorvane);
    settings.one_thread = one_thread;
    // The quote character depends on the profile settings, so they must be filled before the
    // session text is read.
    const char quote = session_design_quote(settings.profile_given, settings.profile);
    EXPECT_EQ(read_session_text(ses, "t.ses", quote, session, captured.report), 0);
    status = plan_merge(design, session, settings, plan, captured.report);
  }

  // Gives the texts in the order of the plan, so comparing them also checks that order. Neither
  // the layer nor the place is part of a text: a wire moved from Top to Bottom has the same text,
  // and only layer_number tells them apart.
  std::vector<std::string> entries() const {
    std::vector<std::string> texts;
    for (const MergeEntry& entry : plan.added) texts.push_back(entry.text);
    return texts;
  }
  // Kept, removed and added counts as "K/R/W" for wires and vias.
  std::string wire_counts() const {
    // Polygons and arcs are counted here too, not just lines. "1/0/1" means that one design item
    // stays, none goes and one entry is new.
    const MergeCounts& c = plan.counts;
    return std::to_string(c.wires_kept) + "/" + std::to_string(c.wires_removed) + "/" +
           std::to_string(c.wires_added);
  }
  // Free pads count as vias, so a board without vias still gives "1/0/0" when the session has
  // none.
  std::string via_counts() const {
    const MergeCounts& c = plan.counts;
    return std::to_string(c.vias_kept) + "/" + std::to_string(c.vias_removed) + "/" +
           std::to_string(c.vias_added);
  }
  // What the report said, without the reader's progress lines.
  std::string messages() {
    // Keeps the lines that begin with the warning or error mark and ends each with a line break,
    // also when the console text stops without one. The search rfind(mark, 0) can match only at
    // position 0, so a mark further along a line does not count.
    std::string text = captured.console_text();
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (line.rfind("# WARNING", 0) == 0 || line.rfind("# ERROR", 0) == 0) kept += line + "\n";
      at = end + 1;
    }
    return kept;
  }
};

// In session numbers this wire runs from 100000 100000 to 200000 100000 with width 1000.
const std::string line_1000 =
    "    (line (pt 1000 1000) (pt 2000 1000) (width 10) (netNameRef \"SIG\"))\n";

// An empty entries list is a check too: it demands that the plan adds nothing.
struct WireCase {
  const char* name;
  std::string design_items;
  std::string session_nets;
  std::string wires;  // kept/removed/added
  std::vector<std::string> entries;
};

TEST(MergePlanner, RoutedWiresKeptRemovedAndAdded) {
  // Leaves the path, wire and net open, so each case that uses it must close three brackets after
  // its points. The width 1000 is 10 mil, equal to the width of the design lines.
  const std::string sig_path = "   (net SIG (wire (path Top 1000 ";
  // The tolerance is one session step, 0.01 mil, and includes the step itself: 1000.01 still holds
  // a design end at 1000, while 1000.02 removes the design line and adds a new one. Paths are
  // compared segment by segment, so in "path half held" the first segment stays and only the
  // second is replaced. The case far from the origin has coordinates near two billion steps, where
  // single precision numbers lie 128 steps apart and could not show a difference of one step.
  const WireCase cases[] = {
      {"equal", on_top(line_1000), sig_path + "100000 100000 200000 100000)))\n", "1/0/0", {}},
      {"reversed", on_top(line_1000), sig_path + "200000 100000 100000 100000)))\n", "1/0/0", {}},
      {"one step off",
       on_top(line_1000),
       sig_path + "100001 100000 200000 99999)))\n",
       "1/0/0",
       {}},
      {"two steps off",
       on_top(line_1000),
       sig_path + "100002 100000 200000 100000)))\n",
       "0/1/1",
       {"(line (pt 1000.02 1000) (pt 2000 1000) (width 10) (netNameRef \"SIG\") )"}},
      {"other width",
       on_top(line_1000),
       "   (net SIG (wire (path Top 1200 100000 100000 200000 100000)))\n",
       "0/1/1",
       {"(line (pt 1000 1000) (pt 2000 1000) (width 12) (netNameRef \"SIG\") )"}},
      {"other layer",
       on_top(line_1000),
       "   (net SIG (wire (path Bottom 1000 100000 100000 200000 100000)))\n",
       "0/1/1",
       {"(line (pt 1000 1000) (pt 2000 1000) (width 10) (netNameRef \"SIG\") )"}},
      {"not in the session", on_top(line_1000), "", "0/1/0", {}},
      // Its ends agree a step off in x and y, so the wire stays; but the
      // session's end lies farther than a step from the kept segment.
      {"held, not covered",
       on_top(line_1000),
       sig_path + "99999 100001 200000 100000)))\n",
       "1/0/1",
       {"(line (pt 999.99 1000.01) (pt 2000 1000) (width 10) (netNameRef \"SIG\") )"}},
      {"far from the origin",
       on_top("    (line (pt 20000000 1000) (pt 20001000 1000) (width 10) (netNameRef \"SIG\"))\n"),
       sig_path + "2000000000 100000 2000100000 100000)))\n",
       "1/0/0",
       {}},
      // A design value between steps agrees through the number written for it.
      {"written number",
       on_top("    (line (pt 1000.004 1000) (pt 2000 1000) (width 10) (netNameRef \"SIG\"))\n"),
       sig_path + "100000 100000 200000 100000)))\n",
       "1/0/0",
       {}},
      // The router split a segment it connected to: a kept item covers
      // both halves; an item that may go is replaced by them.
      {"split protected",
       on_top("    (line (pt 0 0) (pt 1000 0) (width 10) (netNameRef \"KEEP\"))\n"),
       "   (net KEEP (wire (path Top 1000 0 0 50000 0 100000 0)))\n",
       "1/0/0",
       {}},
      {"split unprotected",
       on_top("    (line (pt 0 0) (pt 1000 0) (width 10) (netNameRef \"SIG\"))\n"),
       sig_path + "0 0 50000 0 100000 0)))\n",
       "0/1/2",
       {"(line (pt 0 0) (pt 500 0) (width 10) (netNameRef \"SIG\") )",
        "(line (pt 500 0) (pt 1000 0) (width 10) (netNameRef \"SIG\") )"}},
      {"protected, not in the session",
       on_top("    (line (pt 0 0) (pt 1000 0) (width 10) (netNameRef \"KEEP\"))\n"),
       "",
       "1/0/0",
       {}},
      {"without a net", on_top("    (line (pt 0 0) (pt 1000 0) (width 10))\n"), "", "1/0/0", {}},
      // A path of three points is held only when both its segments are.
      {"path half held",
       on_top("    (line (pt 0 0) (pt 100 0) (width 10) (netNameRef \"SIG\"))\n"
              "    (line (pt 100 0) (pt 100 100) (width 10) (netNameRef \"SIG\"))\n"),
       sig_path + "0 0 10000 0 10000 20000)))\n",
       "1/1/1",
       {"(line (pt 100 0) (pt 100 200) (width 10) (netNameRef \"SIG\") )"}},
      {"segment without length dropped",
       "",
       sig_path + "0 0 0 0 10000 0)))\n",
       "0/0/1",
       {"(line (pt 0 0) (pt 100 0) (width 10) (netNameRef \"SIG\") )"}},
      {"polygon held in the other direction",
       on_top("    (pcbPoly (pt 0 0) (pt 100 0) (pt 100 100) (netNameRef \"SIG\"))\n"),
       "   (net SIG (wire (poly Top 0 10000 0 0 0 10000 10000)))\n",
       "1/0/0",
       {}},
      {"polygon with other corners",
       on_top("    (pcbPoly (pt 0 0) (pt 100 0) (pt 100 100) (netNameRef \"SIG\"))\n"),
       "   (net SIG (wire (polygon Top 0 0 0 10000 0 10000 20000)))\n",
       "0/1/1",
       {"(pcbPoly (pt 0 0) (pt 100 0) (pt 100 200) (netNameRef \"SIG\") )"}},
  };
  // Each case gets a fresh Merge, so no design, session or plan carries over from one to the next.
  for (const WireCase& c : cases) {
    Merge merge(board(c.design_items), session_with(c.session_nets));
    // A failed plan makes the counts below meaningless, so this ends the whole test, including the
    // cases that would follow.
    ASSERT_EQ(merge.status, 0) << c.name;
    EXPECT_EQ(merge.wire_counts(), c.wires) << c.name;
    EXPECT_EQ(merge.entries(), c.entries) << c.name;
    // The count and the list of removed wires are separate results of the plan, and this ties them
    // together.
    EXPECT_EQ(merge.plan.removed_wires.size(), merge.plan.counts.wires_removed) << c.name;
  }
}

// The entry texts begin with "(via" for the via style and with "(pad" for the pad style, so they
// also show which kind of item the planner chose.
struct ViaCase {
  const char* name;
  std::string design_items;
  std::string session_nets;
  std::string vias;  // kept/removed/added, the free pad of the board kept always
  std::vector<std::string> entries;
};

TEST(MergePlanner, ViasAndFreePads) {
  // Placed at 1000 1000, which is 100000 100000 in the session. Together with the free pad of the
  // board it makes two kept items when nothing changes.
  const std::string gnd_via =
      "  (multiLayer (via (viaStyleRef \"V40\") (pt 1000 1000) "
      "(netNameRef \"GND\")))\n";
  // A via is held only by a session via of the same net: with SIG at the same point the one of GND
  // goes, giving 1/1/1, where the one kept is the free pad. The free pad follows another rule,
  // since the session's P60 on SIG at 500000 500000, which is 5000 5000, adds nothing although the
  // pad has no net.
  const ViaCase cases[] = {
      {"held", gnd_via, "   (net GND (via V40 100000 100000))\n", "2/0/0", {}},
      {"moved",
       gnd_via,
       "   (net GND (via V40 100000 110000))\n",
       "1/1/1",
       {"(via (viaStyleRef \"V40\") (pt 1000 1100) (netNameRef \"GND\") )"}},
      // The via of GND goes; the one of SIG comes where it stood.
      {"on another net",
       gnd_via,
       "   (net SIG (via V40 100000 100000))\n",
       "1/1/1",
       {"(via (viaStyleRef \"V40\") (pt 1000 1000) (netNameRef \"SIG\") )"}},
      // A spare padstack gives a free pad; none comes where a kept free pad
      // or via of the padstack stands, whatever its net.
      {"spare padstack",
       "",
       "   (net SIG (via P60 100000 100000))\n",
       "1/0/1",
       {"(pad (padStyleRef \"P60\") (pt 1000 1000) (netNameRef \"SIG\") )"}},
      {"at the free pad", "", "   (net SIG (via P60 500000 500000))\n", "1/0/0", {}},
      {"protected via",
       "  (multiLayer (via (viaStyleRef \"V40\") (pt 0 0) (netNameRef \"KEEP\")))\n",
       "   (net KEEP (via V40 0 0))\n",
       "2/0/0",
       {}},
  };
  for (const ViaCase& c : cases) {
    Merge merge(board(c.design_items), session_with(c.session_nets));
    ASSERT_EQ(merge.status, 0) << c.name;
    EXPECT_EQ(merge.via_counts(), c.vias) << c.name;
    EXPECT_EQ(merge.entries(), c.entries) << c.name;
    // Vias and free pads belong to the multi-layer part of the design, so none of the added
    // entries may be placed on a single layer.
    for (const MergeEntry& entry : merge.plan.added)
      EXPECT_EQ(entry.place, entry_multi_layer) << c.name;
  }
}

// The text holds only the centre, radius and angles; the check adds the width and net, which are
// the same in all cases.
struct ArcCase {
  std::vector<double> qarc;  // xs ys xe ye xc yc in mil steps of 100
  const char* text;
};

TEST(MergePlanner, ArcEntriesRunCounterClockwiseFromTheNearerEnd) {
  SessionResolution mil{true, "mil", 100};
  SessionScale scale;
  // Session and file share the unit mil here, so scaling is only a division by 100 and the
  // expected numbers can be followed by hand.
  ASSERT_EQ(make_session_scale(mil, "mil", scale), 0);
  // The order of the two ends does not set the direction: the first two cases swap them and expect
  // the same entry. The arc starts at the end from which the counter-clockwise sweep is shorter.
  // In the last case one end is at 90 degrees and the other at 329.999272; going from 90 would
  // sweep almost 240, so the arc starts at the other end and sweeps 120.000728 across zero. An end
  // at 7071 7071 lies about 9999.9 steps from the centre, yet the radius written is a plain 100.
  const ArcCase cases[] = {
      {{10000, 0, 0, 10000, 0, 0}, "(pt 0 0) (radius 100) (startAngle 0) (sweepAngle 90)"},
      {{0, 10000, 10000, 0, 0, 0}, "(pt 0 0) (radius 100) (startAngle 0) (sweepAngle 90)"},
      {{0, 10000, -10000, 0, 0, 0}, "(pt 0 0) (radius 100) (startAngle 90) (sweepAngle 90)"},
      {{-10000, 0, 0, -10000, 0, 0}, "(pt 0 0) (radius 100) (startAngle 180) (sweepAngle 90)"},
      {{10000, 0, 0, -10000, 0, 0}, "(pt 0 0) (radius 100) (startAngle 270) (sweepAngle 90)"},
      {{60000, 50000, 50000, 60000, 50000, 50000},
       "(pt 500 500) (radius 100) (startAngle 0) (sweepAngle 90)"},
      {{10000, 0, 7071, 7071, 0, 0}, "(pt 0 0) (radius 100) (startAngle 0) (sweepAngle 45)"},
      {{7071, 7071, 10000, 0, 0, 0}, "(pt 0 0) (radius 100) (startAngle 0) (sweepAngle 45)"},
      {{0, 10000, 8660, -5000, 0, 0},
       "(pt 0 0) (radius 100) (startAngle 329.999272) (sweepAngle 120.000728)"},
  };
  for (const ArcCase& c : cases) {
    // Built by hand instead of read from a session, so that arc_entry is tested without the
    // planner's matching.
    SessionItem qarc;
    qarc.figure = figure_qarc;
    qarc.width = 1000;
    qarc.coordinates = c.qarc;
    const std::optional<MergeEntry> entry = arc_entry(scale, qarc, 1, "SIG");
    // Must be fatal, because the next line reads through the optional.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->text, std::string("(arc ") + c.text + " (width 10) (netNameRef \"SIG\") )");
  }
  // Both ends are the same point, 100 mil from the centre. That is taken as an arc without sweep
  // and not as a full circle, so no entry results.
  SessionItem dot;
  const double dot_numbers[] = {10000, 0, 10000, 0, 0, 0};
  dot.coordinates = dot_numbers;
  EXPECT_FALSE(arc_entry(scale, dot, 1, "SIG").has_value());
}

TEST(MergePlanner, SessionArcsAgainstDesignArcs) {
  // Runs from 0 to 90 degrees on a circle of radius 100 mil around the origin.
  const std::string qarc_net = "   (net SIG (wire (qarc Top 1000 10000 0 0 10000 0 0)))\n";
  const std::string arc_entry_text =
      "(arc (pt 0 0) (radius 100) (startAngle 0) (sweepAngle 90) (width 10) (netNameRef "
      "\"SIG\") )";
  // A new quarter arc.
  Merge added(board(""), session_with(qarc_net));
  // This plan uses the basic profile, which compares design arcs as paths, and the new item is
  // still written as one arc and not as a row of lines.
  EXPECT_EQ(added.entries(), std::vector<std::string>{arc_entry_text});
  // The same arc in the design, held under both profiles: as a quarter arc
  // by default, as the points the basic form writes for it.
  const std::string design_arc = on_top(
      "    (arc (pt 0 0) (radius 100) (startAngle 0) (sweepAngle 90) (width 10) (netNameRef "
      "\"SIG\"))\n");
  // The profile also sets arcs_as_paths in the constructor, so the two rounds match the session
  // arc against two different forms of the same design arc.
  for (OutputProfile profile : {OutputProfile::quorvane, OutputProfile::basic}) {
    Merge held(board(design_arc), session_with(qarc_net), profile);
    EXPECT_EQ(held.wire_counts(), "1/0/0");
  }
  // The other quarter of the circle is not the same arc.
  Merge other(board(design_arc),
              session_with("   (net SIG (wire (qarc Top 1000 0 -10000 10000 0 0 0)))\n"));
  // This quarter runs from 270 to 360 degrees. It shares the centre, the radius and the end at 100
  // 0 with the design arc, so a comparison that looked at only these would wrongly keep it.
  EXPECT_EQ(other.wire_counts(), "0/1/1");
}

// A design value agrees through the number the profile's design file
// writes for it: "%g" keeps six digits by default, basic every step.
TEST(MergePlanner, WrittenNumbersOfEachProfile) {
  // Six digits turn 26777.67 into 26777.7, which is three steps of 0.01 away and so outside the
  // tolerance of one step.
  const std::string design =
      on_top("    (line (pt 26777.67 0) (pt 26800 0) (width 10) (netNameRef \"SIG\"))\n");
  const std::string rounded = "   (net SIG (wire (path Top 1000 2677770 0 2680000 0)))\n";
  const std::string exact = "   (net SIG (wire (path Top 1000 2677767 0 2680000 0)))\n";
  // The session holds 26777.70, the number that the default profile writes for this line, so the
  // line stays.
  EXPECT_EQ(Merge(board(design), session_with(rounded), OutputProfile::quorvane).wire_counts(),
            "1/0/0");
  // The unrounded value must hold the line as well: the written number is a second way to agree
  // and does not replace the first.
  EXPECT_EQ(Merge(board(design), session_with(exact), OutputProfile::quorvane).wire_counts(),
            "1/0/0");
  EXPECT_EQ(Merge(board(design), session_with(exact), OutputProfile::basic).wire_counts(), "1/0/0");
  // The basic profile writes 26777.67, so 26777.70 is a real move of three steps and the line is
  // replaced.
  EXPECT_EQ(Merge(board(design), session_with(rounded), OutputProfile::basic).wire_counts(),
            "0/1/1");
}

// A session in another unit than the file's: values converted, entries
// rounded to six places, a tolerance of one session step.
TEST(MergePlanner, SessionInAnotherUnit) {
  // In mil this line runs from 1000 to 2000 with width 10, which is 100000, 200000 and 1000 in
  // session steps.
  const std::string design =
      on_top("    (line (pt 25.4 0) (pt 50.8 0) (width 0.254) (netNameRef \"SIG\"))\n");
  Merge merge(board(design, "mm"),
              session_with("   (net SIG (wire (path Top 1000 100000 0 200000 0))\n"
                           "            (wire (path Top 1000 0 0 123457 0)))\n",
                           "", "mil 100"));
  // The first session wire holds the design line and the second is new.
  EXPECT_EQ(merge.wire_counts(), "1/0/1");
  // 123457 steps are 1234.57 mil, and times 0.0254 that gives 31.358078 mm. The width of 1000
  // steps becomes 0.254 mm in the same way.
  EXPECT_EQ(merge.entries(),
            std::vector<std::string>{
                "(line (pt 0 0) (pt 31.358078 0) (width 0.254) (netNameRef \"SIG\") )"});
}

TEST(MergePlanner, EntriesKeepTheirLayersAndSessionOrder) {
  // The session lists SIG before GND, the reverse of the board's netlist, and puts a via between
  // two wires. The added entries must follow the session in both respects.
  Merge merge(board(""),
              session_with("   (net SIG (wire (path Bottom 800 0 0 100 0)) (via V40 100 0)\n"
                           "            (wire (path Top 800 100 0 100 100)))\n"
                           "   (net GND (wire (path Top 800 0 500 100 500)))\n"));
  // Fatal, because the lines below index four entries.
  ASSERT_EQ(merge.plan.added.size(), 4u);
  EXPECT_EQ(merge.plan.added[0].layer_number, 2);
  EXPECT_EQ(merge.plan.added[1].place, entry_multi_layer);
  EXPECT_EQ(merge.plan.added[2].layer_number, 1);
  EXPECT_EQ(merge.plan.added[3].text, "(line (pt 0 5) (pt 1 5) (width 8) (netNameRef \"GND\") )");
}

TEST(MergePlanner, FiguresThatCannotComeBack) {
  // The figure is skipped with a warning and the plan still succeeds, so one such figure does not
  // stop the merge of the others.
  Merge merge(board(""), session_with("   (net SIG (wire (rect Top 0 0 0 100 100)))\n"));
  EXPECT_EQ(merge.status, 0);
  EXPECT_TRUE(merge.plan.added.empty());
  EXPECT_EQ(merge.messages(),
            "# WARNING: t.ses:4:20: a wire of net \"SIG\" is a rect, which cannot be carried "
            "back.\n");
}

// ---------------------------------------------------------------------------
// Names.

struct NameCase {
  const char* name;
  const char* quorvane;
  const char* basic;
};

TEST(MergeNames, WrittenNamesUnderBothProfiles) {
  // Under quorvane a space becomes the byte 1f and an apostrophe the byte 1e. Basic keeps both,
  // but turns a double quote into an apostrophe and writes the single byte c4 as the two UTF-8
  // bytes c3 84. The literal before "B" is split because B is a hex digit and would otherwise be
  // read as part of the escape.
  const NameCase cases[] = {
      {"GND", "GND", "GND"},
      {"A B",
       "A\x1f"
       "B",
       "A B"},
      {"it's", "it\x1es", "it's"},
      {"X(1)", "X(1)", "X(1)"},
      {"\"q", "\"q", "'q"},
      {"\xc4", "\xc4", "\xc3\x84"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(written_name(OutputProfile::quorvane, c.name), c.quorvane) << c.name;
    EXPECT_EQ(written_name(OutputProfile::basic, c.name), c.basic) << c.name;
  }
}

std::string board_with_net(const std::string& net) {
  // The board has no items here, so no item is left naming the net that is replaced. Should
  // board() stop spelling the net this way, find returns npos and replace throws, so the test
  // cannot go on with an unchanged board.
  std::string text = board("");
  const std::string plain = "(net \"SIG\")";
  text.replace(text.find(plain), plain.size(), "(net \"" + net + "\")");
  return text;
}

// The field chosen is compared only when the status is 0; in the failing cases its value has no
// meaning.
struct ChoiceCase {
  const char* design_net;
  const char* session_net;  // as the session file spells it
  std::optional<OutputProfile> given;
  int16_t status;
  OutputProfile chosen;
};

TEST(MergeNames, ProfileChoice) {
  // A profile fits when the session's names map to the design under it. SIG fits both, and basic
  // wins. "A B" with a real space fits only basic, and with the byte 1f only quorvane. A given
  // profile is not exchanged for the one that would fit: the same names then fail with status 1,
  // as does a name that fits neither.
  const ChoiceCase cases[] = {
      {"SIG", "SIG", std::nullopt, 0, OutputProfile::basic},
      {"A B", "\"A B\"", std::nullopt, 0, OutputProfile::basic},
      {"A B",
       "A\x1f"
       "B",
       std::nullopt, 0, OutputProfile::quorvane},
      {"A B",
       "A\x1f"
       "B",
       OutputProfile::basic, 1, OutputProfile::quorvane},
      {"A B", "\"A B\"", OutputProfile::quorvane, 1, OutputProfile::quorvane},
      {"it's", "\"it's\"", std::nullopt, 0, OutputProfile::basic},
      {"it's", "it\x1es", std::nullopt, 0, OutputProfile::quorvane},
      {"SIG", "OTHER", std::nullopt, 1, OutputProfile::quorvane},
  };
  for (const ChoiceCase& c : cases) {
    Merge merge(board_with_net(c.design_net),
                session_with(std::string("   (net ") + c.session_net + " (via V40 0 0))\n"),
                c.given);
    // The constructor expects both reads to succeed even in the failing cases, so a status of 1
    // comes from planning and not from a syntax error.
    EXPECT_EQ(merge.status, c.status) << c.session_net;
    if (c.status == 0) {
      EXPECT_EQ(merge.settings.chosen, c.chosen) << c.session_net;
    }
  }
}

TEST(MergeNames, UnknownNamesAreErrors) {
  struct Case {
    std::string nets;
    const char* error;
  };
  // The columns differ by kind: for a net and a padstack they point at the name itself, while for
  // a layer column 20 is the word path in front of it.
  const Case cases[] = {
      {"   (net NOPE (via V40 0 0))\n",
       "# ERROR: t.ses:4:9: net \"NOPE\" is not a net of the design.\n"},
      {"   (net SIG (wire (path Inner 10 0 0 1 1)))\n",
       "# ERROR: t.ses:4:20: layer \"Inner\" is not a layer of the design.\n"},
      {"   (net SIG (via V99 0 0))\n",
       "# ERROR: t.ses:4:18: via padstack \"V99\" is not a via padstack of the design.\n"},
  };
  for (const Case& c : cases) {
    Merge merge(board(""), session_with(c.nets));
    EXPECT_EQ(merge.status, 1);
    // Compares all messages at once, so a second error or an added warning would fail the test
    // too.
    EXPECT_EQ(merge.messages(), c.error);
  }
  Merge component(board(""), session_with("",
                                          " (placement (resolution mil 100)\n"
                                          "  (component X (place U9 0 0 front 0)))\n"));
  EXPECT_EQ(component.status, 1);
  EXPECT_EQ(component.messages(),
            "# ERROR: t.ses:3:23: component \"U9\" is not a component of the design.\n");
}

TEST(MergeNames, FreePadNetOfTheDefaultProfile) {
  // The via lies exactly on the free pad of the board, at 5000 5000. The netlist has no net of
  // this name, so it can map only where the profile knows the name as that of free pads.
  const std::string nets = "   (net ProtectedFreePad (via P60 500000 500000))\n";
  Merge quorvane(board(""), session_with(nets), OutputProfile::quorvane);
  EXPECT_EQ(quorvane.status, 0);
  EXPECT_TRUE(quorvane.plan.added.empty());
  Merge basic(board(""), session_with(nets), OutputProfile::basic);
  // Basic treats the name as an ordinary net that the design lacks, and planning fails.
  EXPECT_EQ(basic.status, 1);
  // Without a profile, the only one under which it maps.
  Merge chosen(board(""), session_with(nets), std::nullopt);
  EXPECT_EQ(chosen.status, 0);
  EXPECT_EQ(chosen.settings.chosen, OutputProfile::quorvane);
}

// ---------------------------------------------------------------------------
// Placement and pin swaps.

TEST(MergePlanner, PlacementWarnings) {
  // The two parts differ on purpose: R1 is on the front at 90 degrees, and R2 is flipped at 45,
  // which tests the mirrored angle.
  const std::string parts =
      "  (multiLayer\n"
      "    (pattern (patternRef \"DIP\") (refDesRef \"R1\") (pt 1000 1000) (rotation 90))\n"
      "    (pattern (patternRef \"DIP\") (refDesRef \"R2\") (pt 2000 1000) (rotation 45) "
      "(isFlipped True))\n"
      "  )\n";
  // Patterns need a library and component entries that board() does not have, so they are put in
  // at two marks of its text. Each replacement writes its mark back after the new lines.
  std::string pcb = board(parts);
  const std::string library_end = ")\n(netlist";
  pcb.replace(
      pcb.find(library_end), library_end.size(),
      "  (patternDef \"DIP\" (multiLayer (pad (padNum 1) (padStyleRef \"P60\") (pt 0 0))))\n"
      "  (compDef \"RES\" (attachedPattern (patternNum 1) (patternName \"DIP\") "
      "(numPads 1) (padPinMap (padNum 1) (compPinRef \"1\"))))\n"
      ")\n(netlist");
  const std::string netlist_end = "  (net \"GND\")";
  pcb.replace(pcb.find(netlist_end), netlist_end.size(),
              "  (compInst \"R1\" (compRef \"RES\") (originalName \"RES\"))\n"
              "  (compInst \"R2\" (compRef \"RES\") (originalName \"RES\"))\n" +
                  netlist_end);
  struct Case {
    const char* r1;
    const char* r2;
    const char* warnings;
  };
  // Angles agree modulo 360, so 450 is 90 and -45 is 315. For a flipped part the session angle
  // runs the other way: 45 in the design is 315 on the back, and "back 45" therefore counts as
  // moved. Places have the same tolerance as wires, so 100001 is accepted and 100002 is not. A
  // change of side alone, as for R1 in the last case, is a move as well.
  const Case cases[] = {
      {"100000 100000 front 90", "200000 100000 back 315", ""},
      {"100001 100000 front 450", "200000 100000 back -45", ""},
      {"100002 100000 front 90", "200000 100000 back 315",
       "# WARNING: component R1 was moved by the router; its new place is not carried back.\n"},
      {"100000 100000 back 90", "200000 100000 back 45",
       "# WARNING: component R1 was moved by the router; its new place is not carried back.\n"
       "# WARNING: component R2 was moved by the router; its new place is not carried back.\n"},
  };
  for (const Case& c : cases) {
    const std::string placement = std::string(" (placement (resolution mil 100)\n") +
                                  "  (component RES (place R1 " + c.r1 + ") (place R2 " + c.r2 +
                                  ")))\n";
    Merge merge(pcb, session_with("", placement));
    // A moved component gives only a warning, and the plan still succeeds.
    EXPECT_EQ(merge.status, 0) << c.r1;
    EXPECT_EQ(merge.messages(), c.warnings) << c.r1 << " / " << c.r2;
  }
  // Written out in full because session_with has no place for a was_is list. The list has two
  // pairs, and they are reported as one warning with their number.
  Merge swapped(pcb,
                "(session t.ses (was_is (pins R1-1 R2-1) (pins R1-2 R2-2))\n"
                " (routes (resolution mil 100) (network_out)))\n");
  EXPECT_EQ(swapped.messages(),
            "# WARNING: the router swapped 2 pins; pin swaps are not carried back.\n");
}

// ---------------------------------------------------------------------------
// The samples: designs translated with the basic profile and the sessions a
// router wrote for them.

struct Sample {
  std::string name;
  std::string wires;  // kept/removed/added
  std::string vias;
};

// The boards come from the end-to-end cases and the sessions from the fixtures. Whatever extension
// is not "pcb" gives the session path.
std::string sample_path(const std::string& name, const std::string& extension) {
  if (extension == "pcb")
    return std::string(PROJECT_SOURCE_DIR) + "/tests/e2e/basic_sample_" + name + "/" + name +
           ".pcb";
  return std::string(PROJECT_SOURCE_DIR) + "/tests/fixtures/sessions/" + name + ".ses";
}

TEST(MergePlanner, SampleSessions) {
  // Kept plus removed is what the design had, and kept plus added is what the merged design will
  // have. For random5-inch that is 27 wires before and 19 after.
  const Sample samples[] = {
      // The unprotected arc, wire and via go; the free pad's via is the
      // free pad itself.
      {"basic", "0/2/0", "1/1/0"},
      // Protected copper, free pads and the polygon come back as they are;
      // the three unprotected wires the router left out go.
      {"demo", "3/3/0", "4/0/0"},
      {"random5-inch", "6/21/13", "2/2/1"},
      {"scale10-mm", "33/59/50", "4/7/2"},
      {"scale12-mil", "28/36/40", "0/8/3"},
  };
  for (const Sample& sample : samples) {
    // No profile is given, so these samples also test the choice on real names.
    Merge merge(read_file(sample_path(sample.name, "pcb")),
                read_file(sample_path(sample.name, "ses")), std::nullopt);
    ASSERT_EQ(merge.status, 0) << sample.name;
    EXPECT_EQ(merge.settings.chosen, OutputProfile::basic) << sample.name;
    EXPECT_EQ(merge.wire_counts(), sample.wires) << sample.name;
    EXPECT_EQ(merge.via_counts(), sample.vias) << sample.name;
    // Only the warnings that start with a component are excluded here; other messages of the
    // samples do not fail the test.
    EXPECT_EQ(merge.messages().find("# WARNING: component"), std::string::npos) << sample.name;
  }
}

// The plan does not depend on whether parts of it were made side by side.
TEST(MergePlanner, OneThreadPlansTheSame) {
  // Compares whole plans of the same texts, so a result that depended on which part finished first
  // would show as a different order of entries or messages.
  for (const char* name : {"random5-inch", "scale10-mm", "scale12-mil"}) {
    const std::string pcb = read_file(sample_path(name, "pcb"));
    const std::string ses = read_file(sample_path(name, "ses"));
    Merge two(pcb, ses, std::nullopt, false);
    Merge one(pcb, ses, std::nullopt, true);
    ASSERT_EQ(two.status, 0) << name;
    ASSERT_EQ(one.status, 0) << name;
    EXPECT_EQ(two.entries(), one.entries()) << name;
    EXPECT_EQ(two.plan.removed_wires.size(), one.plan.removed_wires.size()) << name;
    EXPECT_EQ(two.wire_counts(), one.wire_counts()) << name;
    EXPECT_EQ(two.via_counts(), one.via_counts()) << name;
    // The order of the lines counts too, so messages from parts made side by side must come out as
    // they do from one thread.
    EXPECT_EQ(two.messages(), one.messages()) << name;
  }
}

}  // namespace
