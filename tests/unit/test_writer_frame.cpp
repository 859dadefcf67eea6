// The design file frame: name quoting, list wrapping, the parser and
// resolution sections, and a design file that cannot be created.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "design/design.h"
#include "base/report.h"
#include "reader/frame.h"
#include "scan/token_reader.h"
#include "writer/basic_profile.h"
#include "writer/frame.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Appends a layer to the design's linked list, in call order. The list links layers by address, so
// it relies on layer_store keeping its elements in place as it grows. Start with a null tail and
// pass the same variable each time.
Layer& add_layer(DesignState& design, Layer*& tail, const std::string& name, int16_t number,
                 int16_t type) {
  Layer& layer = design.layer_store.emplace_back();
  layer.name = name;
  layer.layer_number = number;
  layer.layer_type = type;
  // A null tail means the list is empty; passing null later would replace the head and drop the
  // earlier layers from the list.
  if (tail == nullptr) design.layers = &layer;
  else tail->next = &layer;
  tail = &layer;
  return layer;
}

// quote_name has two results: the returned text, which may carry quotes, and the changed argument,
// which never gets them in these cases.
TEST(QuoteName, RewritesTheStoredNameAndQuotesParentheses) {
  // A blank becomes \x1f and an apostrophe \x1e, in both the stored and the written name. One
  // parenthesis of either kind is enough for quotes, as "GND)" shows. An empty name stays empty
  // and unquoted, and bytes above 127 pass through.
  const struct {
    std::string name, written, stored;
  } cases[] = {
      {"Top", "Top", "Top"},
      {"Inner 1", "Inner\x1f" "1", "Inner\x1f" "1"},
      {"L(1)", "'L(1)'", "L(1)"},
      {"GND)", "'GND)'", "GND)"},
      {"my board's (1).pcb", "'my\x1f" "board\x1es\x1f(1).pcb'", "my\x1f" "board\x1es\x1f(1).pcb"},
      {"", "", ""},
      {"\xe9t\xe9 A", "\xe9t\xe9\x1f" "A", "\xe9t\xe9\x1f" "A"},
  };
  DesignStream stream;
  for (const auto& c : cases) {
    // Works on a copy, because the call changes the name it is given.
    std::string name = c.name;
    std::string written(quote_name(stream, name));
    EXPECT_EQ(written, c.written) << c.name;
    EXPECT_EQ(name, c.stored) << c.name;
    // A second pass over the changed name gives the same text.
    EXPECT_EQ(std::string(quote_name(stream, name)), c.written) << c.name;
  }
}

TEST(QuoteName, ResultOfALongNameIsWhole) {
  DesignStream stream;
  // The name has no blank or apostrophe, so the call leaves it as it is and the expected text can
  // be built from the same variable. With its quotes the result is 5004 characters long.
  std::string name = "(" + std::string(5000, 'n') + ")";
  EXPECT_EQ(std::string(quote_name(stream, name)), "'" + name + "'");
}

TEST(WriteTokenList, WrapsPastColumn75UnderTheHead) {
  StreamToFile file("token_list");
  // A second argument of 1 starts a list: the text is printed as it stands, and its width, here 9,
  // becomes the indent for wrapped lines.
  write_token_list(file.stream, 1, "   (pins ");
  // Each item costs 9 columns, a blank and 8 letters. Seven bring the line to 9 + 63 = 72; an
  // eighth would reach 81, so it wraps. Twenty items therefore fall into lines of 7, 7 and 6.
  for (int i = 0; i < 20; ++i) write_token_list(file.stream, 0, "ABCDEFGH");
  // The closing parenthesis goes straight to the output and takes no part in the wrapping.
  file.stream.out.put(")\n");
  std::string seven, six;
  for (int i = 0; i < 7; ++i) seven += " ABCDEFGH";
  for (int i = 0; i < 6; ++i) six += " ABCDEFGH";
  const std::string indent(9, ' ');
  EXPECT_EQ(file.text(), "   (pins " + seven + "\n" + indent + seven + "\n" + indent + six + ")\n");
}

TEST(WriteTokenList, AnItemWiderThanTheLineStaysWhole) {
  StreamToFile file("token_list_long");
  // Too wide for 75 columns even on a line of its own, so wrapping cannot make it fit and it must
  // run over the limit unbroken.
  const std::string wide(90, 'w');
  write_token_list(file.stream, 1, "  (x");
  write_token_list(file.stream, 0, "a");
  write_token_list(file.stream, 0, wide);
  write_token_list(file.stream, 0, "b");
  // Column 4: "a" brings it to 6; the wide item passes 75 and wraps to
  // 4 + 91; "b" then wraps again.
  EXPECT_EQ(file.text(), "  (x a\n     " + wide + "\n     b");
  // After the last wrap the count restarts at the indent of 4, and "b" with its blank adds 2. The
  // indent itself stays at the head's width throughout.
  EXPECT_EQ(file.stream.column, 6);
  EXPECT_EQ(file.stream.indent, 4);
}

// Pins down the limit: 70 + 1 + 4 = 75 still fits, and one column more wraps. An empty item counts
// too, since its leading blank takes a column.
TEST(WriteTokenList, ExactlyColumn75StaysOnTheLine) {
  StreamToFile file("token_list_edge");
  write_token_list(file.stream, 1, std::string(70, '-'));
  write_token_list(file.stream, 0, "abcd");   // column 75: no wrap
  write_token_list(file.stream, 0, "");       // column 76: wraps
  EXPECT_EQ(file.text(), std::string(70, '-') + " abcd\n" + std::string(70, ' ') + " ");
}

// Constants follow the list, not the layer numbers: Bottom has number 2 but comes last. The plane
// and the layer of type_other get no line.
TEST(ParserSection, OneConstantPerSignalLayerInListOrder) {
  DesignState design;
  Layer* tail = nullptr;
  add_layer(design, tail, "Top", 1, type_signal);
  add_layer(design, tail, "Board", 3, type_other);
  add_layer(design, tail, "Inner 1", 5, type_signal);
  add_layer(design, tail, "GND", 4, type_plane);
  add_layer(design, tail, "L(1)", 6, type_signal);
  Layer& bottom = add_layer(design, tail, "Bottom", 2, type_signal);
  (void)bottom;
  StreamToFile file("parser");
  CapturedReport captured;
  EXPECT_EQ(write_parser_section(design, file.stream, captured.report, Options{}), 0);
  EXPECT_EQ(file.text(),
            " (parser\n"
            "  (host_cad ORVEX)\n"
            "  (host_version 15.00)\n"
            "  (string_quote ')\n"
            "  (constant Top 1)\n"
            "  (constant Inner\x1f" "1 5)\n"
            "  (constant 'L(1)' 6)\n"
            "  (constant Bottom 2)\n"
            " )\n");
  EXPECT_EQ(captured.console_text(), "# Writing parser section.\n");
  // The stored name keeps its rewritten blank.
  EXPECT_EQ(design.layers->next->next->name, "Inner\x1f" "1");
}

// Missing units are treated as mil, while an unknown unit such as "cm" writes no line at all. That
// is no failure: the status is still 0 and the progress message still appears.
TEST(ResolutionSection, ChosenByFileUnitsIgnoringCase) {
  const struct {
    std::optional<std::string> units;
    std::string line;
  } cases[] = {
      {"in", " (resolution IN 100000)\n"}, {"IN", " (resolution IN 100000)\n"},
      {"mil", " (resolution MIL 100)\n"},  {"Mil", " (resolution MIL 100)\n"},
      {"mm", " (resolution MM 1000)\n"},   {"MM", " (resolution MM 1000)\n"},
      {std::nullopt, " (resolution MIL 100)\n"}, {"cm", ""},
  };
  // Numbers the output files so that the cases do not share one.
  int n = 0;
  for (const auto& c : cases) {
    DesignState design;
    design.file_units = c.units;
    StreamToFile file("resolution" + std::to_string(n++));
    CapturedReport captured;
    EXPECT_EQ(write_resolution_section(design, file.stream, captured.report), 0);
    EXPECT_EQ(file.text(), c.line) << c.units.value_or("(none)");
    EXPECT_EQ(captured.console_text(), "# Writing resolution section.\n");
  }
}

// The directory does not exist, so opening fails. The error is then the sole message, with no
// "Writing" line before it, and the status is 1.
TEST(WriteDesignFile, AFileThatCannotBeCreatedFailsBeforeWriting) {
  DesignState design;
  Options options;
  options.input_name = "in.pcb";
  options.output_name = "no/such/dir/out.dsn";
  CapturedReport captured;
  EXPECT_EQ(write_design_file(options, design, captured.report), 1);
  EXPECT_EQ(captured.console_text(), "\nUnable to write to file no/such/dir/out.dsn\n");
}

TEST(WriteDesignFile, DesignNameIsTheQuotedInputNameAndTheInputNameStays) {
  DesignState design;
  design.file_units = "mm";
  // A board outline, so that the design file is written whole.
  add_numbered_layer(design, "signal", 3, type_board);
  design.outline_shapes =
      make_shape(design, shape_path, 3, 0, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  Options options;
  options.input_name = "my board's (1).pcb";
  const fs::path path = test_temp_path("frame.dsn");
  options.output_name = path.string();
  CapturedReport captured;
  write_design_file(options, design, captured.report);
  // The file opens with the input name in its quoted form, the blanks and the apostrophe replaced.
  // Just the beginning is compared; the later sections are left out of this check.
  const std::string start =
      "(PCB 'my\x1f" "board\x1es\x1f(1).pcb'\n"
      " (parser\n"
      "  (host_cad ORVEX)\n"
      "  (host_version 15.00)\n"
      "  (string_quote ')\n"
      " )\n"
      " (resolution MM 1000)\n";
  EXPECT_EQ(read_file(path).substr(0, start.size()), start);
  // Quoting changes the name it is given, so the writer must work on a copy and leave the caller's
  // options alone.
  EXPECT_EQ(options.input_name, "my board's (1).pcb");
  // Both sides are cut to 80 characters. The fixed words before the path take 24, so how much of
  // the section messages is compared depends on the length of the path.
  EXPECT_EQ(captured.console_text().substr(0, 80),
            ("#\n# Writing design file " + path.string() +
             ".\n# Writing parser section.\n# Writing resolution section.\n")
                .substr(0, 80));
}


// /dev/full opens normally but refuses data with a "no space" error, which shows up when the
// buffer is flushed. The writer is expected to go through all its sections and report the failure
// once, at the end.
TEST(WriteDesignFile, AFullDeviceFailsAtTheEndAfterEverySection) {
  // The device is not present on every system, and without it this failure cannot be produced
  // here.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device";
  // Enough signal layers that the parser section alone fills the output
  // buffer, so writes fail long before the last section.
  std::string input = "ORVEX_ASCII\n(asciiHeader (fileUnits mil))\n(pcbDesign \"x\"\n";
  // Numbers start at 4 to leave 3 for the Board layer. A constant line such as the one for
  // Inner_layer_0 takes 29 bytes or more, so 3000 of them come to over 87,000.
  for (int i = 0; i < 3000; ++i)
    input += " (layerDef \"Inner_layer_" + std::to_string(i) + "\" (layerNum " +
             std::to_string(i + 4) + ") (layerType Signal))\n";
  // Four lines on layer 3 close a rectangle of 1000 by 500, the board outline that the later
  // sections need.
  input +=
      " (layerDef \"Board\" (layerNum 3) (layerType NonSignal))\n"
      " (layerContents (layerNumRef 3)\n"
      "  (line (pt 0 0) (pt 1000 0) (width 1)) (line (pt 1000 0) (pt 1000 500) (width 1))\n"
      "  (line (pt 1000 500) (pt 0 500) (width 1)) (line (pt 0 500) (pt 0 0) (width 1))))\n";
  const fs::path in_path = write_temp_file("full.pcb", input);

  DesignState design;
  TokenReader tokens;
  // Reading reports to its own object, so its messages stay out of the text compared below.
  CapturedReport reading;
  // Stops the test if the input cannot be read, since the writer would then have no full design to
  // work on.
  ASSERT_EQ(read_design_file(in_path.string(), tokens, design, reading.report), 0);
  Options options;
  options.input_name = in_path.string();
  options.output_name = "/dev/full";
  CapturedReport captured;
  EXPECT_EQ(write_design_file(options, design, captured.report), 1);
  // All seven section messages come before the error, which shows that no section broke off early
  // on a failed write.
  EXPECT_EQ(captured.console_text(),
            "#\n# Writing design file /dev/full.\n"
            "# Writing parser section.\n# Writing resolution section.\n"
            "# Writing structure section.\n# Writing placement section.\n"
            "# Writing library section.\n# Writing network section.\n"
            "# Writing wiring section.\n"
            "\nUnable to write to file /dev/full\n");
  fs::remove(in_path);
}

}  // namespace
