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

class WiringWriter : public testing::Test {
 protected:
  WiringWriter() {
    design.file_units = "mil";
    layer("Top", 1, type_signal);
    layer("Power", 2, type_plane);
    layer("Silk", 3, type_other);
    ground = new_net(design, "GND");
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
    push_shape(design.wiring_shapes, made);
    return made;
  }

  BoardPad* board_object(int16_t kind, PadStyle* style, XY at, Net* net) {
    return add_board_pad(design, kind, style, at, net);
  }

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
  wire(shape_polygon, 1, 0, nullptr, {{1, 1}, {2, 1}, {2, 2}});
  wire(shape_path, 1, 8, signal, {{3, 3}, {4, 4}});
  board_object(board_via, via, {100, 200}, ground);
  board_object(board_pad, pad, {100, 200}, nullptr);
  board_object(board_via, via, {300, 400}, nullptr);
  board_object(board_pad, pad, {1.5f, -2}, signal);
  board_object(board_via, via, {5, 6}, signal);

  EXPECT_EQ(write(), 0);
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

TEST_F(WiringWriter, ViaStyleNamedLikeAPadStyleUsesItsPadstackName) {
  new_pad_style(design, "R(40)", pad_style | padstack_wanted);
  PadStyle* via = new_pad_style(design, "R(40)", via_style | padstack_wanted | in_via_list);
  board_object(board_via, via, {0, 0}, nullptr);
  std::string padstack = via_padstack_name(design, *via);
  ASSERT_NE(padstack, "R(40)");
  EXPECT_EQ(write(), 0);
  EXPECT_NE(output.find("  (via '" + padstack + "' 0 0\n"), std::string::npos) << output;
  EXPECT_EQ(via->name, "R(40)");
}

TEST_F(WiringWriter, WireOnAnUnknownLayerFails) {
  wire(shape_path, 1, 10, ground, {{0, 0}, {1, 1}});
  wire(shape_path, 42, 10, ground, {{0, 0}, {1, 1}});
  wire(shape_path, 1, 10, ground, {{2, 2}, {3, 3}});
  EXPECT_EQ(write(), 1);
  EXPECT_EQ(output, " (wiring \n  (wire\n    (path Top 10\n       2 2 3 3)\n    (net GND) (type protect)\n  )\n");
}

}  // namespace
