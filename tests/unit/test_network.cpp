// The network section: net entries with their pins lines, the pin-to-pad walk
// and the power-fanout analysis against the net's plane layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "writer/basic_profile.h"
#include "writer/frame.h"
#include "writer/network.h"
#include "test_support.h"

namespace {

// The layer is a layer number or one of the values all_plane_layers and all_signal_layers, which
// the tests use in its place.
struct ShapeRow {
  int16_t layer;
  int16_t kind;
};

// The pad number goes into both the pin map entry and the pattern pad, which is what joins a pin
// name to its pad. A null pin name leaves the entry unnamed.
struct PinRow {
  const char* pin_name;
  int16_t pad_number;
  PadStyle* style;
};

// A design under construction with the helpers the cases share.
struct Board {
  // Keeps a reference to the report and puts its address into the design, so the report has to
  // outlive the board. Layer 1 is a signal layer on every board; tests add their planes from layer
  // 2 up.
  explicit Board(Report& run_report) : report(run_report) {
    design.report = &report;
    add_numbered_layer(design, "Top", 1, type_signal);
  }

  Layer* plane_layer(const char* name, int16_t number, Net* net) {
    Layer* layer = add_numbered_layer(design, name, number, type_plane);
    // The plane belongs to this net alone; the fanout analysis looks for copper on the planes of
    // the net being written.
    layer->plane_net = net;
    return layer;
  }

  // Shapes listed in list order (head first).
  PadStyle* style(const char* name, const std::vector<ShapeRow>& shapes) {
    PadStyle* result = new_pad_style(design, name, pad_style);
    // Points at the link to fill next, first the style's head and then each shape's next, so the
    // first row becomes the head. The order matters where only the first all_plane_layers shape
    // counts.
    Shape** tail = &result->shapes;
    for (const ShapeRow& row : shapes) {
      Shape* shape = new_shape(design);
      shape->layer = row.layer;
      shape->kind = row.kind;
      // The same width for every shape, so that cases differ only in layer and kind.
      shape->width = 10;
      *tail = shape;
      tail = &shape->next;
    }
    return result;
  }

  // A placed instance of a part of its own, one pattern pad per pin, both
  // lists read in the order given.
  CompInst* part(const char* name, const std::vector<PinRow>& pins) {
    // The names are made from the instance's name, so each part gets a definition and a pattern of
    // its own unless a test joins them by hand.
    CompDef* def = new_comp_def(design, std::string("DEF_") + name);
    PatternDef* pattern = new_pattern_def(design, std::string("PAT_") + name);
    for (const PinRow& pin : pins) {
      PinMapEntry* entry = new_pin_map_entry(design, *def);
      entry->pad_number = pin.pad_number;
      // Building a string from a null pointer is undefined, so an unnamed pin keeps the entry's
      // initial name.
      if (pin.pin_name != nullptr) entry->pin_name = pin.pin_name;
      PatternPad* pad = new_pattern_pad(design, *pattern);
      pad->pad_number = pin.pad_number;
      pad->style = pin.style;
    }
    CompInst* inst = new_comp_inst(design, name);
    inst->comp_def = def;
    // The walk from a pin to its pad needs the definition for the pin map and the image for the
    // pattern. An instance without an image that is not marked as placed gives no pad, as the U2
    // case below shows.
    inst->image = new_image(design, def->name, def, pattern);
    inst->placed = 1;
    return inst;
  }

  void node(Net* net, const std::string& comp, const std::string& pin) {
    // In a helper a failed ASSERT leaves only the helper; the test itself goes on.
    ASSERT_NE(add_net_node(design, net, &comp, &pin), nullptr);
  }

  // Writing changes the design, for instance the expose_pins of a net with fanout pins, so a test
  // calls this once for a board and looks at the nets afterwards.
  std::string network() {
    return written(
        [&](DesignStream& s) { EXPECT_EQ(write_network_section(design, s, report), 0); });
  }

  // Whether the net's newest node is a fanout pin.
  bool fanout(const Net& net) {
    // A new index for each call, so nothing looked up before a change to the design is carried
    // over. The net needs at least one node, since its head is dereferenced.
    PinPadIndex index;
    return needs_power_fanout(design, index, *net.nodes, net);
  }

  Report& report;
  DesignState design;
};

// The report comes first among the bases, so it exists before the board.
struct RunReport {
  Report run_report;
};

class NetworkTest : public ::testing::Test, protected RunReport, public Board {
 protected:
  NetworkTest() : Board(run_report) {}
};

TEST_F(NetworkTest, PowerNetWithSurfacePads) {
  PadStyle* smd = style("SMD", {{1, shape_rect}});
  part("U1", {{"14", 14, smd}});
  part("U2", {{"14", 14, smd}});
  Net* vcc = new_net(design, "VCC");
  node(vcc, "U1", "14");
  node(vcc, "U2", "14");
  // The plane is on layer 2 and both pads have copper on layer 1 only, so both pins need a fanout.
  // The expose line then repeats the pins in the order of the pins line.
  plane_layer("Power", 2, vcc);

  EXPECT_EQ(network(),
            " (network \n"
            "  (net VCC\n"
            "   (pins  U2-14 U1-14)\n"
            "   (rule (power_fanout (order pin_cap_via)))\n"
            "   (rule (tjunction on))\n"
            "   (expose U2-14 U1-14)\n"
            "  )\n"
            " )\n");
}

TEST_F(NetworkTest, NetsAndPinsNewestFirst) {
  new_net(design, "EMPTY");
  Net* sig = new_net(design, "SIG");
  node(sig, "A", "1");
  node(sig, "B", "2");
  node(sig, "C", "3");
  // The class is written after the nets, with its member on its first line. None of the components
  // A, B and C exists, yet their pins are still written.
  NetClass* net_class = new_net_class(design, "ALL");
  const std::string member = "SIG";
  add_class_member(design, net_class, &member);

  EXPECT_EQ(network(),
            " (network \n"
            "  (net SIG\n"
            "   (pins  C-3 B-2 A-1)\n"
            "   (rule (tjunction on))\n"
            "  )\n"
            "  (net EMPTY\n"
            "   (pins )\n"
            "   (rule (tjunction on))\n"
            "  )\n"
            "  (class ALL  SIG\n"
            "   (rule (tjunction on))\n"
            "  )\n"
            " )\n");
}

TEST_F(NetworkTest, NoPlaneLayerMeansNoFanout) {
  Net* other = new_net(design, "OTHER");
  // The only plane belongs to OTHER, which has no pins, and SIG has no plane to fan out to. Its
  // expose_pins stays unset, which is not the same as an empty text.
  plane_layer("Power", 2, other);
  part("U1", {{"1", 1, style("SMD", {{1, shape_rect}})}});
  Net* sig = new_net(design, "SIG");
  node(sig, "U1", "1");
  EXPECT_FALSE(fanout(*sig));
  EXPECT_EQ(network().find("power_fanout"), std::string::npos);
  EXPECT_FALSE(sig->rules.expose_pins.has_value());
}

TEST_F(NetworkTest, PadStylesAgainstThePlane) {
  struct Case {
    const char* what;
    std::vector<ShapeRow> shapes;
    bool fanout;
  };
  // GND owns the planes on layers 2 and 4, VCC the one on layer 3; true means the pin needs a
  // fanout. A shape given by layer number reaches the plane even as shape_none. Of the
  // all_plane_layers shapes only the first counts, and as shape_none it does not reach.
  const Case cases[] = {
      {"top only", {{1, shape_rect}}, true},
      {"shape on the net's plane", {{1, shape_rect}, {2, shape_circle}}, false},
      {"too small shape on the net's plane still reaches it", {{2, shape_none}}, false},
      {"shape on another net's plane", {{3, shape_circle}}, true},
      {"all plane layers", {{all_plane_layers, shape_circle}}, false},
      {"all plane layers without a shape type", {{all_plane_layers, 0}}, false},
      {"first all-plane shape too small",
       {{1, shape_rect}, {all_plane_layers, shape_none}, {all_plane_layers, shape_circle}},
       true},
      {"first all-plane shape written",
       {{all_plane_layers, shape_circle}, {all_plane_layers, shape_none}},
       false},
      {"all signal layers", {{all_signal_layers, shape_circle}}, true},
      {"no shapes", {}, true},
      {"shape on the net's second plane", {{1, shape_rect}, {4, shape_circle}}, false},
  };
  for (const Case& c : cases) {
    // Hides the fixture's board: each case needs its own nets, planes and part U1, which would
    // otherwise pile up in one design.
    Board board(run_report);
    Net* gnd = new_net(board.design, "GND");
    Net* vcc = new_net(board.design, "VCC");
    board.plane_layer("Gnd", 2, gnd);
    board.plane_layer("Vcc", 3, vcc);
    board.plane_layer("Gnd2", 4, gnd);
    board.part("U1", {{"1", 1, board.style("P", c.shapes)}});
    board.node(gnd, "U1", "1");
    EXPECT_EQ(board.fanout(*gnd), c.fanout) << c.what;
  }
}

TEST_F(NetworkTest, PadsThatCannotBeFoundAreNoFanoutPins) {
  PadStyle* smd = style("SMD", {{1, shape_rect}});
  // Pin 2 is in the pin map, but with pad number -1, so its lookup fails although a pattern pad
  // carries the same number.
  part("U1", {{"1", 1, smd}, {"2", -1, smd}});
  CompInst* unplaced = new_comp_inst(design, "U2");
  // Only one part exists so far, so U2 shares U1's definition and lacks just the image and the
  // placed mark.
  unplaced->comp_def = design.comp_defs;
  CompInst* no_def = part("U3", {{"1", 1, smd}});
  // U3 is placed and has its image; the missing definition alone makes its pin unfindable.
  no_def->comp_def = nullptr;

  struct Case {
    const char* comp;
    const char* pin;
    bool found;
  };
  const Case cases[] = {
      {"U1", "1", true},  {"u1", "1", true},   {"U9", "1", false}, {"U1", "3", false},
      {"U1", "2", false}, {"U2", "1", false},  {"U3", "1", false},
  };
  for (const Case& c : cases) {
    // Each case has a net with a plane on layer 5, where no pad has copper. A pad that is found
    // therefore always needs a fanout, and one that is not found never does, so one flag serves
    // both checks.
    Net* net = new_net(design, std::string("N_") + c.comp + "_" + c.pin);
    plane_layer("Plane", 5, net);
    node(net, c.comp, c.pin);
    PinPadIndex index;
    EXPECT_EQ(find_pin_pad(design, index, *net->nodes) != nullptr, c.found)
        << c.comp << "-" << c.pin;
    EXPECT_EQ(fanout(*net), c.found) << c.comp << "-" << c.pin;
  }
}

TEST_F(NetworkTest, PinNameLookupFollowsThePinMapFromItsHead) {
  // The styles have no shapes, as only the identity of the pad found is checked.
  PadStyle* a = style("A", {});
  PadStyle* b = style("B", {});
  PadStyle* c = style("C", {});
  // Pin map entries read as (1, "x"), (2, "X"), (3, unnamed): the entry read
  // last whose name matches, ignoring case, gives the pad number 2.
  CompInst* inst = part("U1", {{"x", 1, a}, {"X", 2, b}, {nullptr, 3, c}});
  // Of two pattern pads numbered 2, the one read last.
  PatternPad* later = new_pattern_pad(design, *inst->image->pattern);
  later->pad_number = 2;
  later->style = c;
  Net* net = new_net(design, "N");
  node(net, "U1", "x");
  PinPadIndex index;
  // Pin "x" leads to the entry "X" and so to pad number 2, which two pads carry. Comparing
  // pointers tells them apart where the number could not.
  EXPECT_EQ(find_pin_pad(design, index, *net->nodes), later);
}

// One index serves a whole pins line: pins met again, names that are
// numbers only as text, and two images of one part each land on their own
// pads.
TEST_F(NetworkTest, BasicPinsLineKeepsEachKindAndPinApart) {
  PadStyle* smd = style("SMD", {{1, shape_rect}});
  PadStyle* bare = style("BARE", {});
  CompInst* u1 = part("U1", {{"1", 1, smd}, {"01", 2, smd}, {"10", 3, smd}, {"A", 4, smd}});
  // U2 has U1's part on a pattern whose pad 1 has no copper.
  PatternDef* other = new_pattern_def(design, "PAT_OTHER");
  for (int16_t number = 1; number <= 4; ++number) {
    PatternPad* pad = new_pattern_pad(design, *other);
    pad->pad_number = number;
    pad->style = number == 1 ? bare : smd;
  }
  CompInst* u2 = new_comp_inst(design, "U2");
  // The shared definition means a shared pin map, but the pads come from another pattern. Lookups
  // kept by part alone would give U2 the pads of U1.
  u2->comp_def = u1->comp_def;
  u2->image = new_image(design, "OTHER", u1->comp_def, other);
  Net* net = new_net(design, "N");
  for (const char* pin : {"10", "1", "01", "a", "1", "7"}) node(net, "U1", pin);
  for (const char* pin : {"1", "01"}) node(net, "u2", pin);
  const std::string text = written([&](DesignStream& s) {
    s.profile = OutputProfile::basic;
    EXPECT_EQ(write_network_section(design, s, report), 0);
  });
  // Newest first, U2-1 is missing because its pad has no copper, while U1-7 stays although it has
  // no pad at all. Pin 1 of U1 appears as often as it was added, and "u2" and "a" come out in the
  // spelling of the instance and the pin map.
  EXPECT_NE(text.find("   (pins  U2-01 U1-7 U1-1 U1-A U1-01 U1-1 U1-10)\n"), std::string::npos)
      << text;
}

TEST_F(NetworkTest, ExposeValueComesBeforeFanoutPins) {
  part("U1", {{"7", 7, style("SMD", {{1, shape_rect}})}});
  Net* vcc = new_net(design, "VCC");
  // U9 does not exist; the value is kept as text, in front of the pins the analysis adds.
  vcc->rules.expose_pins = "U9-1";
  node(vcc, "U1", "7");
  plane_layer("Power", 2, vcc);
  std::string text = network();
  EXPECT_NE(text.find("   (expose U9-1 U1-7)\n"), std::string::npos) << text;
  // The joined text is also left in the net's rules, not just written out.
  EXPECT_EQ(*vcc->rules.expose_pins, "U9-1 U1-7");
}

TEST_F(NetworkTest, QuotedPinTextsInPinsAndExposeLines) {
  PadStyle* smd = style("SMD", {{1, shape_rect}});
  part("U1", {{"(1)", 1, smd}});
  part("R 2", {{"it's", 1, smd}});
  Net* vcc = new_net(design, "V(CC)");
  node(vcc, "U1", "(1)");
  node(vcc, "R 2", "it's");
  plane_layer("Power", 2, vcc);

  // A blank is written as \x1f and an apostrophe as \x1e, while a parenthesis puts the whole pin
  // text in quotes. The literal is split after \x1f because a hex escape would take in the digit 2
  // that follows.
  EXPECT_EQ(network(),
            " (network \n"
            "  (net 'V(CC)'\n"
            "   (pins  R\x1f" "2-it\x1es 'U1-(1)')\n"
            "   (rule (power_fanout (order pin_cap_via)))\n"
            "   (rule (tjunction on))\n"
            "   (expose R\x1f" "2-it\x1es 'U1-(1)')\n"
            "  )\n"
            " )\n");
  EXPECT_EQ(vcc->name, "V(CC)");
  // The node's own texts are left as read.
  EXPECT_EQ(vcc->nodes->comp_ref(), "R 2");
}

// An instance whose stored name an earlier section rewrote is still found by
// the name the net's node gives, as read.
TEST_F(NetworkTest, InstanceFoundByNameAsRead) {
  CompInst* inst = part("R 2", {{"1", 1, style("SMD", {{1, shape_rect}})}});
  Net* vcc = new_net(design, "VCC");
  node(vcc, "R 2", "1");
  plane_layer("Power", 2, vcc);
  written([&](DesignStream& s) { quote_name(s, inst->name); });
  // Checked with ASSERT because the lookup below shows nothing unless the stored name now differs
  // from the node's.
  ASSERT_EQ(inst->name, "R\x1f" "2");
  EXPECT_TRUE(fanout(*vcc));
}

TEST_F(NetworkTest, LongPinsLineWraps) {
  // The names run from UX10 to UX29 and are written from the newest down. A full line holds the
  // head and eight items, 9 + 8 * 8 = 73 characters, and a ninth would make 81; so the 20 pins
  // split into 8, 8 and 4.
  Net* bus = new_net(design, "BUS");
  for (int i = 0; i < 20; ++i) node(bus, "UX" + std::to_string(10 + i), "12");
  std::string text = written([&](DesignStream& s) {
    PinPadIndex index;
    // Starts as true, so that the check below proves the call set it to false. The large part test
    // does the reverse.
    bool has_fanout = true;
    EXPECT_EQ(write_net_pins(design, s, report, index, *bus, has_fanout), 0);
    EXPECT_FALSE(has_fanout);
  });
  // Head of 9 characters, items " UXnn-12" of 8: seven items fit in 75.
  EXPECT_EQ(text,
            "   (pins  UX29-12 UX28-12 UX27-12 UX26-12 UX25-12 UX24-12 UX23-12 UX22-12\n"
            "          UX21-12 UX20-12 UX19-12 UX18-12 UX17-12 UX16-12 UX15-12 UX14-12\n"
            "          UX13-12 UX12-12 UX11-12 UX10-12)\n");
}

// Many pins on one large part: the lookups and the expose text stay linear.
TEST_F(NetworkTest, LargePartWithManyFanoutPins) {
  PadStyle* smd = style("SMD", {{1, shape_rect}});
  CompDef* def = new_comp_def(design, "BGA");
  PatternDef* pattern = new_pattern_def(design, "BGA");
  // Pad numbers are int16_t, so the count has to stay at or below 32767.
  const int count = 20000;
  for (int i = 1; i <= count; ++i) {
    PinMapEntry* entry = new_pin_map_entry(design, *def);
    entry->pad_number = static_cast<int16_t>(i);
    entry->pin_name = "P" + std::to_string(i);
    PatternPad* pad = new_pattern_pad(design, *pattern);
    pad->pad_number = static_cast<int16_t>(i);
    pad->style = smd;
  }
  CompInst* inst = new_comp_inst(design, "U1");
  inst->comp_def = def;
  inst->image = new_image(design, "BGA", def, pattern);
  Net* gnd = new_net(design, "GND");
  // The nodes say "p" where the pin map says "P", so each of the lookups has to ignore case.
  for (int i = 1; i <= count; ++i) node(gnd, "U1", "p" + std::to_string(i));
  plane_layer("Gnd", 2, gnd);
  written([&](DesignStream& s) {
    PinPadIndex index;
    bool has_fanout = false;
    EXPECT_EQ(write_net_pins(design, s, report, index, *gnd, has_fanout), 0);
    EXPECT_TRUE(has_fanout);
  });
  const std::string& expose = *gnd->rules.expose_pins;
  // rfind with position 0 looks for a match at the very start only, so this checks the beginning
  // without searching the long text.
  EXPECT_EQ(expose.rfind("U1-p20000 U1-p19999 ", 0), 0u);
  // The last six characters are the blank and the oldest pin, which also shows that no separator
  // is left at the end.
  EXPECT_EQ(expose.substr(expose.size() - 6), " U1-p1");
}

// A board of many nets over parts with and without copper on a plane, with
// names the writing rewrites, via rules and classes, written in chunks of a
// few nets: on two threads (where the system gives a second one) and in one
// the bytes and what the writing leaves in the nets are those of one chunk
// written in one thread.
struct ChunkedNetwork {
  int16_t status = 0;
  std::string output;
  std::vector<std::string> net_names;
  std::vector<std::string> expose_pins;
  // Compares the status, the bytes and both lists, so a run that writes the right text but leaves
  // different names or expose texts in the nets still fails.
  bool operator==(const ChunkedNetwork&) const = default;
};

// Builds the same design on each call, because writing rewrites names and expose texts in it; a
// second run on a used board would start from other data.
ChunkedNetwork write_chunked_network(OutputProfile profile, bool one_thread, size_t per_chunk) {
  RunReport run;
  Board board(run.run_report);
  PadStyle* smd = board.style("SMD", {{1, shape_rect}});
  PadStyle* through = board.style("THRU", {{all_plane_layers, shape_circle}});
  PadStyle* bare = board.style("BARE", {});
  PadStyle* via = new_pad_style(board.design, "V 1", via_style | padstack_wanted);
  Shape* via_copper = new_shape(board.design);
  via_copper->layer = 1;
  via_copper->kind = shape_circle;
  via_copper->width = 10;
  via->shapes = via_copper;
  for (int i = 0; i < 6; ++i) {
    // Odd parts have a blank and an apostrophe in their names, the two characters the writing
    // replaces, and their nodes use the same spelling.
    const std::string name = i % 2 == 0 ? "U" + std::to_string(i) : "R 'x" + std::to_string(i);
    board.part(name.c_str(), {{"1", 1, smd}, {"2", 2, through}, {"3", 3, bare}});
  }
  std::vector<Net*> nets;
  for (int i = 0; i < 23; ++i) {
    const std::string name = i % 4 == 1 ? "SIG " + std::to_string(i) : "N(" + std::to_string(i) + ")";
    Net* net = new_net(board.design, name);
    // One to five nodes for a net, spread over the parts: net 8 gets parts 2, 3, 4 and 5 with pins
    // 1, 2, 3 and 1. Neighbouring nets share parts, so different chunks look up the same ones.
    for (int j = 0; j < i % 5 + 1; ++j) {
      const int part = (i + j) % 6;
      board.node(net, part % 2 == 0 ? "U" + std::to_string(part) : "R 'x" + std::to_string(part),
                 std::to_string(j % 3 + 1));
    }
    if (i % 3 == 0) net->rules.use_via = via;
    // Nets 0, 7, 14 and 21 start with an expose text. Nets 3 and 8, which own the planes, are not
    // among them.
    if (i % 7 == 0) net->rules.expose_pins = "X-1";
    nets.push_back(net);
  }
  board.plane_layer("Power", 2, nets[3]);
  board.plane_layer("Ground", 3, nets[8]);
  NetClass* net_class = new_net_class(board.design, "ALL");
  add_class_member(board.design, net_class, &nets[1]->name);
  WrittenFiles files = write_to_files([&](DesignStream& stream, Report& report) {
    stream.profile = profile;
    stream.one_thread = one_thread;
    return write_network_section_in_chunks(board.design, stream, report, per_chunk);
  });
  ChunkedNetwork result{files.status, std::move(files.output), {}, {}};
  for (const Net* net : nets) {
    // Read after the writing and in creation order, so net_names[1] is what has become of "SIG 1".
    // A "-" stands for an unset expose text.
    result.net_names.push_back(net->name);
    result.expose_pins.push_back(net->rules.expose_pins.value_or("-"));
  }
  return result;
}

TEST(ChunkedNetwork, SameBytesAndNetsOnTwoThreadsAndInOne) {
  for (OutputProfile profile : {OutputProfile::quorvane, OutputProfile::basic}) {
    SCOPED_TRACE(static_cast<int>(profile));
    // Far more than the 23 nets, so everything falls into one chunk, written in one thread. This
    // is what the other runs are compared with.
    const ChunkedNetwork whole = write_chunked_network(profile, true, 1000000);
    // Stops here on failure, since matching a failed write would prove nothing.
    ASSERT_EQ(whole.status, 0);
    // Gives 23 chunks of one net, 12 with a last one of one net, and 5 with a last one of three.
    for (size_t per_chunk : {size_t{1}, size_t{2}, size_t{5}}) {
      SCOPED_TRACE(per_chunk);
      EXPECT_EQ(write_chunked_network(profile, false, per_chunk), whole);
      EXPECT_EQ(write_chunked_network(profile, true, per_chunk), whole);
    }
    const bool basic = profile == OutputProfile::basic;
    // The basic profile leaves the net's name with its blank, while the other one stores the
    // replaced character in the design.
    EXPECT_EQ(whole.net_names[1], basic ? "SIG 1" : "SIG\x1f" "1");
    // Basic routers read no circuit lines of a net.
    EXPECT_EQ(whole.output.find("use_via") != std::string::npos, !basic);
    EXPECT_NE(whole.output.find("power_fanout"), std::string::npos);
    // Net 3 had no expose text to begin with, so a value here comes from its fanout pins, such as
    // pin 1 of its first node.
    EXPECT_NE(whole.expose_pins[3], "-");
  }
}

}  // namespace
