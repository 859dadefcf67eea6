// The multiLayer list of the pcbDesign section: placed patterns completing
// their component instances (place, attributes, package outline layer, the
// image of each pairing), and the board's free pads, vias and keepouts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "reader/placed_patterns.h"
#include "scan/token_reader.h"
#include "test_support.h"

namespace {

// A design with two component definitions and two patterns, ready for the
// instances of a test and one multiLayer list.
struct MultiLayerReading : SnippetReading {
  // The constructor fills these four from this fixture's own design. Tests compare results with
  // them by address, so pointers from one MultiLayerReading never match those of another.
  CompDef* cap = nullptr;
  CompDef* res = nullptr;
  PatternDef* p0805 = nullptr;
  PatternDef* p1206 = nullptr;

  // All names are upper case here, which lets a test refer to them in lower case to check that the
  // lookup ignores case.
  MultiLayerReading() {
    cap = new_comp_def(design, "CAP");
    res = new_comp_def(design, "RES");
    p0805 = new_pattern_def(design, "P0805");
    p1206 = new_pattern_def(design, "P1206");
  }

  // A null comp_def or an empty original makes an incomplete instance on purpose. The original
  // name is what a new image is named after, so an instance without one can be placed only where
  // its pairing already has an image.
  CompInst* instance(const char* name, CompDef* comp_def, std::optional<std::string> original) {
    CompInst* inst = new_comp_inst(design, name);
    inst->comp_def = comp_def;
    inst->original_name = std::move(original);
    return inst;
  }

  // Reads a text that starts with "(multiLayer".
  int16_t read(const std::string& text) {
    open(text);
    std::string keyword;
    // read_multi_layer starts after the list's keyword, so both tokens are taken here. Their
    // results are not checked: a text that starts differently would shift the read without any
    // notice.
    next_token(tokens, keyword);  // "("
    next_token(tokens, keyword);  // "multiLayer"
    return read_multi_layer(tokens, design, report);
  }

  // Walks the list from its head. New images are put in front, so expected names are listed newest
  // first.
  std::vector<std::string> image_names() const {
    std::vector<std::string> names;
    for (const Image* image = design.images; image != nullptr; image = image->next)
      names.push_back(image->name);
    return names;
  }
};

using Names = std::vector<std::string>;

// Builds a pattern with just the three items a placement cannot do without. The extra text goes in
// unchanged before the closing parenthesis, after the patternRef, which matters for attributes
// that name an outline layer.
std::string placed(const char* ref_des, const char* pattern, const char* extra = "") {
  return std::string("(pattern (refDesRef \"") + ref_des + "\") (patternRef \"" + pattern +
         "\") (pt 0 0)" + extra + ")";
}

using Attrs = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The instance's attributes from the head of its list.
Attrs attrs_of(const CompInst& inst) {
  // The value stays optional in the copy, so an attribute without a value is told apart from one
  // with an empty string.
  Attrs list;
  for (const Attribute* a = inst.attrs; a != nullptr; a = a->next)
    list.emplace_back(a->name, a->value);
  return list;
}

// The lower-case "c1" and "p0805" must find C1 and P0805, and the unknown (other (x 1) 2) must be
// skipped with its nested list. The numbers 90.5 and -200.5 are exact as floats, so plain equality
// is enough for them.
TEST(PlacedPattern, CompletesTheInstanceFromItsItems) {
  MultiLayerReading reading;
  CompInst* c1 = reading.instance("C1", reading.cap, "CAP0805");
  ASSERT_EQ(reading.read("(multiLayer (pattern (refDesRef \"c1\") (patternRef \"p0805\")"
                         " (pt 100 -200.5) (rotation 90.5) (isFlipped True) (isFixed true)"
                         " (patternGraphicsNameRef \"Main\") (other (x 1) 2)))"),
            0);
  EXPECT_EQ(c1->placed, 1);
  EXPECT_EQ(c1->flipped, 1);
  EXPECT_EQ(c1->fixed, 1);
  EXPECT_EQ(c1->rotation, 90.5f);
  EXPECT_EQ(c1->location.x, 100.0f);
  EXPECT_EQ(c1->location.y, -200.5f);
  // Must be an ASSERT, as the lines below dereference the image.
  ASSERT_NE(c1->image, nullptr);
  // The name comes from the instance's original name, not from the pattern, which is P0805.
  EXPECT_EQ(c1->image->name, "CAP0805");
  EXPECT_EQ(c1->image->comp_def, reading.cap);
  EXPECT_EQ(c1->image->pattern, reading.p0805);
  EXPECT_EQ(reading.image_names(), (Names{"CAP0805"}));
}

TEST(PlacedPattern, OnlyTrueSetsFlippedAndFixed) {
  // "Yes" and "1" count as not set here, and they are no errors either: the read still returns 0.
  // The attribute values of the placement writer follow a wider rule, so the two must not be
  // merged.
  for (const char* word : {"False", "Yes", "1"}) {
    MultiLayerReading reading;
    CompInst* c1 = reading.instance("C1", reading.cap, "CAP0805");
    std::string extra = std::string(" (isFlipped ") + word + ") (isFixed " + word + ")";
    ASSERT_EQ(reading.read("(multiLayer " + placed("C1", "P0805", extra.c_str()) + ")"), 0);
    EXPECT_EQ(c1->flipped, 0) << word;
    EXPECT_EQ(c1->fixed, 0) << word;
  }
}

// All three have the pairing of CAP with P0805. Only U1 creates an image. SECOND is therefore
// never used as an image name, and U3 succeeds without an original name, since nothing is left to
// be named.
TEST(PlacedPattern, InstancesOfOnePairingShareTheImageOfTheFirst) {
  MultiLayerReading reading;
  CompInst* u1 = reading.instance("U1", reading.cap, "FIRST");
  CompInst* u2 = reading.instance("U2", reading.cap, "SECOND");
  CompInst* u3 = reading.instance("U3", reading.cap, std::nullopt);
  ASSERT_EQ(reading.read("(multiLayer " + placed("U1", "P0805") + placed("U2", "P0805") +
                         placed("U3", "P0805") + ")"),
            0);
  EXPECT_EQ(reading.image_names(), (Names{"FIRST"}));
  // Compares addresses: the instances must share one object, not hold equal copies.
  EXPECT_EQ(u2->image, u1->image);
  EXPECT_EQ(u3->image, u1->image);
}

// A pairing is the component definition together with the pattern, so a difference in either one
// asks for a new image. A takes X, B finds X in use and gets X_1, C finds both in use and gets
// X_2. D shares C's image, and its own name Y plays no part.
TEST(PlacedPattern, EachNewPairingGetsItsOwnUniquelyNamedImage) {
  MultiLayerReading reading;
  CompInst* a = reading.instance("A", reading.cap, "X");
  CompInst* b = reading.instance("B", reading.cap, "X");  // other pattern
  CompInst* c = reading.instance("C", reading.res, "X");  // other component definition
  CompInst* d = reading.instance("D", reading.res, "Y");  // same pairing as C
  ASSERT_EQ(reading.read("(multiLayer " + placed("A", "P0805") + placed("B", "P1206") +
                         placed("C", "P0805") + placed("D", "P0805") + ")"),
            0);
  EXPECT_EQ(reading.image_names(), (Names{"X_2", "X_1", "X"}));
  EXPECT_EQ(a->image->name, "X");
  EXPECT_EQ(b->image->name, "X_1");
  EXPECT_EQ(b->image->pattern, reading.p1206);
  EXPECT_EQ(c->image->name, "X_2");
  EXPECT_EQ(c->image->comp_def, reading.res);
  EXPECT_EQ(d->image, c->image);
}

// The second pattern leaves out rotation, isFlipped and isFixed. They must return to 0 rather than
// keep 45, 1 and 1 from the first placement.
TEST(PlacedPattern, ASecondPlacementOfTheSameInstanceOverwritesTheFirst) {
  MultiLayerReading reading;
  CompInst* c1 = reading.instance("C1", reading.cap, "CAP");
  ASSERT_EQ(reading.read("(multiLayer"
                         " (pattern (refDesRef \"C1\") (patternRef \"P0805\") (pt 1 1)"
                         "  (isFlipped True) (isFixed True) (rotation 45))"
                         " (pattern (refDesRef \"C1\") (patternRef \"P1206\") (pt 2 3)))"),
            0);
  EXPECT_EQ(c1->location.x, 2.0f);
  EXPECT_EQ(c1->location.y, 3.0f);
  EXPECT_EQ(c1->flipped, 0);
  EXPECT_EQ(c1->fixed, 0);
  EXPECT_EQ(c1->rotation, 0.0f);
  EXPECT_EQ(c1->image->pattern, reading.p1206);
  // The image of the first placement stays in the list although C1 no longer points to it. It
  // still holds the name CAP, so the second one becomes CAP_1.
  EXPECT_EQ(reading.image_names(), (Names{"CAP_1", "CAP"}));
}

TEST(PlacedPattern, FailuresStopTheRead) {
  // Each text has a single defect, so a case that suddenly passes points to the one check that was
  // lost.
  const char* cases[] = {
      "(pattern (refDesRef \"C1\") (pt 0 0))",                            // no patternRef
      "(pattern (refDesRef \"C1\") (patternRef \"P0805\"))",              // no pt
      "(pattern (patternRef \"P0805\") (pt 0 0))",                        // no refDesRef
      "(pattern (refDesRef \"C9\") (patternRef \"P0805\") (pt 0 0))",     // no such instance
      "(pattern (refDesRef \"C1\") (patternRef \"SOT23\") (pt 0 0))",     // no such pattern
      "(pattern (refDesRef \"NODEF\") (patternRef \"P0805\") (pt 0 0))",  // no compRef
      "(pattern (refDesRef \"NONAME\") (patternRef \"P0805\") (pt 0 0))", // nothing to name
      "(pattern (refDesRef \"C1\") (patternRef \"P0805\") (pt 0 0) (rotation x))",
      "(pattern (refDesRef \"C1\") (patternRef \"P0805\") (pt 0 0) (rotation 1 2))",
      "(pattern (refDesRef \"C1\" extra) (patternRef \"P0805\") (pt 0 0))",
      "(pattern (refDesRef \"C1\") (patternRef \"P0805\") (pt 0))",
      "(pattern (refDesRef \"C1\") (patternRef \"P0805\") (pt 0 0) stray)",
      "(pattern (refDesRef \"C1\") (patternRef \"P0805\") (pt 0 0)",      // input ends
  };
  for (const char* pattern : cases) {
    MultiLayerReading reading;
    // These three make sure that a case fails for its own reason: C1 is complete, NODEF lacks only
    // the component definition and NONAME only the original name. NONAME fails because no image
    // exists yet for RES with P0805, so one would have to be named.
    reading.instance("C1", reading.cap, "CAP");
    reading.instance("NODEF", nullptr, "CAP");
    reading.instance("NONAME", reading.res, std::nullopt);
    // The parenthesis added here normally closes the multiLayer list. In the last case the pattern
    // itself uses it up, and the input ends with the list still open.
    EXPECT_EQ(reading.read(std::string("(multiLayer ") + pattern + ")"), 1) << pattern;
  }
}

TEST(MultiLayer, UnknownEntriesAreSkippedAndTheListMustClose) {
  MultiLayerReading reading;
  CompInst* c1 = reading.instance("C1", reading.cap, "CAP");
  // The skipped entry contains a (pt 1 1) and a nested list, so skipping has to count parentheses.
  // The pattern after it must still be read.
  EXPECT_EQ(reading.read("(multiLayer (gluePoint (pt 1 1) (x)) " + placed("C1", "P0805") + ")"),
            0);
  EXPECT_EQ(c1->placed, 1);
  MultiLayerReading unclosed;
  // After the skipped entry comes a bare word, where only another entry or the closing parenthesis
  // may stand.
  EXPECT_EQ(unclosed.read("(multiLayer (gluePoint 1) word)"), 1);
}

// --- attributes (read through the board object readers) --------------------

TEST(PlacedPatternAttrs, KeptNewestFirstWithNestedValuesAsNone) {
  MultiLayerReading reading;
  CompInst* c1 = reading.instance("C1", reading.cap, "CAP");
  // The (pt 0 100) after the value of RefDes is passed over. Shape has a list in place of a value,
  // and it is kept with no value rather than dropped or refused.
  ASSERT_EQ(reading.read("(multiLayer " +
                         placed("C1", "P0805",
                                " (attr \"RefDes\" \"C1\" (pt 0 100))"
                                " (attr \"Shape\" (list 1 2))"
                                " (attr \"ComponentHeight\" \"40\")") +
                         ")"),
            0);
  EXPECT_EQ(attrs_of(*c1), (Attrs{{"ComponentHeight", "40"}, {"Shape", std::nullopt},
                                  {"RefDes", "C1"}}));
}

TEST(PlacedPatternAttrs, PackageOutlineLayerComesFromTheFirstAttrAfterAPatternRef) {
  MultiLayerReading reading;
  // Set before the read, to show that the "Other" of the last pattern does not replace a layer the
  // definition already has.
  reading.p1206->outline_layer = "Silk";  // from the pattern definition itself
  CompInst* c1 = reading.instance("C1", reading.cap, "CAP");
  reading.instance("C2", reading.cap, "CAP");
  reading.instance("C3", reading.cap, "CAP");
  reading.instance("C4", reading.res, "RES");
  // For P0805, C1 comes too early, as its pattern is not known yet at the attribute, and C2 gives
  // no value. C3 sets "Top Assy", its attribute name matching without regard to case, and C4's
  // "Later" then finds the layer taken.
  ASSERT_EQ(reading.read(
                "(multiLayer"
                // Before its patternRef: joins the attrs but names no layer.
                " (pattern (refDesRef \"C1\") (attr \"PackageOutlineLayer\" \"Early\")"
                "  (patternRef \"P0805\") (pt 0 0))"
                // No value: names no layer either.
                " (pattern (refDesRef \"C2\") (patternRef \"P0805\") (pt 0 0)"
                "  (attr \"PackageOutlineLayer\" (x)))"
                " (pattern (refDesRef \"C3\") (patternRef \"P0805\") (pt 0 0)"
                "  (attr \"packageoutlinelayer\" \"Top Assy\"))"
                " (pattern (refDesRef \"C4\") (patternRef \"P0805\") (pt 0 0)"
                "  (attr \"PackageOutlineLayer\" \"Later\"))"
                " (pattern (refDesRef \"C2\") (patternRef \"P1206\") (pt 0 0)"
                "  (attr \"PackageOutlineLayer\" \"Other\")))"),
            0);
  EXPECT_EQ(reading.p0805->outline_layer, std::optional<std::string>("Top Assy"));
  EXPECT_EQ(reading.p1206->outline_layer, std::optional<std::string>("Silk"));
  ASSERT_NE(c1->attrs, nullptr);
  // An attribute that names no layer is still kept on its instance.
  EXPECT_EQ(c1->attrs->value, std::optional<std::string>("Early"));
}

TEST(PlacedPatternAttrs, GraphicsRefAttrsJoinTheListInFileOrder) {
  MultiLayerReading reading;
  CompInst* c1 = reading.instance("C1", reading.cap, "CAP");
  // Here patternRef stands before refDesRef, the reverse of the other texts, and both orders must
  // work. The attributes inside patternGraphicsRef go to the same list as those around it, while
  // the unknown (other (x)) between them is skipped.
  ASSERT_EQ(reading.read("(multiLayer (pattern (patternRef \"P0805\") (refDesRef \"C1\")"
                         " (pt 1000 1000) (rotation 90) (patternGraphicsNameRef \"Main\")"
                         " (attr \"First\" \"1\")"
                         " (patternGraphicsRef (patternGraphicsNameRef \"Main\")"
                         "  (attr \"RefDes\" \"C1\" (pt 0 100)) (other (x))"
                         "  (attr \"PackageOutlineLayer\" \"Assy\"))"
                         " (attr \"Last\" \"2\")))"),
            0);
  // File order is First, RefDes, PackageOutlineLayer, Last. Each attribute is put at the head, so
  // the walk gives the reverse.
  EXPECT_EQ(attrs_of(*c1), (Attrs{{"Last", "2"}, {"PackageOutlineLayer", "Assy"},
                                  {"RefDes", "C1"}, {"First", "1"}}));
  // An outline layer named inside patternGraphicsRef counts like one given directly in the
  // pattern.
  EXPECT_EQ(reading.p0805->outline_layer, std::optional<std::string>("Assy"));
  MultiLayerReading unclosed;
  unclosed.instance("C1", unclosed.cap, "CAP");
  // The stray word y inside patternGraphicsRef must fail the whole read, though the skipped (x)
  // before it is fine.
  EXPECT_EQ(unclosed.read("(multiLayer " + placed("C1", "P0805", " (patternGraphicsRef (x) y)") +
                          ")"),
            1);
}

// --- free pads, vias and keepouts (read through the board object readers) ---

TEST(MultiLayer, FreePadsViasAndKeepoutsGoToTheBoardLists) {
  MultiLayerReading reading;
  PadStyle* via = new_pad_style(reading.design, "V20", via_style);
  PadStyle* pad = new_pad_style(reading.design, "P60", pad_style);
  // Vias, pads and keepouts are mixed to show that their order in the file does not matter to the
  // list each one joins. The second keepout uses POLY instead of pcbPoly, and both are accepted.
  ASSERT_EQ(reading.read("(multiLayer"
                         " (via (viaStyleRef \"V20\") (pt 10 20))"
                         " (polyKeepOut (pcbPoly (pt 0 0) (pt 100 0) (pt 100 100)))"
                         " (pad (padStyleRef \"P60\") (pt 30 40))"
                         " (polyKeepOut (POLY (pt 5 5) (pt 6 6))))"),
            0);
  // Pads and vias share one list, told apart by kind. The pad was read last, so it stands first.
  const BoardPad* newest = reading.design.board_pads;
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->kind, board_pad);
  EXPECT_EQ(newest->style, pad);
  ASSERT_NE(newest->next, nullptr);
  EXPECT_EQ(newest->next->kind, board_via);
  EXPECT_EQ(newest->next->style, via);
  EXPECT_EQ(newest->next->position->x, 10.0f);
  EXPECT_EQ(newest->next->next, nullptr);

  const Shape* keepout = reading.design.keepout_shapes;
  ASSERT_NE(keepout, nullptr);
  EXPECT_EQ(keepout->kind, shape_polygon);
  EXPECT_EQ(keepout->layer, all_signal_layers);
  // The newer keepout comes first in the list, but its points keep file order: the first is 5, not
  // 6.
  EXPECT_EQ(keepout->first_point->x, 5.0f);
  ASSERT_NE(keepout->next, nullptr);
  EXPECT_EQ(keepout->next->first_point->next->x, 100.0f);
  EXPECT_EQ(keepout->next->next, nullptr);
}

TEST(MultiLayer, BoardObjectFailuresStopTheRead) {
  const char* cases[] = {
      "(pad (pt 1 1))",                             // no style
      "(via (viaStyleRef \"V20\"))",                // no place
      "(via (viaStyleRef \"P60\") (pt 1 1))",       // a pad style is no via style
      "(polyKeepOut (line (pt 0 0) (pt 1 1)))",     // not a polygon
      "(polyKeepOut pcbPoly (pt 0 0))",             // no "(" before the polygon
      "(polyKeepOut (pcbPoly (pt 0 0)) extra)",     // not closed
  };
  for (const char* entry : cases) {
    MultiLayerReading reading;
    // Both styles exist in every case, so a failure comes from the entry itself. P60 is there for
    // the via that refers to it: the name is found, but with the wrong kind.
    new_pad_style(reading.design, "V20", via_style);
    new_pad_style(reading.design, "P60", pad_style);
    EXPECT_EQ(reading.read(std::string("(multiLayer ") + entry + ")"), 1) << entry;
  }
}

}  // namespace
