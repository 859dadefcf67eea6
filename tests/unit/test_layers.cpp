// The pcbDesign section reader: the layer stack with its rules, the disabled
// layers of the layer state, and the dispatch of the section's entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "reader/layers.h"
#include "scan/token_reader.h"
#include "test_support.h"

namespace {

// One pcbDesign section read from a text that starts with "(pcbDesign".
struct PcbDesignReading : SnippetReading {
  // The unit has to be set before read() is called, because dimensions are converted while the
  // section is being read.
  explicit PcbDesignReading(const std::string& text, const char* units = "mil") {
    open(text);
    design.file_units = units;
  }

  // Nets named by a netNameRef must already be in the design when the section is read; an unknown
  // name makes the read fail.
  void add_nets(std::initializer_list<const char*> names) {
    for (const char* name : names) new_net(design, name);
  }

  // The section reader expects the opening parenthesis and the keyword to be consumed already and
  // starts at the design name, so both are taken here first. The result is 0 on success and 1 on
  // failure.
  int16_t read() {
    std::string text;
    next_token(tokens, text);  // "("
    next_token(tokens, text);  // "pcbDesign"
    return read_pcb_design(tokens, design, report);
  }

  // The leading :: is needed because the member hides the free function of the same name; without
  // it the call would look for a member that takes a design.
  std::vector<std::string> layer_names() const { return ::layer_names(design); }
};

using Names = std::vector<std::string>;

TEST(LayerStack, TopFirstBottomLastOthersInReadingOrderBetween) {
  struct Case {
    Names input_order;
    Names expected;
  };
  // In the first case "Board" enters the stack as "signal", and it and Mid1 are each put ahead of
  // the Bottom read before them.
  const Case cases[] = {
      {{"Top", "Bottom", "Board", "Mid1"}, {"Top", "signal", "Mid1", "Bottom"}},
      {{"TOP", "bottom", "Inner1", "Inner2"}, {"TOP", "Inner1", "Inner2", "bottom"}},
      // The head is never tested for Bottom: Mid1 goes behind it.
      {{"Bottom", "Mid1", "Top"}, {"Top", "Bottom", "Mid1"}},
  };
  for (const Case& c : cases) {
    std::string text = "(pcbDesign d";
    for (const std::string& name : c.input_order) text += " (layerDef \"" + name + "\")";
    text += ")";
    PcbDesignReading reading(text);
    ASSERT_EQ(reading.read(), 0) << text;
    EXPECT_EQ(reading.layer_names(), c.expected) << text;
  }
}

TEST(LayerStack, BoardLayerIsNamedSignalWhateverItsType) {
  // NonSignal alone would give type_other, as it does for an ordinary layer, but the name Board
  // decides the type here. The odd capitals show that the name is matched in any case.
  PcbDesignReading reading(
      "(pcbDesign d (layerDef \"Top\" (layerType Signal))"
      " (layerDef \"bOaRd\" (layerNum 3) (layerType NonSignal)))");
  ASSERT_EQ(reading.read(), 0);
  const Layer* board = find_layer_by_number(reading.design, 3);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->name, "signal");
  EXPECT_EQ(board->layer_type, type_board);
}

TEST(LayerDef, EveryItemFillsItsField) {
  // Each clearance has its own number from 1 to 6, so two fields swapped in the reader would show.
  // The width comes from an attr, not from an item, and the unknown item with its nested list must
  // be skipped whole.
  PcbDesignReading reading(
      "(pcbDesign d (layerDef \"Power\" (layerNum 2) (layerType plane) (layerBias vertbias)"
      " (netNameRef \"gnd\") (padToPadClearance 1) (padToLineClearance 2)"
      " (lineToLineClearance 3) (viaToPadClearance 4) (viaToLineClearance 5)"
      " (viaToViaClearance 6) (attr \"Width\" \"8\") (unknownItem (nested 1) 2)))");
  // The net is stored as GND and referred to as "gnd", so the reference is resolved without regard
  // to case.
  reading.add_nets({"GND"});
  ASSERT_EQ(reading.read(), 0);
  const Layer* layer = reading.design.layers;
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->name, "Power");
  EXPECT_EQ(layer->layer_number, 2);
  EXPECT_EQ(layer->layer_type, type_plane);
  EXPECT_EQ(layer->direction, direction_vertical);
  EXPECT_EQ(layer->plane_net, find_net(reading.design, "GND"));
  EXPECT_EQ(layer->pad_to_pad_clearance, 1.0f);
  EXPECT_EQ(layer->pad_to_line_clearance, 2.0f);
  EXPECT_EQ(layer->line_to_line_clearance, 3.0f);
  EXPECT_EQ(layer->via_to_pad_clearance, 4.0f);
  EXPECT_EQ(layer->via_to_line_clearance, 5.0f);
  EXPECT_EQ(layer->via_to_via_clearance, 6.0f);
  EXPECT_EQ(layer->width, 8.0f);
}

TEST(LayerDef, WithoutItemsEverythingIsUnset) {
  // Diagonal is not a direction the reader knows; it leaves direction_none and is not an error.
  PcbDesignReading reading(
      "(pcbDesign d (layerDef \"Silk\" (layerType NonSignal) (layerBias Diagonal)))");
  ASSERT_EQ(reading.read(), 0);
  const Layer* layer = reading.design.layers;
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->layer_number, 0);
  EXPECT_EQ(layer->layer_type, type_other);
  EXPECT_EQ(layer->direction, direction_none);
  EXPECT_EQ(layer->plane_net, nullptr);
  // A rule that was not given reads as -1, which keeps it apart from a rule of 0.
  for (float value : {layer->width, layer->pad_to_pad_clearance, layer->pad_to_line_clearance,
                      layer->line_to_line_clearance, layer->via_to_pad_clearance,
                      layer->via_to_line_clearance, layer->via_to_via_clearance})
    EXPECT_EQ(value, -1.0f);
}

TEST(LayerDef, AttrDimensionsConvertTheirUnitAndTheLaterWriterWins) {
  // The text order matters: viaToViaClearance is set to 5 by its item and then to 7 by the attr,
  // while for lineToLineClearance the attr's 9 comes first and the item's 0.2 replaces it.
  PcbDesignReading reading(
      "(pcbDesign d (layerDef \"Top\""
      " (attr \"PADTOPADCLEARANCE\" \"10mil\")"
      " (attr \"width\" \"0.3\")"
      " (viaToViaClearance 5) (attr \"viaToViaClearance\" \"7\")"
      " (attr \"lineToLineClearance\" \"9\") (lineToLineClearance 0.2)"
      " (attr \"Other\" \"ignored\" (x 1))))",
      "mm");
  ASSERT_EQ(reading.read(), 0);
  const Layer* layer = reading.design.layers;
  ASSERT_NE(layer, nullptr);
  // The file is in mm, so 10mil becomes 0.254. The expected value is worked out in double and then
  // narrowed, because the comparison is exact and another order of rounding could differ in the
  // last bit.
  EXPECT_EQ(layer->pad_to_pad_clearance, static_cast<float>(10 * 0.0254));
  EXPECT_EQ(layer->width, 0.3f);  // no unit: design units
  EXPECT_EQ(layer->via_to_via_clearance, 7.0f);
  EXPECT_EQ(layer->line_to_line_clearance, 0.2f);
}

TEST(LayerDef, AttrParenthesisTakenAsItsNameOrValue) {
  // The fields show how far the skip ran: number and type tell whether items after the attr were
  // still read, and the list of names tells whether the second layerDef became a layer.
  struct Case {
    const char* text;
    Names layers;
    int16_t number;
    float width;
    float via_to_via;
  };
  // The trailing ")" after each section closes the file's top-level list.
  const Case cases[] = {
      // A nested list as the value gives 0 and is skipped whole.
      {"(pcbDesign d (layerDef \"Top\" (attr \"Width\" (nested 1 (deeper))) (layerNum 4)))",
       {"Top"}, 4, 0.0f, -1.0f},
      // No value: the attr's own ")" is the value, and the skip that ends the
      // attr runs on through the layerDef's ")"; the next layerDef becomes an
      // item of this one and the section's ")" closes it.
      {"(pcbDesign d (layerDef \"Top\" (layerNum 4) (attr \"viaToViaClearance\")"
       " (layerType Signal)) (layerDef \"Bottom\" (layerNum 5))))",
       {"Top"}, 4, -1.0f, 0.0f},
      // No name: the skip after the name ")" runs on in the same way.
      {"(pcbDesign d (layerDef \"Top\" (attr) (layerNum 4)) (layerDef \"Bottom\" (layerNum 5))))",
       {"Top"}, 0, -1.0f, -1.0f},
  };
  for (const Case& c : cases) {
    // Several checks follow for each text, and the trace adds that text to the message of
    // whichever one fails.
    SCOPED_TRACE(c.text);
    PcbDesignReading reading(c.text);
    ASSERT_EQ(reading.read(), 0);
    EXPECT_EQ(reading.layer_names(), c.layers);
    const Layer* layer = reading.design.layers;
    // Only the second text has a layerType, and the skip begun in its attr passes over it, so the
    // type stays at its default in all three. In the third text the layerNum is passed over in the
    // same way and the number stays 0.
    EXPECT_EQ(layer->layer_type, type_other);
    EXPECT_EQ(layer->layer_number, c.number);
    EXPECT_EQ(layer->width, c.width);
    EXPECT_EQ(layer->via_to_via_clearance, c.via_to_via);
  }
}

TEST(PcbDesign, UnknownEntriesAreSkippedAndLaterEntriesStillRead) {
  // The skipped entries hold lists within lists, so the skip has to count parentheses; stopping at
  // the first closing one would lose the layers that follow.
  PcbDesignReading reading(
      "(pcbDesign d (gridDefs (grid \"1\") (more (deep))) (layerDef \"Top\" (layerNum 1))"
      " (displayOrder 1 2) (layerDef \"Bottom\" (layerNum 2)))");
  ASSERT_EQ(reading.read(), 0);
  EXPECT_EQ(reading.layer_names(), (Names{"Top", "Bottom"}));
}

TEST(PcbDesign, EntriesReachTheirReaders) {
  PcbDesignReading reading(
      "(pcbDesign d (layerDef \"Board\" (layerNum 3))"
      " (layerContents (layerNumRef 3) (line (pt 0 0) (pt 10 0)))"
      " (MULTILAYER (pattern (refDesRef \"U1\") (patternRef \"DIP\") (pt 5 5))))");
  // The component and the pattern are put into the design by hand because the section only refers
  // to them by name.
  CompInst* u1 = new_comp_inst(reading.design, "U1");
  u1->comp_def = new_comp_def(reading.design, "IC");
  u1->original_name = "DIP8";
  new_pattern_def(reading.design, "DIP");
  ASSERT_EQ(reading.read(), 0);
  ASSERT_NE(reading.design.outline_shapes, nullptr);
  // The line was drawn on layer 3, defined just before as the Board layer, and therefore arrives
  // as an outline shape. The layerDef has to precede the contents for this.
  EXPECT_EQ(reading.design.outline_shapes->layer, 3);
  EXPECT_EQ(u1->placed, 1);
}

TEST(PcbDesign, FailuresStopTheRead) {
  // Each text breaks one rule. An item takes a single value and must then close, so "(layerNumRef
  // 1 2)" fails like "(layerNum 1 2)". Inside layerDisabled, layerState and programState only
  // lists may stand, so a bare word fails there, whereas an unknown list would be skipped.
  const char* cases[] = {
      "(pcbDesign d (layerDef \"Top\" (netNameRef \"NOPE\")))",  // no such net
      "(pcbDesign d (layerDef \"Top\" (layerNum x)))",           // not a number
      "(pcbDesign d (layerDef \"Top\" (layerNum 1 2)))",         // ")" missing
      "(pcbDesign d (layerDef \"Top\" (layerType Signal extra)))",
      "(pcbDesign d (layerDef \"Top\" (padToPadClearance 1 2)))",
      // "(" as an attr's name: the skip stops at that list's ")", and "c" is
      // where the layerDef needs "(" or ")".
      "(pcbDesign d (layerDef \"Top\" (attr (a b) c)))",
      "(pcbDesign d (layerDef \"Top\" (layerNum 1)) stray)",     // section not closed by ")"
      "(pcbDesign d (layerDef \"Top\" (layerNum 1))",            // input ends
      "(pcbDesign",                                              // no design name
      "(pcbDesign d (programState (layerState (layerDisabled (layerNumRef 1 2)))))",
      "(pcbDesign d (programState (layerState (layerDisabled (layerNumRef 1) word))))",
      "(pcbDesign d (programState (layerState word)))",
      "(pcbDesign d (programState word))",
  };
  for (const char* text : cases) {
    PcbDesignReading reading(text);
    // With one net present, the first case fails because NOPE is not found and not because the
    // design has no nets.
    reading.add_nets({"GND"});
    EXPECT_EQ(reading.read(), 1) << text;
  }
}

TEST(PcbDesign, LayerStaysInTheStackWhenItsCloseIsMissing) {
  PcbDesignReading reading("(pcbDesign d (layerDef \"Top\" (layerNum 1) stray))");
  EXPECT_EQ(reading.read(), 1);
  // The layer joins the stack before its end is checked, so a failed read leaves a partly filled
  // design behind; callers must go by the result and not by what they find in it.
  EXPECT_EQ(reading.layer_names(), (Names{"Top"}));
}

TEST(ProgramState, DisabledLayersAreOffAndUnknownNumbersIgnored) {
  // Layer 1 is named only in otherList, which is skipped, so it keeps its direction. Layer 2 is
  // really disabled. Number 7 matches no layer and is passed over without an error.
  PcbDesignReading reading(
      "(pcbDesign d"
      " (layerDef \"Top\" (layerNum 1) (layerBias HorizBias))"
      " (layerDef \"Inner\" (layerNum 2) (layerBias VertBias) (viaToViaClearance 3))"
      " (layerDef \"Bottom\" (layerNum 3))"
      " (programState (otherState 1 (x))"
      "  (layerState (otherList (layerNumRef 1))"
      "   (layerDisabled (layerNumRef 2) (something 1) (layerNumRef 7)))))");
  ASSERT_EQ(reading.read(), 0);
  EXPECT_EQ(find_layer_by_number(reading.design, 1)->direction, direction_horizontal);
  const Layer* inner = find_layer_by_number(reading.design, 2);
  // Being disabled replaces the vertical direction read earlier; the direction field serves as the
  // off mark, so the former value is gone.
  EXPECT_EQ(inner->direction, direction_off);
  EXPECT_EQ(inner->via_to_via_clearance, 3.0f);  // keeps its rules
  EXPECT_EQ(find_layer_by_number(reading.design, 3)->direction, direction_none);
}

TEST(ProgramState, BeforeTheLayersItDisablesNothing) {
  // Disabled numbers are looked up among the layers read so far and are not kept for later ones,
  // so a programState placed ahead of the layerDefs has no effect and still succeeds.
  PcbDesignReading reading(
      "(pcbDesign d (programState (layerState (layerDisabled (layerNumRef 1))))"
      " (layerDef \"Top\" (layerNum 1)))");
  ASSERT_EQ(reading.read(), 0);
  EXPECT_EQ(reading.design.layers->direction, direction_none);
}

}  // namespace
