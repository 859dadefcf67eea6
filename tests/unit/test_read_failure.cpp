// Why a design does not read: one damaged design per kind of failure, each
// giving its whole reason line; the place of a token on lines joined by a
// backslash; the showing of long and unprintable tokens; and damaged copies
// of whole designs, every one of which must say why it failed.
#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "design/design.h"
#include "base/report.h"
#include "reader/frame.h"
#include "scan/read_failure.h"
#include "scan/token_reader.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string header = "ORVEX_ASCII\n(asciiHeader (fileUnits mil))\n";  // lines 1-2
const std::string library =                                                   // lines 3-7
    "(library L\n"
    " (padStyleDef P (padShape (layerNumRef 1) (shapeWidth 10) (shapeHeight 10)))\n"
    " (patternDef PAT (multiLayer (pad (padNum 1) (padStyleRef P) (pt 0 0))))\n"
    " (compDef C (attachedPattern (padPinMap (padNum 1) (compPinRef 1))))\n"
    ")\n";
const std::string netlist =  // lines 8-11
    "(netlist N\n"
    " (compInst U1 (compRef C) (originalName C))\n"
    " (net A (node U1 1))\n"
    ")\n";

struct ReasonCase {
  std::string input;
  std::string reason;  // "LINE:COLUMN: REASON"
  int32_t message_line = 0;  // the line message 16 names, when checked
};

// Reads the input from a file and gives the reason line the failure prints.
std::string reason_line_of(const std::string& name, TokenReader& tokens) {
  DesignState design;
  CapturedReport reading;
  design.report = &reading.report;
  EXPECT_EQ(read_design_file(name, tokens, design, reading.report), 1) << name;
  CapturedReport reason;
  report_read_failure(reason.report, tokens, name);
  return reason.console_text();
}

TEST(ReasonLine, OneDamagedDesignPerKind) {
  const ReasonCase cases[] = {
      {"# only a comment\n",
       "1:17: the file is empty: expected the header keyword ORVEX_ASCII"},
      {"PCAD_ASCII\n(asciiHeader)\n",
       "1:1: the file does not begin with the header keyword ORVEX_ASCII (found \"PCAD_ASCII\")"},
      {"ORVEX_ASCII words only\n",
       "1:23: the file ends before its first section: expected \"(\" after the header keyword"},
      {"ORVEX_ASCII\n(", "2:2: the file ends after the \"(\" on line 2, before a section keyword"},
      {header + "(library L\n (padStyleDef P\n",
       "4:16: the file ends inside the library section, opened on line 3"},
      {"ORVEX_ASCII\n(asciiHeader\n  (fileUnits mil extra))\n",
       "3:18: expected \")\" to close the fileUnits item, found \"extra\""},
      {"ORVEX_ASCII\n(asciiHeader (fileUnits mil) stray)\n",
       "2:30: expected \"(\" to begin an item or \")\" to close the asciiHeader section, found "
       "\"stray\""},
      {"ORVEX_ASCII\n(asciiHeader (fileUnits cm))\n",
       "2:25: fileUnits \"cm\" is not one of mil, mm, in"},
      {header + "(pcbDesign D\n (layerDef Top (layerNum one)))\n",
       "4:26: expected a number after \"layerNum\", found \"one\""},
      {header + "(pcbDesign D\n (layerDef Top (layerNum 1.5)))\n",
       "4:26: expected a whole number after \"layerNum\", found \"1.5\""},
      {header + "(pcbDesign D\n (layerDef Top (layerNum 99999999999)))\n",
       "4:26: the number \"99999999999\" is out of range for layerNum"},
      {header + "(pcbDesign D\n (multiLayer (polyKeepOut x)))\n",
       "4:27: expected \"(\" after \"polyKeepOut\", found \"x\""},
      {header + "(pcbDesign D\n (multiLayer (polyKeepOut (line)))\n",
       "4:28: expected poly or pcbPoly in the polyKeepOut item, found \"line\""},
      // The name fails at its lookup, before the missing ")" would be read.
      {header + library + netlist +
           "(pcbDesign D\n (layerDef Top (layerNum 1))\n (layerContents (layerNumRef 1)\n"
           "  (line (pt 0 0) (pt 1 1) (netNameRef B)\n\n\n)))\n",
       "15:39: net \"B\" is not defined in the netlist section", 15},
      {header + "(pcbDesign D\n (layerDef Top (layerNum 1) (netNameRef GND)))\n" + netlist,
       "4:41: the pcbDesign section refers to nets, but no netlist section came before it"},
      {header + "(netlist N\n (compInst U1 (compRef C)))\n" + library,
       "4:24: the netlist section refers to component definitions, but no library section "
       "came before it"},
      {header + library + "(netlist N\n (compInst U1 (compRef D)))\n",
       "9:24: component definition \"D\" is not defined in the library section"},
      {header + "(library L\n (patternDef PAT (multiLayer (pad (padStyleRef Q)))))\n",
       "4:48: pad style \"Q\" is not defined in the library section"},
      {header + library + "(netlist N\n (net A (attr VIASTYLE V)))\n",
       "9:24: via style \"V\" is not defined in the library section"},
      {header + library + netlist +
           "(pcbDesign D\n (multiLayer (pattern (refDesRef U1) (patternRef NOPE) (pt 0 0))))\n",
       "13:50: pattern \"NOPE\" is not defined in the library section"},
      {header + library + netlist +
           "(pcbDesign D\n (multiLayer (pattern (refDesRef U9) (patternRef PAT) (pt 0 0))))\n",
       "13:34: component instance \"U9\" is not defined in the netlist section"},
      {header + library + netlist +
           "(pcbDesign D\n (multiLayer (pattern (refDesRef U1) (patternRef PAT))))\n",
       "13:54: pattern item without pt"},
      {header + "(library L\n (patternDef PAT (multiLayer (pad (padNum 1) (pt 0 0)))))\n",
       "4:54: pad item without padStyleRef"},
      {header + library + netlist + "(pcbDesign D\n (multiLayer (via (pt 0 0))))\n",
       "13:27: via item without padStyleRef or viaStyleRef"},
      {header +
           "(library L\n (padStyleDef S (padShape (layerNumRef 1) (padShapeType Polygon))))\n",
       "4:65: padShape item of shape type Polygon without shapeOutline"},
      {header + "(library L\n (patternDef PAT (layerContents (layerNumRef 1) (planeObj))))\n",
       "4:50: a planeObj item cannot stand in a pattern definition"},
      {header + library + "(netlist N\n (compInst U1))\n" +
           "(pcbDesign D\n (multiLayer (pattern (refDesRef U1) (patternRef PAT) (pt 0 0))))\n",
       "11:34: component instance \"U1\" has no compRef"},
      {header + library + "(netlist N\n (compInst U1 (compRef C)))\n" +
           "(pcbDesign D\n (multiLayer (pattern (refDesRef U1) (patternRef PAT) (pt 0 0))))\n",
       "11:34: component instance \"U1\" has no originalName to name its image after"},
      // Physical lines count every line end, also those a backslash joins;
      // message 16 counts the joined line once.
      {"ORVEX_ASCII\n(asciiHeader \\\n(fileUnits \\\ncm))\n",
       "4:1: fileUnits \"cm\" is not one of mil, mm, in", 2},
      // A found token is cut to 40 characters, unprintable bytes in hex.
      {"ORVEX_ASCII\n(asciiHeader (fileUnits mil \xE9" + std::string(38, 'a') + "\x01tail))\n",
       "2:29: expected \")\" to close the fileUnits item, found \"\\xE9" + std::string(38, 'a') +
           "\\x01...\""},
  };
  int n = 0;
  for (const ReasonCase& c : cases) {
    const std::string name = write_temp_file("case" + std::to_string(n++) + ".pcb", c.input);
    TokenReader tokens;
    EXPECT_EQ(reason_line_of(name, tokens), "# ERROR: " + name + ":" + c.reason + ".\n");
    if (c.message_line != 0) {
      EXPECT_EQ(tokens.line_number, c.message_line) << c.reason;
    }
  }
}

TEST(ReasonLine, AnInputThatCannotBeOpened) {
  TokenReader tokens;
  EXPECT_EQ(reason_line_of("no/such/board.pcb", tokens),
            "# ERROR: no/such/board.pcb:1:1: the file cannot be opened for reading.\n");
}

// Every failure of a damaged copy of a design says why: cut short at many
// places, or with one byte replaced by a letter or a parenthesis. The designs
// hold every kind of section entry between them, the newer forms included.
TEST(ReasonLine, DamagedCopiesOfWholeDesignsAllSayWhy) {
  const fs::path root(PROJECT_SOURCE_DIR);
  const fs::path designs[] = {root / "examples" / "demo.pcb",
                              root / "tests" / "e2e" / "whole_every_rule" / "rules.pcb",
                              root / "tests" / "e2e" / "newer_same_board_newer_forms" / "newer.pcb"};
  const std::string name = test_temp_path("damaged.pcb");
  for (const fs::path& design_path : designs) {
    const std::string sample = read_file(design_path);
    ASSERT_FALSE(sample.empty()) << design_path;
    int failures = 0;
    auto check = [&](const std::string& input, const std::string& what) {
      ASSERT_TRUE(write_file(name, input));
      TokenReader tokens;
      DesignState design;
      CapturedReport captured;
      design.report = &captured.report;
      if (read_design_file(name, tokens, design, captured.report) == 0) return;
      ++failures;
      const ReasonKind kind = tokens.context.failure.kind;
      EXPECT_TRUE(kind != reason_none && kind != reason_unexplained)
          << design_path.filename() << ": " << what;
    };
    // Odd steps of about a two-hundredth of the design, so that cuts and
    // damage fall at varied places in its lines.
    const size_t cut_step = sample.size() / 200 | 1;
    const size_t damage_step = sample.size() / 150 | 1;
    for (size_t cut = 0; cut < sample.size(); cut += cut_step)
      check(sample.substr(0, cut), "cut at " + std::to_string(cut));
    for (size_t at = 0; at < sample.size(); at += damage_step) {
      for (char replacement : {'x', ')', '('}) {
        std::string damaged = sample;
        damaged[at] = replacement;
        check(damaged, std::string("byte ") + std::to_string(at) + " made " + replacement);
      }
    }
    EXPECT_GT(failures, 0) << design_path;
  }
  fs::remove(name);
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The address space a process has mapped, in bytes.
size_t mapped_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  const int got = std::fscanf(statm, "%lu", &pages);
  std::fclose(statm);
  return got == 1 ? static_cast<size_t>(pages) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// A child process that may map little more than it has read a design far
// bigger than that room: the shortage is the reason, after message 1.
TEST(ReasonLine, OutOfMemoryWhileReading) {
  if (mapped_bytes() == 0) GTEST_SKIP() << "no figure of the mapped memory";
  std::string input = header + "(netlist N\n";
  for (int i = 0; i < 400000; ++i)
    input += " (net NET" + std::to_string(i) + " (node U" + std::to_string(i) + " 1))\n";
  input += ")\n";
  const std::string name = write_temp_file("big.pcb", input);
  input.clear();
  input.shrink_to_fit();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TokenReader tokens;
    DesignState design;
    CapturedReport captured;
    design.report = &captured.report;
    const size_t room = mapped_bytes() + (size_t{16} << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    const int16_t status = read_design_file(name, tokens, design, captured.report);
    const bool failed = status == 1 && captured.report.memory_ran_short &&
                        tokens.context.failure.kind == reason_out_of_memory;
    report_read_failure(captured.report, tokens, name);
    const bool said = captured.console_text().find(": out of memory while reading.\n") !=
                      std::string::npos;
    _exit(failed && said ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fs::remove(name);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
