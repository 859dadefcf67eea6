// Design database: list order, layer order, lookups (the hash indexes must
// give what a walk from the head gives), image naming and per-layer shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/design.h"
#include "test_support.h"

namespace {

// Records keep their addresses and values while the store grows over many
// chunks, and each one made is destroyed exactly once with the store.
TEST(DesignState, RecordStoresKeepAddressesAndDestroyEachRecordOnce) {
  // The counter pointer starts null so that a record destroyed before the test fills it in counts
  // nothing; from then on each destructor adds one to the shared count.
  struct Counted {
    int* destroyed = nullptr;
    std::string name;
    ~Counted() {
      if (destroyed != nullptr) ++*destroyed;
    }
  };
  int destroyed = 0;
  {
    // The store lives in an inner block, declared after the counter it writes to, so its
    // destructor has run before the final check reads 100000.
    RecordChunks<Counted> store;
    std::vector<Counted*> made;
    for (int i = 0; i < 100000; ++i) {
      Counted& record = store.emplace_back();
      // A new record must come with its member initialisers applied, not with bytes left from
      // earlier use of the chunk.
      EXPECT_EQ(record.destroyed, nullptr);
      record.destroyed = &destroyed;
      record.name = "record number " + std::to_string(i);
      made.push_back(&record);
    }
    EXPECT_EQ(store.size(), made.size());
    // Names are compared only once all 100000 records exist. Had any growth moved a record, the
    // pointer taken when it was made would no longer lead to its name.
    for (size_t i = 0; i < made.size(); ++i)
      ASSERT_EQ(made[i]->name, "record number " + std::to_string(i));
  }
  EXPECT_EQ(destroyed, 100000);
}

TEST(DesignState, LayerOrderRule) {
  using V = std::vector<std::string>;
  {
    DesignState design;
    // Top heads the list and Bottom goes behind it; "signal" and "Mid1" are then placed ahead of
    // that trailing Bottom in the order they came.
    for (const char* name : {"Top", "Bottom", "signal", "Mid1"}) add_layer(design, name);
    EXPECT_EQ(layer_names(design), (V{"Top", "signal", "Mid1", "Bottom"}));
  }
  {
    DesignState design;
    // A Bottom that is still the head is not held at the end: Mid1 goes behind it, and TOP then
    // takes the head. Both names are recognised in any letter case.
    for (const char* name : {"bottom", "Mid1", "TOP"}) add_layer(design, name);
    EXPECT_EQ(layer_names(design), (V{"TOP", "bottom", "Mid1"}));
  }
}

TEST(DesignState, LayerLookupsGiveTheFirstInListOrder) {
  DesignState design;
  Layer* bottom = add_layer(design, "Bottom");
  // The number is set after add_layer has returned, so a lookup by number has to work from the
  // field as it stands when asked, not from its value at insertion.
  bottom->layer_number = 2;
  Layer* top = add_layer(design, "Top");
  top->layer_number = 2;
  // Bottom was added first, but Top stands ahead of it in the list. With both numbered 2, list
  // order decides and not the order of adding.
  EXPECT_EQ(find_layer_by_number(design, 2), top);
  // This miss is asked for on purpose: once the inner layer gets number 3, the same question must
  // find it, so a miss may not be remembered.
  EXPECT_EQ(find_layer_by_number(design, 3), nullptr);
  EXPECT_EQ(find_layer_by_name(design, "BOTTOM"), bottom);
  Layer* inner = add_layer(design, "Inner 1");
  inner->layer_number = 3;
  EXPECT_EQ(find_layer_by_number(design, 3), inner);
  // The literal is split because a hex escape takes every hex digit that follows; unsplit, the 1
  // would become part of the escape. The name now holds 0x1f where the blank was, and a lookup
  // written with a blank must still match.
  inner->name = "Inner\x1f" "1";  // as quoting for the output leaves it
  EXPECT_EQ(find_layer_by_name(design, "inner 1"), inner);
}

TEST(DesignState, NameLookupsFollowCaseRulesAndNewestWins) {
  DesignState design;
  Net* upper = new_net(design, "GND");
  Net* lower = new_net(design, "gnd");
  // The two names differ only in case and so share one key. The later net wins, and it is also the
  // one a walk from the head meets first, since new nets go to the front.
  EXPECT_EQ(find_net(design, "Gnd"), lower);
  EXPECT_EQ(design.nets, lower);
  EXPECT_EQ(lower->next, upper);
  EXPECT_EQ(find_net(design, "VCC"), nullptr);
  upper->name = "renamed";  // lookups see the names as read
  EXPECT_EQ(find_net(design, "gnd"), lower);

  CompInst* u1 = new_comp_inst(design, "U1");
  EXPECT_EQ(find_comp_inst(design, "u1"), u1);
  PatternDef* dip = new_pattern_def(design, "DIP14");
  EXPECT_EQ(find_pattern_def(design, "dip14"), dip);
  CompDef* first = new_comp_def(design, "RES");
  CompDef* second = new_comp_def(design, "res");
  EXPECT_EQ(find_comp_def(design, "Res"), second);
  EXPECT_NE(first, second);
}

// Many keys over many growths of the table: every lookup gives the newest
// record of its key, a lookup remembered from before an insertion is never
// given after it, and keys that differ only in letter case meet.
TEST(DesignState, NameIndexesGiveTheNewestRecordOfEveryKey) {
  DesignState design;
  std::vector<Net*> first;
  // Net number i is kept at first[i], which lets the later lookups be checked by record address
  // and not just by name.
  for (int i = 0; i < 5000; ++i) first.push_back(new_net(design, "N" + std::to_string(i)));
  EXPECT_EQ(find_net(design, "N4999"), first[4999]);
  // Asking for the missing name just before adding "n5000" shows that the insertion overrides the
  // earlier miss; N17 gets the same treatment below, with a remembered hit in place of a miss.
  EXPECT_EQ(find_net(design, "N5000"), nullptr);
  Net* added = new_net(design, "n5000");
  EXPECT_EQ(find_net(design, "N5000"), added);
  EXPECT_EQ(find_net(design, "N17"), first[17]);
  Net* newer = new_net(design, "n17");
  EXPECT_EQ(find_net(design, "N17"), newer);
  for (int i = 0; i < 5000; i += 7) {
    if (i == 17) continue;
    // The names were stored with a capital N and are asked for with a small one, so each probe
    // also tests that the hash ignores case.
    ASSERT_EQ(find_net(design, "n" + std::to_string(i)), first[i]) << i;
  }
  // Keys on both sides of the length an index slot holds itself.
  Net* eight = new_net(design, "ABCDEFGH");
  Net* nine = new_net(design, "ABCDEFGHI");
  EXPECT_EQ(find_net(design, "abcdefgh"), eight);
  EXPECT_EQ(find_net(design, "abcdefghi"), nine);
  // Seven letters that begin a stored eight-letter name must miss: length counts, not just the
  // leading characters.
  EXPECT_EQ(find_net(design, "abcdefg"), nullptr);
  const std::string long_name(200, 'L');
  Net* long_net = new_net(design, long_name);
  EXPECT_EQ(find_net(design, long_name), long_net);
  // Long keys must be compared without regard to case as well, not only hashed that way.
  EXPECT_EQ(find_net(design, std::string(200, 'l')), long_net);
}

TEST(DesignState, PadStylesAnswerByExactNameAndKind) {
  DesignState design;
  PadStyle* pad = new_pad_style(design, "P1", pad_style);
  // Two styles may share a name when their kinds differ. The extra flags must not keep a lookup by
  // via_style alone from matching.
  PadStyle* via = new_pad_style(design, "P1", via_style | padstack_wanted | in_via_list);
  EXPECT_EQ(find_pad_style(design, "P1", pad_style), pad);
  EXPECT_EQ(find_pad_style(design, "P1", via_style), via);
  // One shared kind bit is enough. Both styles qualify here, and the newer one, the via, is given.
  EXPECT_EQ(find_pad_style(design, "P1", via_style | pad_style), via);
  // Unlike nets and components, pad styles are matched with case respected.
  EXPECT_EQ(find_pad_style(design, "p1", pad_style), nullptr);
  // The via shares the name P1 with a pad style and gets a prefixed padstack name, so the two stay
  // apart in the output; the pad keeps the plain one. The lone V2 below has no namesake and keeps
  // its name too.
  EXPECT_EQ(via_padstack_name(design, *via), "QVRVIA_P1");
  EXPECT_EQ(via_padstack_name(design, *pad), "P1");
  PadStyle* lone = new_pad_style(design, "V2", via_style);
  EXPECT_EQ(via_padstack_name(design, *lone), "V2");
}

TEST(DesignState, ImageNamesStayUnique) {
  DesignState design;
  CompDef* comp = new_comp_def(design, "C");
  PatternDef* a = new_pattern_def(design, "A");
  PatternDef* b = new_pattern_def(design, "B");
  PatternDef* c = new_pattern_def(design, "C");
  Image* u = new_image(design, "U", comp, a);
  Image* u1 = new_image(design, "U", comp, b);
  EXPECT_EQ(u1->name, "U_1");
  Image* clash = new_image(design, "U_2", comp, c);
  // The count of uses has reached 2 here, but "U_2" was taken by an image that asked for it
  // outright, so counting goes on to 3. The count is kept on the first image, U, which is why its
  // name_uses ends at 3.
  Image* next = new_image(design, "U", comp, c);
  EXPECT_EQ(clash->name, "U_2");
  EXPECT_EQ(next->name, "U_3");
  EXPECT_EQ(u->name_uses, 3);
  EXPECT_EQ(find_image(design, comp, b), u1);
  // Two images, "U_2" and "U_3", belong to this component and pattern pair; the newer one is
  // given.
  EXPECT_EQ(find_image(design, comp, c), next);
  EXPECT_EQ(find_image_by_name(design, "U_1"), u1);
}

TEST(DesignState, ShapeForLayerFallsBackToTheFirstReadAllLayerShape) {
  DesignState design;
  Layer* top = add_layer(design, "Top");
  top->layer_number = 1;
  top->layer_type = type_signal;
  Layer* plane = add_layer(design, "GND");
  plane->layer_number = 4;
  plane->layer_type = type_plane;
  PadStyle* style = new_pad_style(design, "S", pad_style);
  Shape* first_all = new_shape(design);
  first_all->layer = all_signal_layers;
  first_all->kind = shape_circle;
  first_all->width = 40;
  Shape* second_all = new_shape(design);
  second_all->layer = all_signal_layers;
  second_all->kind = shape_rect;
  Shape* on_two = new_shape(design);
  on_two->layer = 2;
  push_shape(style->shapes, first_all);
  push_shape(style->shapes, second_all);
  push_shape(style->shapes, on_two);
  // A shape made for the very layer comes back itself, not as a copy, even though no layer
  // numbered 2 was added to the design.
  EXPECT_EQ(shape_for_layer(design, *style, 2), on_two);
  // Layer 1 has no shape of its own, so the first pushed all-layer shape, the circle, is used. The
  // result is a separate record carrying layer 1, which leaves the shared shape valid for other
  // signal layers.
  Shape* copy = shape_for_layer(design, *style, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, first_all);
  EXPECT_EQ(copy->kind, shape_circle);
  EXPECT_EQ(copy->layer, 1);
  // Layer 4 is a plane, so shapes for all signal layers do not reach it; layer 9 is not in the
  // design at all. Callers must expect null in both cases.
  EXPECT_EQ(shape_for_layer(design, *style, 4), nullptr);
  EXPECT_EQ(shape_for_layer(design, *style, 9), nullptr);
}

TEST(DesignState, PinMapsAndPadsGiveTheNewestEntry) {
  DesignState design;
  CompDef* comp = new_comp_def(design, "C");
  PinMapEntry* old_entry = new_pin_map_entry(design, *comp);
  old_entry->pad_number = 3;
  old_entry->pin_name = "A";
  PinMapEntry* new_entry = new_pin_map_entry(design, *comp);
  new_entry->pad_number = 3;
  new_entry->pin_name = "B";
  PinMapEntry* unnamed = new_pin_map_entry(design, *comp);
  unnamed->pad_number = 4;
  ASSERT_NE(pin_name_for_pad(*comp, 3), nullptr);
  EXPECT_EQ(*pin_name_for_pad(*comp, 3), "B");
  // A pad whose entry has no pin name answers null, just like pad 5, which has no entry.
  EXPECT_EQ(pin_name_for_pad(*comp, 4), nullptr);
  EXPECT_EQ(pin_name_for_pad(*comp, 5), nullptr);

  PatternDef* pattern = new_pattern_def(design, "P");
  PatternPad* one = new_pattern_pad(design, *pattern);
  one->pad_number = 1;
  PatternPad* again = new_pattern_pad(design, *pattern);
  again->pad_number = 1;
  EXPECT_EQ(find_pattern_pad(*pattern, 1), again);
  EXPECT_EQ(find_pattern_pad(*pattern, 2), nullptr);
}

TEST(DesignState, PointsKeepFileOrder) {
  DesignState design;
  Shape* shape = new_shape(design);
  Point* a = new_point(design, 1, 2);
  append_point(shape, a);
  // The first point has to set both ends of the list; the second is linked behind it and moves
  // only last_point.
  EXPECT_EQ(shape->first_point, a);
  EXPECT_EQ(shape->last_point, a);
  Point* b = new_point(design, 3, 4);
  append_point(shape, b);
  EXPECT_EQ(shape->first_point->next, b);
  EXPECT_EQ(shape->last_point, b);
}

TEST(DesignState, NetlistItemsRefuseMissingArguments) {
  DesignState design;
  Net* net = new_net(design, "N");
  std::string comp = "U1", pin = "1";
  // A missing net or component name gives null and no node, so callers have to test the result.
  EXPECT_EQ(add_net_node(design, nullptr, &comp, &pin), nullptr);
  EXPECT_EQ(add_net_node(design, net, nullptr, &pin), nullptr);
  NetNode* node = add_net_node(design, net, &comp, &pin);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(net->nodes, node);
  EXPECT_EQ(net->rules.tjunctions, 1);
  // A width or clearance of -1 means that no rule was given, while tjunctions starts at 1.
  EXPECT_EQ(net->rules.width, -1.0f);
  EXPECT_EQ(rare_rules(net->rules).clearance[22], -1.0f);
  ClassPairRule* rule = new_class_pair_rule(design);
  EXPECT_EQ(add_pair_class(design, rule, nullptr), nullptr);
  EXPECT_EQ(rule->paral_noise_weight, -1);
}

TEST(DesignState, NodeTextsStayInPlaceAcrossBlocks) {
  // Empty names first, a text larger than any block, and enough small ones
  // to fill several blocks: every text must still read as copied.
  TextBlocks texts;
  std::vector<std::pair<const char*, std::string>> copies;
  copies.emplace_back(texts.append("", ""), "");
  const std::string large(3u << 20, 'x');
  copies.emplace_back(texts.append(large, "-y"), large + "-y");
  for (int i = 0; i < 200000; ++i) {
    const std::string comp = "U" + std::to_string(i);
    const std::string pin = std::to_string(i % 97);
    copies.emplace_back(texts.append(comp, pin), comp + pin);
  }
  // Each text is compared over its expected length, so the check does not depend on a terminator
  // after it. It runs after all the appends, when a block that had moved would show up as wrong
  // text.
  for (const auto& [text, expected] : copies)
    ASSERT_EQ(std::string_view(text, expected.size()), expected);

  DesignState design;
  Net* net = new_net(design, "N1");
  const std::string comp = "R 2", pin = "a";
  ASSERT_NE(add_net_node(design, net, &comp, &pin), nullptr);
  // The blank inside the component name must not shift the place where the pin part begins.
  EXPECT_EQ(net->nodes->comp_ref(), "R 2");
  EXPECT_EQ(net->nodes->pin_ref(), "a");
}

}  // namespace
