// Whole runs over damaged inputs: every run ends with status 0 or 1, a failed
// run names its error, and the input file is never changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs the whole translator on text written into a scratch directory and judges each run by its
// exit status, its log file and the bytes left in the input. Most damaged bodies follow the shared
// header, so the damage lies after a complete opening section; the two cuts of the demo board and
// the empty text go without it. The second test points the output or the log at the input under
// two spellings of its path.
const std::string header = "ORVEX_ASCII\n(asciiHeader (fileUnits mil))\n";

// The depth counts only the lists inside library: nested(2) ends in (library "L" ((x))).
std::string nested(size_t depth) {
  return header + "(library \"L\" " + std::string(depth, '(') + "x" + std::string(depth, ')') +
         ")\n";
}

TEST(Robustness, DamagedInputsEndWithStatusZeroOrOne) {
  std::string sample = read_file(fs::path(PROJECT_SOURCE_DIR) / "examples" / "demo.pcb");
  // An empty sample would turn both truncated cases into repeats of the empty one.
  ASSERT_FALSE(sample.empty());
  struct Case {
    std::string name;
    std::string text;
  };
  // The nul case passes its length, 14, because a string built from the bare literal would stop at
  // the \0 after "(net".
  std::vector<Case> cases = {
      {"empty", ""},
      {"truncated half", sample.substr(0, sample.size() / 2)},
      {"truncated header", sample.substr(0, 20)},
      {"unbalanced open", header + "(library \"L\" (padStyleDef \"P\" (padShape"},
      {"unbalanced close", header + ")))))(library))"},
      {"megabyte token", header + "(library \"" + std::string(3 << 20, 'x') + "\")\n"},
      {"megabyte line", header + "(netlist \"N\"" + std::string(2 << 20, ' ') + ")\n"},
      {"nul and high bytes", header + std::string("(net\0\xff\xfe \"\x80\x81\" )", 14)},
      {"numbers where names belong", header + "(pcbDesign 1 (layerDef 2 (layerNum x)))"},
      {"names that resolve to nothing",
       header + "(netlist \"N\" (compInst \"U1\" (compRef \"NOPE\")))"},
      {"nested a million deep", nested(1000000)},
      {"huge numbers", header + "(pcbDesign \"P\" (layerDef \"Top\" (layerNum 99999999999999)"
                                "(layerType Signal) (padToPadClearance 1e38 in)))"},
  };
  ScratchDir scratch;
  for (const Case& c : cases) {
    fs::path input = scratch.dir / "in.pcb";
    fs::path log = scratch.dir / "run.log";
    write_file(input, c.text);
    int status = run_translator_on({input.string(), "-o", (scratch.dir / "out.dsn").string(), "-log",
                            log.string()});
    EXPECT_TRUE(status == 0 || status == 1) << c.name;
    if (status == 1) {
      EXPECT_NE(read_file(log).find("# ERROR"), std::string::npos) << c.name;
    }
    EXPECT_EQ(read_file(input), c.text) << c.name << ": the input changed";
  }
}

TEST(Robustness, TheInputIsNeverOverwritten) {
  ScratchDir scratch;
  fs::path input = scratch.dir / "board.pcb";
  std::string text = header + "(library \"L\")\n";
  write_file(input, text);
  // Joining "." keeps it in the path, so this string differs from the input's although both name
  // one file; comparing the two texts would not find the clash.
  std::string same = (scratch.dir / "." / "board.pcb").string();
  EXPECT_EQ(run_translator_on({input.string(), "-o", same}), 1);
  EXPECT_EQ(run_translator_on({input.string(), "-log", same}), 1);
  EXPECT_EQ(run_translator_on({input.string(), "-log", input.string()}), 1);
  EXPECT_EQ(read_file(input), text);
}

}  // namespace
