// The driver: command-line parsing, the usage and version words, name edits,
// the message catalogue and the buffered text output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "base/report.h"
#include "platform/platform.h"
#include "driver/run.h"
#include "base/text_out.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The parser prints this once it has settled where reports go, so errors about the log come
// without it and later errors come after it.
const std::string banner = "#\n# ORVEX to Quorvane interface translator v2.1.\n";

// Leading quotes are passed over and the name ends at the next one: ab"cd"ef gives ab, and two
// quotes before lead give lead. A name of nothing but quotes has no such run and stays as it is.
TEST(StripQuotes, KeepsTheFirstRunOutsideDoubleQuotes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"\"my board.pcb\"", "my board.pcb"},
      {"plain.pcb", "plain.pcb"},
      {"\"\"lead", "lead"},
      {"ab\"cd\"ef", "ab"},
      {"", ""},
      {"\"\"\"", "\"\"\""},
      {"\xe9t\xe9.pcb", "\xe9t\xe9.pcb"},
  };
  for (const auto& c : cases) {
    std::string name = c.in;
    strip_quotes(name);
    EXPECT_EQ(name, c.out) << "input: " << c.in;
  }
}

// Both slash and backslash end a directory part, so the dot in dir.old is left alone and the new
// extension is added. A bare trailing dot counts as an empty extension: "board." becomes
// "board.dsn", not "board..dsn".
TEST(ReplaceExtension, CutsOnlyAnExtensionOfTheLastPathPart) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"board.pcb", "board.dsn"},
      {"board", "board.dsn"},
      {"board.", "board.dsn"},
      {"a.b.c", "a.b.dsn"},
      {"dir.old\\board", "dir.old\\board.dsn"},
      {"dir.old/board", "dir.old/board.dsn"},
      {"dir\\x.y", "dir\\x.dsn"},
      {"d.x/e\\f.pcb", "d.x/e\\f.dsn"},
      {".pcb", ".dsn"},
      {"", ".dsn"},
  };
  for (const auto& c : cases) {
    std::string name = c.in;
    // The extension is passed without its dot; the function supplies it.
    replace_extension(name, "dsn");
    EXPECT_EQ(name, c.out) << "input: " << c.in;
  }
}

// One command line with all it should lead to. An unset name means the option was not accepted or
// not given, while an empty string means it was given as an empty name.
struct CommandLineCase {
  const char* title;
  std::vector<std::string> args;
  int status;
  std::string console;
  std::optional<std::string> input, output, log;
};

TEST(ParseCommandLine, AcceptsAndRejectsAsDocumented) {
  using std::nullopt;
  // The log option is dealt with ahead of the others. In the case "-o -log", the trailing -log is
  // therefore reported as lacking its name before -o can take it, and output stays unset. An empty
  // log name is accepted and opens nothing; a log that cannot be created is dropped, its name
  // unset, and the run goes on with status 0. After an error, names accepted before it stay filled
  // in.
  const CommandLineCase cases[] = {
      {"no arguments", {}, 0, banner, nullopt, nullopt, nullopt},
      {"input and output", {"in.txt", "-o", "out.dsn"}, 0, banner, "in.txt", "out.dsn", nullopt},
      {"options in any order", {"in.txt", "-o", "x.dsn", "-log", ""}, 0, banner, "in.txt",
       "x.dsn", ""},
      {"input after an option", {"-o", "out.dsn", "in.txt"}, 1,
       banner + "# ERROR: unrecognized option in.txt.\n", nullopt, "out.dsn", nullopt},
      {"-log taken as the name of -o", {"in.txt", "-o", "-log"}, 1,
       "# ERROR: log file name must follow -log option.\n", "in.txt", nullopt, nullopt},
      {"-o last", {"in.txt", "-o"}, 1, banner + "# ERROR: output file name must follow -o option.\n",
       "in.txt", nullopt, nullopt},
      {"-o twice", {"in.txt", "-o", "a", "-o", "b"}, 1,
       banner + "# ERROR: -o option specified more than once.\n", "in.txt", "a", nullopt},
      {"-log twice", {"in.txt", "-log", "", "-log", ""}, 1,
       "# ERROR: -log option specified more than once.\n", "in.txt", nullopt, ""},
      {"option words are case-sensitive", {"in.txt", "-O", "x"}, 1,
       banner + "# ERROR: unrecognized option -O.\n", "in.txt", nullopt, nullopt},
      {"stray name after a pair", {"in.txt", "-o", "a", "b"}, 1,
       banner + "# ERROR: unrecognized option b.\n", "in.txt", "a", nullopt},
      {"names lose their double quotes", {"\"my board.pcb\"", "-o", "\"o u t.dsn\""}, 0, banner,
       "my board.pcb", "o u t.dsn", nullopt},
      {"a first argument with a dash is no input", {"-x"}, 1,
       banner + "# ERROR: unrecognized option -x.\n", nullopt, nullopt, nullopt},
      {"log name in a missing directory", {"in.txt", "-log", "no/such/dir/run.log"}, 0, banner,
       "in.txt", nullopt, nullopt},
      {"log that is the input", {"in.txt", "-log", "in.txt"}, 1,
       "# ERROR: Log and input files have same names.\n", "in.txt", nullopt, "in.txt"},
  };
  for (const CommandLineCase& c : cases) {
    CapturedReport captured;
    Options options;
    // A value from before the call shows that the parser clears the input name itself: with no
    // arguments it must end up unset.
    options.input_name = "left over";
    int16_t status = parse_command_line(options, captured.report, c.args);
    EXPECT_EQ(status, c.status) << c.title;
    EXPECT_EQ(captured.console_text(), c.console) << c.title;
    EXPECT_EQ(options.input_name, c.input) << c.title;
    EXPECT_EQ(options.output_name, c.output) << c.title;
    EXPECT_EQ(options.log_name, c.log) << c.title;
    EXPECT_FALSE(captured.report.log_open) << c.title;
  }
}

TEST(ParseCommandLine, OpenLogReceivesTheBannerAndLaterLines) {
  ScratchDir scratch("log");
  const fs::path& dir = scratch.dir;
  std::string log = (dir / "run.log").string();
  // Earlier content has to disappear, since opening the log starts the file anew.
  write_file(log, "old content\n");
  CapturedReport captured;
  Options options;
  ASSERT_EQ(parse_command_line(options, captured.report, {"in.txt", "-log", log, "-o", "o.dsn"}),
            0);
  EXPECT_TRUE(captured.report.log_open);
  report_text(captured.report, "# later\n");
  // With a log open, the banner and later lines go to the log alone and the console stays empty.
  EXPECT_EQ(captured.console_text(), "");
  // The file is read while the log is still open, so report lines must reach it without waiting
  // for the close.
  EXPECT_EQ(read_file(log), banner + "# later\n");
  captured.report.log.close();
}

TEST(ParseCommandLine, LogThatIsTheInputFileIsRefusedBeforeItIsCreated) {
  ScratchDir scratch("log_input");
  const fs::path& dir = scratch.dir;
  fs::path input = dir / "in.pcb";
  write_file(input, "ORVEX_ASCII\n");
  CapturedReport captured;
  Options options;
  // The extra "." makes the two names differ as text while they lead to the same file, so
  // comparing the strings would not be enough.
  std::string other_spelling = (dir / "." / "in.pcb").string();
  EXPECT_EQ(parse_command_line(options, captured.report, {input.string(), "-log", other_spelling}),
            1);
  EXPECT_EQ(captured.console_text(), "# ERROR: Log and input files have same names.\n");
  // Opening the log for writing would have emptied the input, so the comparison has to come before
  // the open.
  EXPECT_EQ(read_file(input), "ORVEX_ASCII\n");
}

TEST(RequestedInformation, OnlyWordsInAnOptionPlaceCount) {
  const std::string usage = usage_text();
  const std::string version = "boardxlate 2.1\n";
  // The words -o, -log, -svg and -profile each use up the argument behind them. In "-o -log -h"
  // the name is "-log", which leaves -h in an option place, whereas in "-o -h" the -h itself is
  // the name. The spelling must match exactly, in case and in length.
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> text;
  } cases[] = {
      {{"-h"}, usage},
      {{"--help"}, usage},
      {{"--version"}, version},
      {{"in.pcb", "-o", "out.dsn", "-log", "run.log", "--help"}, usage},
      {{"-o", "out.dsn", "in.pcb", "-h"}, usage},     // a misplaced input is not checked
      {{"in.pcb", "-x", "--version"}, version},      // nor an unknown option
      {{"in.pcb", "-o"}, std::nullopt},
      {{"--version", "-h"}, version},                // the first word counts
      {{"in.pcb", "-o", "-h"}, std::nullopt},         // names of options are names
      {{"in.pcb", "-log", "--help"}, std::nullopt},
      {{"in.pcb", "-svg", "--version"}, std::nullopt},
      {{"in.pcb", "-profile", "-h"}, std::nullopt},
      {{"in.pcb", "-o", "-log", "-h"}, usage},       // "-log" is the name of -o here
      {{"--HELP"}, std::nullopt},
      {{"-help"}, std::nullopt},
      {{"--help=1"}, std::nullopt},
      {{"help"}, std::nullopt},                     // the input name
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string line;
    // Brackets around each argument show in a failure where one ends and the next begins.
    for (const std::string& arg : c.args) line += " [" + arg + "]";
    EXPECT_EQ(requested_information(c.args), c.text) << line;
  }
}

// Every option line of the usage text says what the option does, the
// synopsis shows every option that takes a name, and every line fits a
// console of 80 columns.
TEST(UsageText, EveryOptionIsDescribedAndInTheSynopsis) {
  const std::string usage = usage_text();
  // Only the first synopsis entry is kept, up to the line that starts the next one. If there is no
  // such line, find gives npos and substr keeps the whole text.
  const std::string synopsis = usage.substr(0, usage.find("\n       boardxlate"));
  // The groups are the option word, a second spelling, the name in capitals with the blank before
  // it, and the description. A line starting "  -o FILE" gives "-o" and " FILE", which join to the
  // "[-o FILE]" looked for in the synopsis.
  const std::regex option_line("  (-[^ ,]+)(, -[^ ]+)?( [A-Z]+)? +(.*)");
  size_t options = 0;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    // One column less than 80 leaves room for the cursor, so a full line does not wrap.
    EXPECT_LE(line.size(), 79u) << line;
    std::smatch match;
    if (!std::regex_match(line, match, option_line)) continue;
    ++options;
    EXPECT_GE(match[4].length(), 10) << line;
    if (match[3].matched) {
      EXPECT_NE(synopsis.find("[" + match[1].str() + match[3].str() + "]"), std::string::npos)
          << line;
    }
  }
  // Without a minimum, a change of layout that made the pattern match nothing would let the loop
  // pass without checking any option.
  EXPECT_GE(options, 6u) << usage;
  EXPECT_NE(usage.find("Exit status"), std::string::npos);
  EXPECT_NE(usage.find("man boardxlate"), std::string::npos);
}

TEST(RunTranslator, UsageAndVersionComeBeforeTheBannerAndOpenNothing) {
  ScratchDir scratch("information");
  const fs::path log = scratch.dir / "run.log";
  const fs::path output = scratch.dir / "out.dsn";
  for (const char* word : {"--help", "--version"}) {
    // The line names an input that does not exist, a log and an output, so anything that opened a
    // file before answering would fail or leave a trace.
    std::vector<std::string> words = {"boardxlate", "missing.pcb", "-log", log.string(),
                                      "-o", output.string(), word};
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not be changed or resized while argv
    // is in use.
    for (std::string& w : words) argv.push_back(w.data());
    // The closing null follows the C convention for argv and is not part of the count passed on.
    argv.push_back(nullptr);
    CapturedReport captured;
    ::Run run;
    run.report.console.attach(captured.file);
    EXPECT_EQ(run_translator(run, static_cast<int>(words.size()), argv.data(), nullptr), 0);
    // The console is turned away from the captured stream before that stream's text is read.
    run.report.console.attach(stdout);
    EXPECT_EQ(captured.console_text(), *requested_information({word})) << word;
    EXPECT_FALSE(fs::exists(log)) << word;
    EXPECT_FALSE(fs::exists(output)) << word;
  }
}

TEST(ReportMessage, CatalogueTextsAndUndefinedNumbers) {
  // Numbers without a text, such as 2, 100, 0 and -7, report themselves as undefined, but 101
  // prints nothing at all. Arguments fill the text in order: the net name first, then the style.
  const struct {
    int32_t number;
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {13, {"in.pcb"}, "# ERROR: cannot open file in.pcb for read access.\n"},
      {17, {"GND", "V9"}, "# ERROR: net GND's VIASTYLE attribute references unknown style: V9.\n"},
      {18, {},
       "# ERROR: No board outline.  Make sure the board layer is enabled and the outline is "
       "contiguous.\n"},
      {19, {}, "# WARNING: Text on signal layer ignored.\n"},
      {2, {}, "# ERROR: Message 2 not defined.\n"},
      {100, {}, "# ERROR: Message 100 not defined.\n"},
      {0, {}, "# ERROR: Message 0 not defined.\n"},
      {-7, {}, "# ERROR: Message -7 not defined.\n"},
      {101, {}, ""},
  };
  for (const auto& c : cases) {
    CapturedReport captured;
    // No case has more than two arguments, so three forms of the call are enough. A case with a
    // third would need a branch of its own, or that argument would be dropped.
    if (c.args.empty()) report_message(captured.report, c.number);
    else if (c.args.size() == 1) report_message(captured.report, c.number, {c.args[0]});
    else report_message(captured.report, c.number, {c.args[0], c.args[1]});
    EXPECT_EQ(captured.console_text(), c.text) << "message " << c.number;
  }
}

TEST(ReportMessage, ShortageAndReadingAbortedFigures) {
  CapturedReport captured;
  report_memory_shortage(captured.report, 48);
  report_message(captured.report, msg_reading_aborted, {"", "0"});
  report_message(captured.report, msg_reading_aborted, {"b.pcb", "12"});
  std::string text = captured.console_text();
  // The count of free bytes varies from run to run, so it is matched as digits only. The empty
  // file name in the second line leaves two blanks in a row.
  std::regex expected(
      "# ERROR: memory shortage - could not allocate 48 bytes\\.\n"
      "# ERROR: reading of file  aborted on line 0\\.  [0-9]+ bytes free\\.\n"
      "# ERROR: reading of file b\\.pcb aborted on line 12\\.  [0-9]+ bytes free\\.\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST(TextOut, PutGMatchesTheCFormat) {
  // The list gathers the turning points of %g, which keeps six significant digits: 999999 prints
  // in full, 999999.5 rounds up to 1e+06, 1e-4 is still written as 0.0001 and 1e-5 becomes 1e-05.
  // Negative zero must keep its sign.
  std::vector<float> values = {0.0f,     -0.0f,      1.0f,      1.5f,     0.1f,     -0.5f,
                               100.0f,   123456.0f,  1234567.0f, 1e6f,     1e-4f,    1e-5f,
                               4.76837e-07f, 3.40282e38f, 1.17549e-38f, 1e-45f, 999999.5f,
                               0.000123456f, 2.5e-5f, 999999.0f, -999999.0f, 1000001.0f,
                               999999.9375f, 16777216.0f, -1e6f};
  // Whole numbers on both sides of a million, where the integer form stops.
  for (int i = -1100000; i <= 1100000; i += 997) values.push_back(static_cast<float>(i));
  for (int i = -1000; i <= 1000; ++i) values.push_back(static_cast<float>(i));
  // Every whole number of the last thousand below a million, the largest that still fit six
  // digits, is tried.
  for (int i = 999000; i < 1000000; ++i) values.push_back(static_cast<float>(i));
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    // Random bits, not random numbers from a range, spread the values over all exponents,
    // including the very small ones. Infinities and NaNs are left out below.
    uint32_t pattern = bits(random);
    float value;
    // Copying the bytes is the defined way to read an integer's bits as a float; a pointer cast
    // would break the aliasing rules.
    std::memcpy(&value, &pattern, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  for (float value : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g", static_cast<double>(value));
    std::string got;
    append_g(got, value);
    ASSERT_EQ(got, expected) << "bits of the value differ in formatting";
  }
}

// Short pieces, numbers and texts longer than the buffer; gives what they
// should come to.
std::string put_mixed_writes(TextOut& out) {
  std::string expected;
  std::string big(200000, 'x');
  for (int i = 0; i < 50; ++i) {
    std::string piece = "line " + std::to_string(i) + "\n";
    out.put(piece);
    expected += piece;
    // The LL suffix makes the product 64 bits wide; the pieces run from 0 down to -49000147.
    out.put_int(-i * 1000003LL);
    expected += std::to_string(-i * 1000003LL);
    out.put_char(' ');
    expected += ' ';
    // Quarters are exact in both float and double, so the float written here and the double given
    // to snprintf print alike, such as 0.75 for i = 3.
    out.put_g(0.25f * static_cast<float>(i));
    char g[32];
    std::snprintf(g, sizeof g, "%g", 0.25 * i);
    expected += g;
    // The large text goes out five times, at i = 0, 10, 20, 30 and 40. Each time short pieces were
    // written just before it, and they must come out ahead of it.
    if (i % 10 == 0) {
      out.put(big);
      expected += big;
    }
  }
  return expected;
}

TEST(TextOut, LongAndShortWritesArriveInOrder) {
  ScratchDir scratch("textout");
  const fs::path& dir = scratch.dir;
  fs::path path = dir / "out.txt";
  std::string expected;
  {
    TextOut out;
    ASSERT_TRUE(out.open_file(path.string()));
    expected = put_mixed_writes(out);
    // A true result from close is the only sign that the buffered rest reached the file too, so it
    // is tested before the file is read.
    EXPECT_TRUE(out.close());
  }
  EXPECT_EQ(read_file(path), expected);
}

// Disk writes begun every few bytes flush the C stream in between: the file
// still holds every byte in order, and a stream opened again begins anew.
TEST(TextOut, DiskWritesBegunOnTheWayKeepEveryByte) {
  ScratchDir scratch("textout_disk");
  const fs::path path = scratch.dir / "out.txt";
  // A step of 1 is passed by any write, 7 falls inside the short pieces, and 70000 is passed
  // within one large text but only after many short ones.
  for (uint64_t step : {uint64_t{1}, uint64_t{7}, uint64_t{70000}}) {
    std::string expected;
    TextOut out;
    ASSERT_TRUE(out.open_file(path.string()));
    out.start_disk_writes_every(step);
    expected = put_mixed_writes(out);
    EXPECT_TRUE(out.close()) << step;
    EXPECT_EQ(read_file(path), expected) << step;
    // The same object and path are used again: text or counts left from the first round would show
    // up around "again".
    ASSERT_TRUE(out.open_file(path.string()));
    out.put("again\n");
    EXPECT_TRUE(out.close());
    EXPECT_EQ(read_file(path), "again\n");
  }
}

TEST(TextOut, CollectsIntoATextInOrder) {
  std::string collected = "kept ";
  TextOut out;
  // Collected output is added behind what the string already holds, so "kept " has to survive.
  out.collect_into(collected);
  const std::string expected = "kept " + put_mixed_writes(out);
  // Pieces may still sit in the buffer, so the string is complete only after the flush.
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(collected, expected);
}

TEST(TextOut, FailedWritesAreReportedAtClose) {
  // Writes to this Linux device fail as if the disk were full; systems without it skip the test.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device";
  TextOut small;
  ASSERT_TRUE(small.open_file("/dev/full"));
  small.put("a few bytes\n");
  // So few bytes stay buffered, and the failure can surface only when close pushes them out. A
  // caller that ignores the result of close would miss it.
  EXPECT_FALSE(small.close());

  TextOut large;
  ASSERT_TRUE(large.open_file("/dev/full"));
  large.put(std::string(300000, 'y'));
  // A text larger than the buffer is written at once, so the failure shows before the close. It
  // then sticks: a later put is accepted, but close still returns false.
  EXPECT_TRUE(large.failed());
  large.put("more\n");
  EXPECT_FALSE(large.close());
}

TEST(TextOut, CannotCreateInAMissingDirectory) {
  TextOut out;
  EXPECT_FALSE(out.open_file("no/such/dir/file.dsn"));
  // A failed open must leave the object closed, as if it had never been called.
  EXPECT_FALSE(out.is_open());
}

}  // namespace
