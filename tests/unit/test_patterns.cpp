// Pattern definitions (pads and their style marks, multiLayer keepouts and
// vias, layerContents in pattern mode, reference point, package outline
// layer) and component definitions with their pin maps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "reader/components.h"
#include "reader/patterns.h"
#include "scan/token_reader.h"
#include "test_support.h"

namespace {

// A design in mil with the pad styles P60 and SMD and the via style V40.
struct Reading : SnippetReading {
  // Kept so that tests can compare a pad's or via's style by address and see which flag bits
  // reading a pattern adds.
  PadStyle* p60 = nullptr;
  PadStyle* smd = nullptr;
  PadStyle* v40 = nullptr;

  Reading() {
    p60 = new_pad_style(design, "P60", pad_style);
    smd = new_pad_style(design, "SMD", pad_style);
    // V40 starts with its padstack wanted and already in the via list, so a via that uses it
    // should leave its flags unchanged.
    v40 = new_pad_style(design, "V40", via_style | padstack_wanted | in_via_list);
  }

  // The text starts at the pattern name, after the opening parenthesis and keyword, and must hold
  // the parenthesis that closes the definition. Gives 0 on success and 1 on failure.
  int16_t pattern(const std::string& text) {
    open(text);
    return read_pattern_def(tokens, design, report, false);
  }

  // Takes its text in the same form as pattern(). Repeated calls on one Reading add to the same
  // design.
  int16_t comp_def(const std::string& text) {
    open(text);
    return read_comp_def(tokens, design, report);
  }
};

// ---- pattern definitions ----

TEST(PatternDefs, PadsNewestFirstWithTheirFields) {
  Reading r;
  ASSERT_EQ(r.pattern("\"DIP3\" (originalName \"DIP3\") (multiLayer"
                      " (pad (padNum 1) (padStyleRef \"P60\") (pt 0 0) (defaultPinDes \"1\"))"
                      " (pad (padNum 2) (padStyleRef \"SMD\") (point 100 0) (rotation 90.0)"
                      " (isFlipped true))"
                      " (pad (padNum 3) (padStyleRef \"P60\") (pt 200 0) (isFlipped Yes))"
                      ")) END"),
            0);
  // The reader must stop right behind the definition's closing parenthesis, or the next entry of
  // the file would be lost.
  EXPECT_EQ(r.next(), "END");
  PatternDef* pattern = r.design.pattern_defs;
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->name, "DIP3");
  std::vector<PatternPad*> pads;
  for (PatternPad* pad = pattern->pads; pad != nullptr; pad = pad->next) pads.push_back(pad);
  ASSERT_EQ(pads.size(), 3u);
  EXPECT_EQ(pads[0]->pad_number, 3);
  EXPECT_EQ(pads[1]->pad_number, 2);
  EXPECT_EQ(pads[2]->pad_number, 1);
  // Pad 3 says "Yes", which is accepted but does not flip the pad; "true" on pad 2 does.
  EXPECT_EQ(pads[0]->flipped, 0);
  EXPECT_EQ(pads[1]->flipped, 1);
  EXPECT_EQ(pads[1]->style, r.smd);
  EXPECT_EQ(pads[1]->position.x, 100.0f);
  EXPECT_EQ(pads[1]->rotation, 90.0f);
  EXPECT_EQ(pads[2]->position.x, 0.0f);
  // A flipped pad asks for the mirrored padstack too; pads never make spares.
  EXPECT_EQ(r.smd->flags, pad_style | padstack_wanted | flipped_padstack_wanted);
  EXPECT_EQ(r.p60->flags, pad_style | padstack_wanted);
  // Without refPoint the reference point is (0, 0).
  EXPECT_EQ(pattern->ref_point.x, 0.0f);
  EXPECT_EQ(pattern->ref_point.y, 0.0f);
}

TEST(PatternDefs, PadsThatCannotBePinsFail) {
  // Each row has one fault: a style name in the wrong case, a via style, no style, no position, a
  // pad number that is a word, two values for isFlipped, and a rotation that is no number.
  const char* pads[] = {
      "(pad (padNum 1) (padStyleRef \"p60\") (pt 0 0))",  // the style name keeps its case
      "(pad (padNum 1) (padStyleRef \"V40\") (pt 0 0))",  // via styles do not count
      "(pad (padNum 1) (pt 0 0))",
      "(pad (padNum 1) (padStyleRef \"P60\"))",
      "(pad (padNum x) (padStyleRef \"P60\") (pt 0 0))",
      "(pad (padNum 1) (padStyleRef \"P60\") (pt 0 0) (isFlipped True False))",
      "(pad (padNum 1) (padStyleRef \"P60\") (pt 0 0) (rotation ninety))",
  };
  for (const char* pad : pads) {
    // A new design for each row keeps styles and patterns touched by one failure out of the next.
    Reading r;
    EXPECT_EQ(r.pattern(std::string("\"X\" (multiLayer ") + pad + "))"), 1) << pad;
  }
}

TEST(PatternDefs, KeepoutsViasAndReferencePoint) {
  Reading r;
  ASSERT_EQ(r.pattern("\"DIP2\" (multiLayer"
                      " (polyKeepOut (poly (pt -10 -10) (pt 110 -10) (pt 110 10)))"
                      " (via (viaStyleRef \"V40\") (pt 50 50))"
                      " (via (padStyleRef \"SMD\"))"
                      " (gluepoint (pt 1 1)))"
                      " (refPoint (pt 1 1) (other x) (point 50 0))"
                      " (multiLayer (polyKeepOut (pcbPoly (pt 0 0) (pt 1 0) (pt 1 1)))))"),
            0);
  PatternDef* pattern = r.design.pattern_defs;
  // Keepouts of both multiLayer entries share one list, newest first, so index 1 is the polygon
  // that was read first.
  auto keepouts = shapes_of(pattern->keepouts);
  ASSERT_EQ(keepouts.size(), 2u);
  for (const Shape* keepout : keepouts) {
    EXPECT_EQ(keepout->kind, shape_polygon);
    EXPECT_EQ(keepout->layer, all_signal_layers);
  }
  EXPECT_EQ(points_of(keepouts[1]).front(), std::make_pair(-10.0f, -10.0f));
  // Footprint vias are kept only for their style marks; a missing position
  // does not matter there.
  ASSERT_NE(pattern->vias, nullptr);
  // The via on SMD was read last and so comes first. It shows that a via may name a pad style
  // through padStyleRef.
  EXPECT_EQ(pattern->vias->style, r.smd);
  EXPECT_EQ(pattern->vias->position, nullptr);
  EXPECT_EQ(pattern->vias->next->style, r.v40);
  EXPECT_EQ(pattern->vias->next->kind, board_via);
  EXPECT_EQ(r.v40->flags, via_style | padstack_wanted | in_via_list);
  // Use by a via puts a pad style in the spare list, which use by a pad does not.
  EXPECT_EQ(r.smd->flags, pad_style | padstack_wanted | in_spare_list);
  // The later point in refPoint replaces (1, 1), and the unknown entry between them is skipped.
  EXPECT_EQ(pattern->ref_point.x, 50.0f);
  EXPECT_EQ(pattern->ref_point.y, 0.0f);
  EXPECT_EQ(pattern->pads, nullptr);
}

TEST(PatternDefs, LayerContentsInPatternMode) {
  Reading r;
  ASSERT_EQ(r.pattern("\"P\" (layerContents"
                      " (line (pt 0 0) (pt 1 0))"  // before any layerNumRef: layer 0
                      " (layerNumRef 6)"
                      " (line (pt -30 -30) (pt 130 -30) (width 10.0))"
                      " (arc (pt 0 0) (radius 30) (startAngle 0) (sweepAngle 90) (width 10))"
                      " (poly (pt -30 -30) (pt 130 -30) (pt 130 30))"
                      " (text (pt 0 40) \"RefDes\" (extent 100 20) (justify Center))"
                      " (polyKeepOut (pcbPoly (pt 0 0) (pt 5 0) (pt 5 5)))"
                      " (attr \"PackageOutlineLayer\" \"TopSilk\")"
                      " (layerNumRef 99)"  // pattern layers are not looked up
                      " (attr \"packageoutlinelayer\" \"Layer2\" (extra))"
                      " (attr \"PackageOutlineLayer\" (nested list))"
                      " (pcbPoly (pt 9 9)))"
                      " (layerContents (layerNumRef 7) (line (pt 2 2) (pt 3 3))))"),
            0);
  PatternDef* pattern = r.design.pattern_defs;
  auto graphics = shapes_of(pattern->graphics);
  // Two lines, an arc and a polygon come before layer 99, then one polygon on it and one line on
  // layer 7. The text is not among them, as it becomes a keepout.
  ASSERT_EQ(graphics.size(), 6u);
  EXPECT_EQ(graphics[0]->layer, 7);
  EXPECT_EQ(graphics[1]->layer, 99);
  // A polygon of a single point, (9, 9), is still kept.
  EXPECT_EQ(graphics[1]->kind, shape_polygon);
  EXPECT_EQ(graphics[2]->kind, shape_polygon);
  EXPECT_EQ(graphics[3]->kind, shape_qarc);  // no board layer in a pattern
  EXPECT_EQ(graphics[4]->kind, shape_path);
  EXPECT_EQ(graphics[4]->layer, 6);
  EXPECT_EQ(graphics[5]->layer, 0);
  auto keepouts = shapes_of(pattern->keepouts);
  ASSERT_EQ(keepouts.size(), 2u);
  EXPECT_EQ(keepouts[0]->layer, 6);
  // The text's keepout is its extent centred on its point: 0 - 50 to 0 + 50 across and 40 - 10 to
  // 40 + 10 up. It was read before the polyKeepOut, so it comes second.
  EXPECT_EQ(points_of(keepouts[1]),
            (std::vector<std::pair<float, float>>{{-50, 30}, {50, 30}, {50, 50}, {-50, 50}}));
  // The latest attribute with a value wins; a nested value does not count.
  EXPECT_EQ(pattern->outline_layer, std::optional<std::string>("Layer2"));
  // Shapes read in a pattern must stay with that pattern and not reach the lists of the board
  // itself.
  EXPECT_EQ(r.design.wiring_shapes, nullptr);
  EXPECT_EQ(r.design.keepout_shapes, nullptr);
}

TEST(PatternDefs, BrokenEntriesFail) {
  // In order: a planeObj in a pattern, a keepout made of a line, an unknown via style, a point
  // with one coordinate, a point with three, a stray word, and a definition that is never closed.
  const char* cases[] = {
      "\"P\" (layerContents (layerNumRef 1) (planeObj (pcbPoly (pt 0 0)))))",
      "\"P\" (multiLayer (polyKeepOut (line (pt 0 0)))))",
      "\"P\" (multiLayer (via (viaStyleRef \"NONE\"))))",
      "\"P\" (refPoint (pt 1)))",
      "\"P\" (refPoint (pt 1 1 1)))",
      "\"P\" (multiLayer) stray)",
      "\"P\" (multiLayer)",
  };
  for (const char* text : cases) {
    Reading r;
    EXPECT_EQ(r.pattern(text), 1) << text;
  }
}

TEST(PatternDefs, LaterDefinitionShadowsEarlier) {
  Reading r;
  ASSERT_EQ(r.pattern("\"DIP14\")"), 0);
  PatternDef* first = r.design.pattern_defs;
  ASSERT_EQ(r.pattern("\"dip14\")"), 0);
  EXPECT_NE(r.design.pattern_defs, first);
  // Names match whatever their case, and the lookup gives the newest definition, which stands at
  // the head of the list.
  EXPECT_EQ(find_pattern_def(r.design, "Dip14"), r.design.pattern_defs);
}

// ---- component definitions ----

std::vector<std::pair<int16_t, std::optional<std::string>>> pin_map_of(const CompDef* def) {
  std::vector<std::pair<int16_t, std::optional<std::string>>> entries;
  // Keeps the list's own order, newest first, so that tests can check precedence between entries
  // for the same pad. A pad without a pin name shows as an empty optional.
  for (const PinMapEntry* e = def->pin_map; e != nullptr; e = e->next)
    entries.emplace_back(e->pad_number, e->pin_name);
  return entries;
}

TEST(CompDefs, PinMapsOfEveryAttachedPattern) {
  Reading r;
  ASSERT_EQ(r.comp_def("\"RES\" (originalName \"RES\") (compHeader (numPins 2))"
                       " (attachedPattern (patternNum 1) (patternName \"DIP2\") (numPads 2)"
                       " (padPinMap (compPinRef \"orphan\") (padNum 1) (compPinRef \"A\")"
                       " (padNum 2) (compPinRef \"b\") (padNum 3) (other x)))"
                       " (attachedPattern (padPinMap (padNum 1) (compPinRef \"first\")"
                       " (compPinRef \"Second\")))) END"),
            0);
  EXPECT_EQ(r.next(), "END");
  CompDef* def = r.design.comp_defs;
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->name, "RES");
  using Entries = std::vector<std::pair<int16_t, std::optional<std::string>>>;
  // "orphan" comes before a padNum and is dropped. In the second pattern "Second" replaces
  // "first", as both follow the same padNum. The maps of both patterns form one list, so pad 1
  // appears twice.
  EXPECT_EQ(pin_map_of(def), (Entries{{1, "Second"}, {3, std::nullopt}, {2, "b"}, {1, "A"}}));
  const std::string* pin = pin_name_for_pad(*def, 1);
  ASSERT_NE(pin, nullptr);
  // Pad 1 has the entries "Second" and "A"; the lookup gives the one from the later pattern.
  EXPECT_EQ(*pin, "Second");
  // A pad that is listed without a pin name gives null, so callers must check the pointer before
  // using it.
  EXPECT_EQ(pin_name_for_pad(*def, 3), nullptr);

  ASSERT_EQ(r.comp_def("\"CAP\" (compPin \"1\"))"), 0);
  // The new definition is now at the head of the list, and without an attachedPattern its pin map
  // stays empty.
  EXPECT_EQ(r.design.comp_defs->pin_map, nullptr);
}

TEST(CompDefs, BrokenEntriesFail) {
  // In order: a pad number that is a word, two names in one compPinRef, a stray word after the pin
  // map, and a definition that is never closed.
  const char* cases[] = {
      "\"C\" (attachedPattern (padPinMap (padNum one))))",
      "\"C\" (attachedPattern (padPinMap (padNum 1) (compPinRef \"A\" \"B\"))))",
      "\"C\" (attachedPattern (padPinMap (padNum 1)) stray))",
      "\"C\" (attachedPattern)",
  };
  for (const char* text : cases) {
    Reading r;
    EXPECT_EQ(r.comp_def(text), 1) << text;
  }
}

}  // namespace
