// The reader frame: header keyword, top-level sections in file order, the
// asciiHeader's file units, and the failures that stop reading.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "design/design.h"
#include "base/report.h"
#include "reader/frame.h"
#include "scan/read_failure.h"
#include "scan/token_reader.h"
#include "test_support.h"

namespace {

// Feeds small inputs, and one many blocks long, through read_design_file and compares the status,
// the exact console text and the state left in the reader and the design. The table test writes
// each FrameCase to a file and reads it with a fresh TokenReader, DesignState and CapturedReport,
// so nothing carries over between cases. The long input is built by long_design from the demo;
// design_reading turns one whole reading into a single string, and the last test compares two such
// strings that differ only in may_read_beside.
struct FrameCase {
  const char* title;
  std::string input;
  int16_t status;
  std::string report;  // after the "Reading input file" line
  std::optional<std::string> units;
  int32_t line = 0;  // line of a failure
};

// Expected after the section lines when reading succeeds without any units, even if there was no
// asciiHeader at all. A reading that fails does not print it.
const std::string warning_no_units = "# WARNING: No fileUnits in asciiHeader; mil assumed.\n";

TEST(ReadDesignFile, SectionsUnitsAndFailures) {
  const FrameCase cases[] = {
      {"lower-case header keyword", "orvex_ascii\n(asciiHeader (fileUnits mil))\n", 0,
       "# Reading asciiHeader section.\n", "mil"},
      {"second header keyword", "KELPOMAX_ASCII \"x\"\n(asciiHeader (fileUnits in))\n", 0,
       "# Reading asciiHeader section.\n", "in"},
      {"sections in any order, each read",
       "ORVEX_ASCII\n(pcbDesign \"P\")\n(netlist \"N\")\n(library \"L\")\n"
       "(asciiHeader (fileUnits mil))\n",
       0,
       "# Reading pcbDesign section.\n# Reading netlist section.\n"
       "# Reading library section.\n# Reading asciiHeader section.\n",
       "mil"},
      {"unknown sections are skipped silently",
       "ORVEX_ASCII\n(programInfo (a (b c)) d)\n(ASCIIHEADER (FILEUNITS MM))\n", 0,
       "# Reading asciiHeader section.\n", "MM"},
      {"tokens before the first parenthesis",
       "ORVEX_ASCII \"name\" 3 words\n(asciiHeader (fileUnits mm))", 0,
       "# Reading asciiHeader section.\n", "mm"},
      {"other asciiHeader entries are skipped",
       "ORVEX_ASCII\n(asciiHeader\n (asciiVersion 3 0)\n (timeStamp (x y))\n (fileUnits Mil)\n)\n",
       0, "# Reading asciiHeader section.\n", "Mil"},
      {"the later asciiHeader wins",
       "ORVEX_ASCII\n(asciiHeader (fileUnits mm))\n(asciiHeader (fileUnits in))\n", 0,
       "# Reading asciiHeader section.\n# Reading asciiHeader section.\n", "in"},
      {"no final parenthesis after the last section",
       "ORVEX_ASCII (asciiHeader (fileUnits mil))", 0, "# Reading asciiHeader section.\n",
       "mil"},
      {"a stray word ends reading", "ORVEX_ASCII\n(asciiHeader (fileUnits mil))\nstray ( (( (x\n",
       0, "# Reading asciiHeader section.\n", "mil"},
      {"no fileUnits: mil assumed", "ORVEX_ASCII\n(asciiHeader (asciiVersion 3 0))\n", 0,
       "# Reading asciiHeader section.\n" + warning_no_units, "mil"},
      {"only an unknown section", "ORVEX_ASCII (x (y)) end", 0, warning_no_units, "mil"},
      {"fileUnits cm", "ORVEX_ASCII \"x\"\n(asciiHeader\n  (fileUnits cm)\n)\n", 1,
       "# Reading asciiHeader section.\n", std::nullopt, 3},
      {"fileUnits with two values", "ORVEX_ASCII\n(asciiHeader\n(fileUnits mil mm))\n", 1,
       "# Reading asciiHeader section.\n", "mil", 3},
      {"fileUnits without a value", "ORVEX_ASCII\n(asciiHeader (fileUnits))\n", 1,
       "# Reading asciiHeader section.\n", std::nullopt, 2},
      {"input ends inside asciiHeader", "ORVEX_ASCII\n(asciiHeader (fileUnits mil)\n", 1,
       "# Reading asciiHeader section.\n", "mil", 3},
      {"input ends inside an unknown section", "ORVEX_ASCII\n(other (a b)\n", 1, "",
       std::nullopt, 3},
      {"input ends after the section parenthesis", "ORVEX_ASCII\n(", 1, "", std::nullopt, 3},
      {"not an ORVEX file", "PCAD_ASCII\n(asciiHeader (fileUnits mil))\n", 1,
       "#\n# ERROR: Input file is not ORVEX ASCII format.\n", std::nullopt, 1},
      {"empty input", "", 1, "", std::nullopt, 1},
      {"only comments", "# a comment\n#another\n", 1, "", std::nullopt, 3},
      {"no parenthesis after the header", "ORVEX_ASCII words only\n", 1, "", std::nullopt, 2},
  };
  int n = 0;
  for (const FrameCase& c : cases) {
    std::string name = write_temp_file("case" + std::to_string(n++) + ".pcb", c.input);
    TokenReader tokens;
    DesignState design;
    CapturedReport captured;
    design.report = &captured.report;
    int16_t status = read_design_file(name, tokens, design, captured.report);
    EXPECT_EQ(status, c.status) << c.title;
    EXPECT_EQ(captured.console_text(), "#\n# Reading input file " + name + ".\n" + c.report)
        << c.title;
    // Units keep the letter case of the input, as in "MM" and "Mil". They can also be set by a
    // reading that fails later: "mil mm" leaves "mil", while the refused "cm" leaves no value.
    EXPECT_EQ(design.file_units, c.units) << c.title;
    if (c.status != 0) {
      // Running into the end of the input counts one line past the last: two lines give 3, with or
      // without a final line end, and an empty file gives 1.
      EXPECT_EQ(tokens.line_number, c.line) << c.title;
      EXPECT_EQ(tokens.current_file_name, name) << c.title;
    }
  }
}

TEST(ReadDesignFile, AnInputThatCannotBeReadAsAFile) {
  ScratchDir directory("dir.pcb");
  // A missing path and a directory must fail alike; on Linux a directory can be opened for reading
  // and refuses only the read itself.
  const std::string names[] = {"no/such/input.pcb", directory.dir.string()};
  for (const std::string& name : names) {
    TokenReader tokens;
    DesignState design;
    CapturedReport captured;
    EXPECT_EQ(read_design_file(name, tokens, design, captured.report), 1) << name;
    EXPECT_EQ(captured.console_text(), "# ERROR: cannot open file " + name +
                                           " for read access.\n#\n# ERROR: cannot open file " +
                                           name + " for input.\n")
        << name;
    EXPECT_EQ(tokens.current_file_name, "") << name;
    EXPECT_EQ(tokens.line_number, 0) << name;
  }
}

}  // namespace

namespace {

// The demo design with a long section of no interest before its library,
// so that reading it takes many blocks of input.
std::string long_design() {
  const std::string demo = read_file(std::string(PROJECT_SOURCE_DIR) + "/examples/demo.pcb");
  // The demo must hold this text; otherwise find gives npos and the last substr throws.
  const size_t library = demo.find("(library");
  std::string filler = "(extraData\n";
  for (int i = 0; filler.size() < input_block_size * 6; ++i) {
    const std::string n = std::to_string(i);
    // Mixes plain words, quoted strings, negative numbers, a quote in the middle of a word and CR
    // LF line ends. The growing numbers shift the line lengths, so block borders fall at varied
    // places within the tokens.
    filler += "  (item " + n + " \"text " + n + "\" (pt 1.5 -2) x\"y" + n + "\")\r\n";
    // At i = 0, 97, 194 and so on, adds a line joined by a backslash and a comment, both of which
    // the line count must carry correctly over block borders.
    if (i % 97 == 0) filler += "  (joined " + n + " \\\n  " + n + ")\n# a comment\n";
  }
  filler += ")\n";
  return demo.substr(0, library) + filler + demo.substr(library);
}

// All a reading of the design shows: its status, what it printed, the
// failure record with its place, and the line number it stopped at.
std::string design_reading(const std::string& name, bool beside) {
  TokenReader tokens;
  tokens.may_read_beside = beside;
  DesignState design;
  CapturedReport captured;
  design.report = &captured.report;
  const int16_t status = read_design_file(name, tokens, design, captured.report);
  std::string shown = "status " + std::to_string(status) + "\n";
  if (status != 0) {
    report_read_failure(captured.report, tokens, name);
    const ReadFailure& failure = tokens.context.failure;
    shown += "failure " + std::to_string(failure.kind) + " at " + std::to_string(failure.offset);
    // The brackets keep the arguments apart, so an empty one still shows, as "[]".
    for (const std::string& arg : failure.args) shown += " [" + arg + "]";
    shown += "\nline " + std::to_string(tokens.line_number) + " last " +
             std::to_string(last_token_offset(tokens)) + "\n";
  }
  return shown + captured.console_text();
}

}  // namespace

TEST(ReadDesignFile, ReadingBesideFailsWhereReadingAloneFails) {
  const std::string whole = long_design();
  const size_t design_at = whole.find("(pcbDesign");
  std::string bad_number = whole;
  // The search starts at the design because the filler has "(pt " items of its own, in a section
  // that is skipped. The x lands directly before the number, so 1.5 would become the word x1.5.
  bad_number.replace(whole.find("(pt ", design_at), 4, "(pt x");
  std::string stray_word = whole;
  stray_word.insert(whole.find("(multiLayer", design_at), "stray ");
  const struct {
    const char* title;
    std::string content;
    int16_t status;
  } cases[] = {
      {"whole design", whole, 0},
      {"ends inside the long section", whole.substr(0, input_block_size * 3 + 11), 1},
      {"ends inside the design", whole.substr(0, design_at + 300), 1},
      {"ends after a section's parenthesis", whole.substr(0, design_at + 1), 1},
      {"a word for a number", bad_number, 1},
      {"a word where an item opens", stray_word, 1},
  };
  for (const auto& c : cases) {
    const std::string name = write_temp_file("long.pcb", c.content);
    const std::string alone = design_reading(name, false);
    // Both readings use the same file name, since the name is part of the printed text being
    // compared.
    EXPECT_EQ(design_reading(name, true), alone) << c.title;
    // rfind from position 0 tests only the start of the string. Without this check, two readings
    // that agree on the wrong status would pass.
    EXPECT_EQ(alone.rfind("status " + std::to_string(c.status) + "\n", 0), 0u) << c.title;
  }
}
