// The netlist section reader: globalAttrs, component instances, nets and
// their nodes, net classes, class-to-class rules, and how an attr entry is
// consumed in its odd shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "reader/netlist.h"
#include "scan/read_failure.h"
#include "scan/token_reader.h"
#include "test_support.h"

namespace {

std::vector<std::string> names_of(const NameItem* item) {
  std::vector<std::string> names;
  for (; item != nullptr; item = item->next) names.push_back(item->name);
  return names;
}

std::vector<std::string> nodes_of(const Net& net) {
  std::vector<std::string> nodes;
  for (const NetNode* node = net.nodes; node != nullptr; node = node->next)
    nodes.push_back(std::string(node->comp_ref()) + "/" + std::string(node->pin_ref()));
  return nodes;
}

class NetlistReader : public ::testing::Test {
 protected:
  void SetUp() override { design.file_units = "mil"; }

  // Reads "(netlist" from the text, then hands the rest to the section reader.
  int16_t read(const std::string& text) {
    open_reader_on_text(tokens, text);
    EXPECT_EQ(take(), "(");
    EXPECT_EQ(take(), "netlist");
    return read_netlist_section(tokens, design, report);
  }

  // The next token's text, or "<end>" when there is none.
  std::string take() {
    std::string text;
    return next_token(tokens, text) == 0 ? text : "<end>";
  }

  DesignState design;
  Report report;
  TokenReader tokens;
};

TEST_F(NetlistReader, ReadsAWholeSection) {
  new_comp_def(design, "RES");
  ASSERT_EQ(read(R"((netlist "Netlist_1"
  (globalAttrs (attr "WIDTH" "12mil") (attr "Width" "14") (attr "FOO" "9") (other 1 (x)))
  (compInst "R1" (compRef "res") (originalName "RES 10k") (compValue "10k"))
  (unknownEntry (deep (deeper)) 5)
  (net "GND" (node "R1" "1") (node "R2" "3") (attr "WIDTH" "20") (attr "PIN_SMD_GAP" "10mil"))
  (net "Empty")
  (netclass "POWER" (netNameRef "GND") (netNameRef "NoSuchNet") (attr "CLEARANCE" "15")
    (attr "TJUNCTIONS" "FALSE"))
  (classToClassRules (classNameRef "A") (CLASSNAMEREF "B") (attr "CLEARANCE" "12")
    (attr "WIDTH" "99"))
) (after))"),
            0);
  EXPECT_EQ(take(), "(");
  EXPECT_EQ(take(), "after");

  EXPECT_EQ(design.default_width, 14.0f);
  EXPECT_EQ(design.board_edge_clearance, -1.0f);

  const CompInst* inst = find_comp_inst(design, "r1");
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->comp_def, find_comp_def(design, "RES"));
  EXPECT_EQ(inst->original_name, "RES 10k");
  EXPECT_EQ(inst->placed, 0);

  ASSERT_NE(design.nets, nullptr);
  EXPECT_EQ(design.nets->name, "Empty");
  EXPECT_EQ(design.nets->nodes, nullptr);
  const Net* gnd = find_net(design, "GND");
  ASSERT_NE(gnd, nullptr);
  EXPECT_EQ(nodes_of(*gnd), (std::vector<std::string>{"R2/3", "R1/1"}));
  EXPECT_EQ(gnd->rules.width, 20.0f);
  EXPECT_EQ(slot(rare_rules(gnd->rules).clearance, ClearanceType::pin_smd), 10.0f);

  const NetClass* power = design.net_classes;
  ASSERT_NE(power, nullptr);
  EXPECT_EQ(power->name, "POWER");
  EXPECT_EQ(names_of(power->member_nets), (std::vector<std::string>{"NoSuchNet", "GND"}));
  EXPECT_EQ(slot(rare_rules(power->rules).clearance, ClearanceType::general), 15.0f);
  EXPECT_EQ(power->rules.tjunctions, 0);

  const ClassPairRule* pair = design.class_pair_rules;
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->next, nullptr);
  EXPECT_EQ(names_of(pair->class_names), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(slot(pair->clearance, ClearanceType::general), 12.0f);
}

TEST_F(NetlistReader, GlobalValuesStayUnsetWithoutGlobalAttrs) {
  ASSERT_EQ(read("(netlist n (net A))"), 0);
  EXPECT_EQ(design.default_width, -1.0f);
  EXPECT_EQ(design.board_edge_clearance, -1.0f);
}

TEST_F(NetlistReader, GlobalDimensionsConvertToFileUnits) {
  design.file_units = "mm";
  ASSERT_EQ(read("(netlist n (globalAttrs (attr WIDTH 10mil) (attr boardEdgeClearance 2)))"), 0);
  EXPECT_EQ(design.default_width, static_cast<float>(10 * 0.0254));
  EXPECT_EQ(design.board_edge_clearance, 2.0f);
}

TEST_F(NetlistReader, EmptyPairRuleIsStored) {
  ASSERT_EQ(read("(netlist n (classToClassRules))"), 0);
  ASSERT_NE(design.class_pair_rules, nullptr);
  EXPECT_EQ(design.class_pair_rules->class_names, nullptr);
}

TEST_F(NetlistReader, MalformedEntriesFailTheRead) {
  for (const char* text : {
           "(netlist n (net A (node U1 1 2)))",
           "(netlist n (net A (node U1)))",
           "(netlist n (compInst R1 (compRef CAP)))",
           "(netlist n (compInst R1 (compRef RES extra)))",
           "(netlist n (compInst R1 (originalName a b)))",
           "(netlist n (netclass C (netNameRef A B)))",
           "(netlist n (classToClassRules (classNameRef A B)))",
           "(netlist n (net A)",
           "(netlist n (net A (attr WIDTH 5",
           "(netlist n",
           "(netlist n x)",
       }) {
    DesignState fresh;
    fresh.file_units = "mil";
    new_comp_def(fresh, "RES");
    TokenReader reader;
    open_reader_on_text(reader, text);
    std::string token;
    ASSERT_EQ(next_token(reader, token), 0);
    ASSERT_EQ(next_token(reader, token), 0);
    EXPECT_EQ(read_netlist_section(reader, fresh, report), 1) << text;
  }
}

TEST_F(NetlistReader, UnknownViaStyleStopsTheRead) {
  new_pad_style(design, "V40", via_style | padstack_wanted | in_via_list);
  testing::internal::CaptureStdout();
  const int16_t status = read(
      "(netlist n (net A (attr VIASTYLE V40)) (netclass PWR (attr VIASTYLE v40)) (net B))");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "# ERROR: net PWR's VIASTYLE attribute references unknown style: v40.\n");
  EXPECT_EQ(status, 1);
  ASSERT_NE(find_net(design, "A"), nullptr);
  EXPECT_EQ(find_net(design, "A")->rules.use_via, find_pad_style(design, "V40", via_style));
  EXPECT_EQ(find_net(design, "B"), nullptr);
}

TEST_F(NetlistReader, AttrEntrySkipsEverythingAfterItsValue) {
  ASSERT_EQ(read(R"((netlist n
    (net A (attr USE_LAYERS (Top (x)) tail) (attr WIDTH 5 "extra" (more)) (node U1 1))
  ) (after))"),
            0);
  const Net* net = find_net(design, "A");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(rare_rules(net->rules).use_layers, "(");
  EXPECT_EQ(net->rules.width, 5.0f);
  EXPECT_EQ(nodes_of(*net), (std::vector<std::string>{"U1/1"}));
  EXPECT_EQ(take(), "(");
}

TEST_F(NetlistReader, AttrWithoutValueTakesItsCloseAndRunsOnToTheEnclosingClose) {
  // WIDTH takes ")" as its value; the rest of net A, its close included, is
  // then consumed by the attr entry, so net A goes on reading the section's
  // entries (net M is skipped as an unknown entry) and ends at the section's
  // ")"; the section then skips (tail) and ends at the last ")".
  ASSERT_EQ(read("(netlist n (net A (attr WIDTH) (node U1 1)) (net M (node U2 2)) ) (tail) )"),
            0);
  ASSERT_NE(design.nets, nullptr);
  EXPECT_EQ(design.nets->name, "A");
  EXPECT_EQ(design.nets->next, nullptr);
  EXPECT_EQ(design.nets->rules.width, 0.0f);
  EXPECT_EQ(design.nets->nodes, nullptr);
  EXPECT_EQ(take(), "<end>");
}

}  // namespace

// A node's names are kept from the line they were read on, also when a line
// ends inside the node item after either name. Names joined from quoted
// pieces are built in the reader's per-line room, which the next line's
// joined names overwrite.
TEST_F(NetlistReader, NodeNamesSurviveLineEndsInsideTheItem) {
  ASSERT_EQ(read("(netlist n (net A (node U\"_ONE\"\n"
                 "P\"_ONE\") (node U\"_TWO\" P\"_TWO\"\n"
                 ") (node U\"_3\" P\"_3\")))"),
            0);
  ASSERT_NE(design.nets, nullptr);
  EXPECT_EQ(nodes_of(*design.nets),
            (std::vector<std::string>{"U_3/P_3", "U_TWO/P_TWO", "U_ONE/P_ONE"}));
}

// A node entry whole on the line after its "(" is read in one look, one
// whose "(" ends a line token by token: every form gives the same nodes,
// the same status and the same reason (its place aside) either way.
TEST_F(NetlistReader, NodeEntriesReadAlikeInOneLookAndTokenByToken) {
  const char* const entries[] = {
      "node U1 1)",          "NODE \"U1\" \"1\")",    "Node \")\" x)",
      "node U1 1 2)",        "node U1)",              "node U1 ) )",
      "node (x) 1)",         "node U1 1) (attr WIDTH 5) (node U2 2)",
      "node U1 \"1\" ) (node U3\n 3)", "nodes U1 1)",
  };
  const auto outcome = [](const std::string& text) {
    DesignState fresh;
    fresh.file_units = "mil";
    TokenReader reader;
    open_reader_on_text(reader, text);
    std::string token;
    EXPECT_EQ(next_token(reader, token), 0);
    EXPECT_EQ(next_token(reader, token), 0);
    CapturedReport reading;
    const int16_t status = read_netlist_section(reader, fresh, reading.report);
    std::string said = std::to_string(status) + " |";
    if (fresh.nets != nullptr)
      for (const std::string& node : nodes_of(*fresh.nets)) said += " " + node;
    if (status != 0) {
      CapturedReport reason;
      report_read_failure(reason.report, reader, "t.pcb");
      const std::string line = reason.console_text();
      const size_t place_end = line.find(": ", line.find(": ") + 2);
      said += " | " + (place_end == std::string::npos ? line : line.substr(place_end + 2));
    }
    return said;
  };
  for (const char* entry : entries) {
    const std::string one_look = outcome(std::string("(netlist n (net A (") + entry + "))");
    EXPECT_EQ(one_look, outcome(std::string("(netlist n (net A (\n") + entry + "))")) << entry;
  }
}

