// Tests of the wiring section writer: wires on signal layers with their nets
// and protection, vias, free pads, and the failure for an unknown layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "writer/frame.h"
#include "writer/wiring.h"
#include "test_support.h"

namespace {

// Each test starts from a fresh design with three layers and two nets, adds shapes and pads, calls
// write() once and then compares the captured bytes with literal text.
class WiringWriter : public testing::Test {
 protected:
  WiringWriter() {
    design.file_units = "mil";
    layer("Top", 1, type_signal);
    // The plane layer and the Silk layer are known to the design but carry no wires: a shape on
    // them is passed over, while a layer number that is not here at all makes the write fail.
    layer("Power", 2, type_plane);
    layer("Silk", 3, type_other);
    ground = new_net(design, "GND");
    // no_ripup is what puts "(type protect)" after GND on its wires and vias; SIG 1 leaves it
    // unset, so its wires and vias end after the net.
    ground->rules.no_ripup = 1;
    signal = new_net(design, "SIG 1");
  }

  void layer(const std::string& name, int16_t number, int16_t type) {
    add_numbered_layer(design, name, number, type);
  }

  // A wire read after every earlier one.
  Shape* wire(int16_t kind, int16_t layer_code, float width, Net* net, const std::vector<XY>& points) {
    Shape* made = make_shape(design, kind, layer_code, width, 0.0f, points);
    made->net = net;
    // Output runs from the newest shape to the oldest, so expected text lists wires in the reverse
    // order of these calls.
    push_shape(design.wiring_shapes, made);
    return made;
  }

  BoardPad* board_object(int16_t kind, PadStyle* style, XY at, Net* net) {
    return add_board_pad(design, kind, style, at, net);
  }

  // Runs the section writer on the design as it stands and keeps both the section text and the
  // progress messages. The status is 0 on success and 1 when a wire's layer is unknown.
  int16_t write() {
    WrittenFiles files = write_to_files(
        [&](DesignStream& stream, Report& report) { return write_wiring(design, stream, report); });
    output = std::move(files.output);
    messages = std::move(files.messages);
    return files.status;
  }

  DesignState design;
  Net* ground = nullptr;
  Net* signal = nullptr;
  std::string output;
  std::string messages;
};

// A design without wires or pads still gets the opening and closing lines, and the blank after
// "wiring" is part of the expected bytes.
TEST_F(WiringWriter, EmptySection) {
  EXPECT_EQ(write(), 0);
  EXPECT_EQ(output, " (wiring \n )\n");
  EXPECT_EQ(messages, "# Writing wiring section.\n");
}

TEST_F(WiringWriter, WiresViasAndFreePadsNewestFirst) {
  PadStyle* via = new_pad_style(design, "V1", via_style | padstack_wanted | in_via_list);
  PadStyle* pad = new_pad_style(design, "P1", pad_style | padstack_wanted | in_spare_list);
  wire(shape_path, 1, 10, ground, {{0, 0}, {100, 0}});
  wire(shape_path, 3, 10, nullptr, {{5, 5}, {6, 6}});        // silkscreen: not a wire
  wire(shape_path, 2, 10, ground, {{7, 7}, {8, 8}});         // plane layer: not a wire
  // A wire without a net is protected too: the polygon gets "(type protect)" straight after its
  // last point, with no net entry.
  wire(shape_polygon, 1, 0, nullptr, {{1, 1}, {2, 1}, {2, 2}});
  wire(shape_path, 1, 8, signal, {{3, 3}, {4, 4}});
  // This via and the free pad below share the point 100, 200 but have different nets; both must
  // appear as entries of their own.
  board_object(board_via, via, {100, 200}, ground);
  board_object(board_pad, pad, {100, 200}, nullptr);
  board_object(board_via, via, {300, 400}, nullptr);
  // Covers a fraction and a negative whole number: they print as "1.5 -2", without padding zeros.
  // The pad is protected although its net SIG 1 is not.
  board_object(board_pad, pad, {1.5f, -2}, signal);
  board_object(board_via, via, {5, 6}, signal);

  EXPECT_EQ(write(), 0);
  // Wires come before vias, and both groups run newest first. A via without a net leaves a line of
  // four blanks, while a free pad without one is given the net ProtectedFreePad. The literals are
  // split after \x1f because the digit 1 would otherwise be read as part of the hex escape.
  EXPECT_EQ(output,
            " (wiring \n"
            "  (wire\n"
            "    (path Top 8\n"
            "       3 3 4 4)\n"
            "    (net SIG\x1f" "1) \n"
            "  )\n"
            "  (wire\n"
            "    (polygon Top 0\n"
            "       1 1 2 1 2 2)(type protect)\n"
            "  )\n"
            "  (wire\n"
            "    (path Top 10\n"
            "       0 0 100 0)\n"
            "    (net GND) (type protect)\n"
            "  )\n"
            "  (via V1 5 6\n"
            "    (net SIG\x1f" "1) \n"
            "  )\n"
            "  (via P1 1.5 -2\n"
            "    (via_number 1) (net SIG\x1f" "1) (type protect)\n"
            "  )\n"
            "  (via V1 300 400\n"
            "    \n"
            "  )\n"
            "  (via P1 100 200\n"
            "    (via_number 1) (net ProtectedFreePad) (type protect)\n"
            "  )\n"
            "  (via V1 100 200\n"
            "    (net GND) (type protect)\n"
            "  )\n"
            " )\n");
}

// A via style and a pad style may share a name, so the via has to be written under a padstack name
// that tells the two apart.
TEST_F(WiringWriter, ViaStyleNamedLikeAPadStyleUsesItsPadstackName) {
  new_pad_style(design, "R(40)", pad_style | padstack_wanted);
  PadStyle* via = new_pad_style(design, "R(40)", via_style | padstack_wanted | in_via_list);
  board_object(board_via, via, {0, 0}, nullptr);
  std::string padstack = via_padstack_name(design, *via);
  // Stops here if the names are equal, since the search below would then prove nothing about the
  // renaming.
  ASSERT_NE(padstack, "R(40)");
  EXPECT_EQ(write(), 0);
  EXPECT_NE(output.find("  (via '" + padstack + "' 0 0\n"), std::string::npos) << output;
  // The different name is used for output alone; the style keeps its own.
  EXPECT_EQ(via->name, "R(40)");
}

// Newest first, the wire at 2, 2 is written, the one on layer 42 fails, and the oldest is never
// reached. What was written stays in the output, without the section's closing line.
TEST_F(WiringWriter, WireOnAnUnknownLayerFails) {
  wire(shape_path, 1, 10, ground, {{0, 0}, {1, 1}});
  wire(shape_path, 42, 10, ground, {{0, 0}, {1, 1}});
  wire(shape_path, 1, 10, ground, {{2, 2}, {3, 3}});
  EXPECT_EQ(write(), 1);
  EXPECT_EQ(output, " (wiring \n  (wire\n    (path Top 10\n       2 2 3 3)\n    (net GND) (type protect)\n  )\n");
}

// A board of many wires and pads, written in chunks of a few records: on two
// threads (where the system gives a second one) and in one thread the bytes,
// the status and the net names left in the design are those of a single
// chunk written in one thread.
struct ChunkedRun {
  int16_t status = 0;
  std::string output;
  std::vector<std::string> net_names;
  // Compares status, bytes and net names together, so one EXPECT_EQ covers a whole run.
  bool operator==(const ChunkedRun&) const = default;
};

// Wire `failing_wire`, when given, lies on a layer that no layer has.
ChunkedRun write_chunked_board(OutputProfile profile, bool one_thread, size_t per_chunk,
                               int failing_wire = -1) {
  // Built anew for each run because writing can change the stored net names; a reused design would
  // hide a run that failed to change them.
  DesignState design;
  design.file_units = "mm";
  add_numbered_layer(design, "Top", 1, type_signal);
  add_numbered_layer(design, "Inner 2", 2, type_signal);
  add_numbered_layer(design, "Power", 3, type_plane);
  add_numbered_layer(design, "Silk", 4, type_other);
  std::vector<Net*> nets;
  // The names cover a blank, an apostrophe, parentheses and a plain word, which are the cases that
  // quoting treats differently.
  for (const char* name : {"GND", "SIG 1", "it's", "A(1) b", "plain"})
    nets.push_back(new_net(design, name));
  nets[0]->rules.no_ripup = 1;
  Net* silk_only = new_net(design, "silk 'only'");
  Net* after_failure = new_net(design, "after failure");
  // The tables have 7 and 5 entries, so their pairings repeat only after 35 shapes. Of the 60
  // shapes, 17 fall on layers 3 and 4 and are not wires, which leaves 43 on signal layers.
  const int16_t layers[] = {1, 2, 1, 3, 4, 1, 2};
  const int16_t kinds[] = {shape_path, shape_polygon, shape_qarc, shape_rect, shape_path};
  for (int i = 0; i < 60; ++i) {
    const float x = static_cast<float>(i) * 1.25f;
    // Every sixth path has no length; the basic form leaves it out.
    const float end_x = i % 6 == 0 ? x : x + 0.5f;
    const int16_t layer = i == failing_wire ? 42 : layers[i % 7];
    Shape* shape = make_shape(design, kinds[i % 5], layer, 0.25f, 0.5f,
                              {{x, 1.0f}, {end_x, 1.0f}, {x, -2.125f}});
    // Four shapes in a row draw the same table entry, for example 4 to 7 take SIG 1, so small
    // chunks share nets. Shapes 10, 21, 32 and so on have none unless they lie on layer 4.
    shape->net = layer == 4 ? silk_only : i % 11 == 10 ? nullptr : nets[(i / 4) % nets.size()];
    // Lower indexes are written later, so this net belongs just to shapes that come after the
    // failure.
    if (failing_wire >= 0 && i < failing_wire) shape->net = after_failure;
    push_shape(design.wiring_shapes, shape);
  }
  PadStyle* via = new_pad_style(design, "V 1", via_style | padstack_wanted | in_via_list);
  PadStyle* pad = new_pad_style(design, "P1", pad_style | padstack_wanted | in_spare_list);
  for (int i = 0; i < 20; ++i) {
    // Thirds have no exact decimal form, so printing has to round them, and must do so alike in
    // all runs.
    const float at = static_cast<float>(i) / 3.0f;
    Net* net = i % 3 == 0 ? nullptr : nets[(i / 2) % nets.size()];
    // Kind and style vary independently: object 1 is a pad with the via style and object 4 is a
    // via with the pad style.
    add_board_pad(design, i % 2 == 0 ? board_via : board_pad, i % 5 < 3 ? via : pad, {at, -at},
                  net);
  }
  WrittenFiles files = write_to_files([&](DesignStream& stream, Report& report) {
    stream.profile = profile;
    stream.decimals = 3;
    stream.one_thread = one_thread;
    return write_wiring_in_chunks(design, stream, report, per_chunk);
  });
  ChunkedRun run{files.status, std::move(files.output), {}};
  // Added after the loops, which pick nets by nets.size() and need it to stay 5. The tests find
  // these two names at indexes 5 and 6.
  nets.push_back(silk_only);
  nets.push_back(after_failure);
  for (const Net* net : nets) run.net_names.push_back(net->name);
  return run;
}

TEST(ChunkedWiring, SameBytesAndNamesOnTwoThreadsAndInOne) {
  for (OutputProfile profile : {OutputProfile::quorvane, OutputProfile::basic}) {
    // The reference run: a million records per chunk is far more than the 80 objects, so
    // everything lies in one chunk.
    const ChunkedRun whole = write_chunked_board(profile, true, 1000000);
    ASSERT_EQ(whole.status, 0);
    for (size_t per_chunk : {size_t{1}, size_t{3}, size_t{16}}) {
      SCOPED_TRACE(per_chunk);
      EXPECT_EQ(write_chunked_board(profile, false, per_chunk), whole);
      EXPECT_EQ(write_chunked_board(profile, true, per_chunk), whole);
    }
    const bool basic = profile == OutputProfile::basic;
    // The basic profile leaves the stored name alone, while the other one replaces its blank with
    // \x1f.
    EXPECT_EQ(whole.net_names[1], basic ? "SIG 1" : "SIG\x1f" "1");
    EXPECT_EQ(whole.net_names[3], basic ? "A(1) b" : "A(1)\x1f" "b");
    // Printed by no wire: the silkscreen shape is not one.
    EXPECT_EQ(whole.net_names[5], "silk 'only'");
    // The quote sign differs as well: double quotes around the unchanged name in the basic
    // profile, single quotes around the changed one in the other.
    EXPECT_NE(whole.output.find(basic ? "(net \"A(1) b\")" : "(net 'A(1)\x1f" "b')"),
              std::string::npos);
  }
}

// Shapes 59 down to 24 come before the failing shape 23. Chunks prepared ahead on another thread
// must add no bytes past that point.
TEST(ChunkedWiring, UnknownLayerMidwayStopsAtTheSameByteOnTwoThreads) {
  for (OutputProfile profile : {OutputProfile::quorvane, OutputProfile::basic}) {
    const ChunkedRun whole = write_chunked_board(profile, true, 1000000, 23);
    // Vias follow all wires, so a failure among the wires leaves none in the output.
    EXPECT_EQ(whole.status, 1);
    // The newest wire is written first: the wires read after the failing one.
    EXPECT_EQ(whole.output.find("(via "), std::string::npos);
    EXPECT_NE(whole.output.find("(wire"), std::string::npos);
    // The blank must survive even if a later chunk was already formatted when the failure was
    // found. This matters in the profile that rewrites names.
    EXPECT_EQ(whole.net_names[6], "after failure");
    for (size_t per_chunk : {size_t{1}, size_t{4}})
      EXPECT_EQ(write_chunked_board(profile, false, per_chunk, 23), whole) << per_chunk;
  }
}

}  // namespace

