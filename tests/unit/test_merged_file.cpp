// The merged file's text: the byte places the reader records, and the splice
// of removed items and new entries with hand-made plans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "driver/text_out.h"
#include "merge/merge_plan.h"
#include "merge/merged_file.h"
#include "merge/merged_output.h"
#include "reader/frame.h"
#include "scan/token_reader.h"
#include "test_support.h"

namespace {

// A small design whose pcbDesign section has the forms the splice meets:
// items on lines of their own, two items on one line, an item over two
// lines, a list closed on the line of its last item, a list on one line and
// a list whose layerNumRef names no layer.
const std::string board =
    "ORVEX_ASCII \"t.pcb\"\n"
    "(asciiHeader (fileUnits mil))\n"
    "(library \"L\" (viaStyleDef \"V\" (viaShape (layerType Signal) (shapeWidth 32))))\n"
    "(netlist \"N\" (net \"GND\") (net \"VCC\"))\n"
    "(pcbDesign \"D\"\n"
    "  (layerDef \"Top\" (layerNum 1) (layerType Signal))\n"
    "  (layerDef \"Bottom\" (layerNum 2) (layerType Signal))\n"
    "  (layerDef \"Inner\" (layerNum 3) (layerType Signal))\n"
    "  (multiLayer\n"
    "    (via (viaStyleRef \"V\") (pt 1 1) (netNameRef \"GND\"))\n"
    "    (via (viaStyleRef \"V\") (pt 2 2))\n"
    "  )\n"
    "  (layerContents (layerNumRef 1)\n"
    "    (line (pt 0 0) (pt 10 0) (width 5) (netNameRef \"GND\"))\n"
    "    (line (pt 10 0) (pt 20 0) (width 5)) (line (pt 20 0) (pt 30 0) (width 5))\n"
    "    (line (pt 30 0)\n"
    "          (pt 40 0) (width 5))\n"
    "    (line (pt 40 0) (pt 50 0) (width 5)))\n"
    "  (layerContents (layerNumRef 2) (line (pt 0 0) (pt 0 9) (width 5)))\n"
    "  (layerContents (layerNumRef 1) (layerNumRef 7)\n"
    "    (line (pt 0 0) (pt 1 1)))\n"
    "# the end\n"
    ")\n";

// Reads a text into a design with its byte places recorded, holds the plan a test fills by hand,
// and splices the two on demand. The pointers in shapes and pads are the ones the recorded places
// hold, so shapes[3] is the item whose span is places.shapes[3]. A plan names the items to remove
// by these pointers.
struct Merged {
  DesignState design;
  std::string input;
  std::vector<const Shape*> shapes;  // in reading order
  std::vector<const BoardPad*> pads;
  MergePlan plan;

  explicit Merged(const std::string& text) : input(text) {
    CapturedReport captured;
    TokenReader tokens;
    // Has to be set before the read: the places are recorded while reading, and without the flag
    // their lists stay empty.
    design.places.wanted = true;
    const std::string name = write_temp_file("in.pcb", text);
    EXPECT_EQ(read_design_file(name, tokens, design, captured.report), 0);
    std::remove(name.c_str());
    for (const ShapePlace& place : design.places.shapes) shapes.push_back(place.shape);
    for (const PadPlace& place : design.places.pads) pads.push_back(place.pad);
  }

  // Entries keep the order of the calls, which is also their order inside a list. The tests pass
  // layer 0 with entry_multi_layer, the same number a multiLayer list records.
  void add(MergeEntryPlace place, int16_t layer, const std::string& text) {
    plan.added.push_back({place, layer, text});
  }

  // Builds the text afresh from the unchanged input and the plan as it stands, so a test may alter
  // the plan and call this again. Failures go through EXPECT because an ASSERT works only in a
  // function that returns void; the text is returned even after a failed splice.
  std::string spliced() {
    std::FILE* file = std::tmpfile();
    TextOut out;
    out.attach(file);
    std::string failure;
    EXPECT_EQ(splice_merged_text(input, design.places, plan, out, failure), 0) << failure;
    // Flushed before the rewind, so that nothing the TextOut still holds is missing when the file
    // is read from its start.
    out.flush();
    std::string text;
    std::rewind(file);
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    std::fclose(file);
    return text;
  }
};

// The input with `from` replaced by `to` (each must occur once).
std::string edited(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // The search goes on one byte after the first match, so a second match that overlaps the first
  // is reported too.
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  // Replacing at npos would throw, so a missing `from` is only a recorded failure and the text
  // comes back unchanged.
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(BytePlaces, SpansOfItemsAndLists) {
  Merged m(board);
  const BytePlaces& places = m.design.places;
  // Shapes 0 to 4 are the lines of the first layer 1 list, with 1 and 2 sharing a line of text,
  // and shape 5 is the one item of the layer 2 list. The removal cases below use these indices.
  ASSERT_EQ(places.shapes.size(), 6u);  // the list with layer 7 stops before its line
  ASSERT_EQ(places.pads.size(), 2u);
  // A span holds the offsets of the item's "(" and of its ")", both inside the item, hence the +
  // 1: an item from byte 10 to byte 14 has 5 bytes.
  auto text_of = [&](const ByteSpan& span) {
    return m.input.substr(static_cast<size_t>(span.open),
                          static_cast<size_t>(span.close - span.open + 1));
  };
  EXPECT_EQ(text_of(places.pads[1].span), "(via (viaStyleRef \"V\") (pt 2 2))");
  EXPECT_EQ(text_of(places.shapes[3].span), "(line (pt 30 0)\n          (pt 40 0) (width 5))");
  ASSERT_EQ(places.lists.size(), 4u);
  // File order: the multiLayer list, layer 1, layer 2, and the list that names layers 1 and 7. The
  // first and the last both record layer 0, so takes_entries is what tells a multiLayer list from
  // one with an unknown layer.
  const int16_t layers[] = {0, 1, 2, 0};
  const bool takes[] = {true, true, true, false};
  for (size_t i = 0; i < 4; ++i) {
    const ListPlace& list = places.lists[i];
    EXPECT_EQ(m.input[static_cast<size_t>(list.close)], ')') << i;
    EXPECT_EQ(list.layer_number, layers[i]) << i;
    EXPECT_EQ(list.takes_entries, takes[i]) << i;
  }
  EXPECT_EQ(places.lists[0].kind, list_multi_layer);
  // The keyword's place is that of its first letter, not of the "(" before it. The section's close
  // is its own ")", after which only the last line end follows.
  EXPECT_EQ(m.input.substr(static_cast<size_t>(places.section_keyword), 9), "pcbDesign");
  EXPECT_EQ(m.input.substr(static_cast<size_t>(places.section_close)), ")\n");
}

// Leaves the wanted flag as constructed: the read still succeeds, but no places are kept.
TEST(BytePlaces, NotRecordedUnlessWanted) {
  DesignState design;
  CapturedReport captured;
  TokenReader tokens;
  const std::string name = write_temp_file("in.pcb", board);
  ASSERT_EQ(read_design_file(name, tokens, design, captured.report), 0);
  std::remove(name.c_str());
  EXPECT_TRUE(design.places.shapes.empty());
  EXPECT_TRUE(design.places.lists.empty());
}

TEST(MergedFile, NothingToDoCopiesTheInput) {
  Merged m(board);
  EXPECT_EQ(m.spliced(), board);
}

TEST(MergedFile, RemovalsTakeTheirBlanksAndBlankLines) {
  // The numbers index the shapes and pads of Merged; `from` is the stretch of the board that
  // changes and `to` is what is left of it.
  struct Case {
    const char* title;
    std::vector<size_t> shapes;
    std::vector<size_t> pads;
    std::string from, to;
  };
  // Removing shape 1 or 2 alone keeps their common line end; only removing both takes it. Removing
  // shape 4 drops its indentation but not the line end before it, so the list's ")" ends up at the
  // start of its own line.
  const Case cases[] = {
      {"a line of its own goes whole", {0}, {},
       "    (line (pt 0 0) (pt 10 0) (width 5) (netNameRef \"GND\"))\n", ""},
      {"the second of two on a line takes the blank before it", {2}, {},
       " (line (pt 20 0) (pt 30 0) (width 5))", ""},
      {"the first of two leaves the second with its blank", {1}, {},
       "    (line (pt 10 0) (pt 20 0) (width 5))", ""},
      {"both of a line: the line goes", {1, 2}, {},
       "    (line (pt 10 0) (pt 20 0) (width 5)) (line (pt 20 0) (pt 30 0) (width 5))\n", ""},
      {"an item over two lines", {3}, {}, "    (line (pt 30 0)\n          (pt 40 0) (width 5))\n",
       ""},
      {"the last item before the list's \")\"", {4}, {},
       "    (line (pt 40 0) (pt 50 0) (width 5)))", ")"},
      {"a via", {}, {1}, "    (via (viaStyleRef \"V\") (pt 2 2))\n", ""},
      {"an item of a one-line list", {5}, {}, " (line (pt 0 0) (pt 0 9) (width 5))", ""},
  };
  for (const Case& c : cases) {
    // Read anew for each case, since removals would otherwise pile up in one plan.
    Merged m(board);
    for (size_t i : c.shapes) m.plan.removed_wires.push_back(m.shapes.at(i));
    for (size_t i : c.pads) m.plan.removed_vias.push_back(m.pads.at(i));
    EXPECT_EQ(m.spliced(), edited(board, c.from, c.to)) << c.title;
  }
}

TEST(MergedFile, EntriesGoAtTheEndOfTheLastListOfTheirLayer) {
  Merged m(board);
  // T1 and T2 are apart in the plan but have to land together, T1 first. They go into the first
  // layer 1 list: the later list naming layer 1 also names the unknown layer 7 and takes no
  // entries.
  m.add(entry_on_layer, 2, "(line B1)");
  m.add(entry_on_layer, 1, "(line T1)");
  m.add(entry_multi_layer, 0, "(via V1)");
  m.add(entry_on_layer, 1, "(line T2)");
  std::string want = edited(board, "  )\n  (layerContents (layerNumRef 1)\n",
                            "    (via V1)\n  )\n  (layerContents (layerNumRef 1)\n");
  // Text before the ")": a line end, the new lines, the ")" like the list's line.
  want = edited(want, "(pt 50 0) (width 5)))\n",
                "(pt 50 0) (width 5))\n    (line T1)\n    (line T2)\n  )\n");
  // No item begins a line: two blanks deeper than the list's line.
  want = edited(want, "(pt 0 9) (width 5)))\n", "(pt 0 9) (width 5))\n    (line B1)\n  )\n");
  EXPECT_EQ(m.spliced(), want);
}

TEST(MergedFile, NewListsBeforeTheSectionEndInOrderOfFirstUse) {
  Merged m(board);
  // Layer 3 has no list; the only list of layer 1 that names layer 7 as well
  // is not taken for layer 1, but an earlier one is.
  m.add(entry_on_layer, 3, "(line I1)");
  m.add(entry_on_layer, 3, "(line I2)");
  std::string want = edited(board, "# the end\n)\n",
                            "# the end\n  (layerContents (layerNumRef 3)\n    (line I1)\n"
                            "    (line I2)\n  )\n)\n");
  EXPECT_EQ(m.spliced(), want);

  // With the multiLayer list gone, vias need a new list as well. Via A opens it before I1 opens
  // the one for layer 3, and pad P, added last, still joins the via in the first.
  const std::string no_vias = edited(board,
                                     "  (multiLayer\n"
                                     "    (via (viaStyleRef \"V\") (pt 1 1) (netNameRef \"GND\"))\n"
                                     "    (via (viaStyleRef \"V\") (pt 2 2))\n"
                                     "  )\n",
                                     "");
  Merged v(no_vias);
  v.add(entry_multi_layer, 0, "(via A)");
  v.add(entry_on_layer, 3, "(line I1)");
  v.add(entry_multi_layer, 0, "(pad P)");
  EXPECT_EQ(v.spliced(), edited(no_vias, "# the end\n)\n",
                                "# the end\n  (multiLayer\n    (via A)\n    (pad P)\n  )\n"
                                "  (layerContents (layerNumRef 3)\n    (line I1)\n  )\n)\n"));
}

TEST(MergedFile, RemovalAndEntryOnTheSameLine) {
  Merged m(board);
  // Shape 5 is the only item of its list, so the removal and the entry meet right before the
  // list's ")". The blank before the item goes with it, which leaves none at the end of the line
  // after (layerNumRef 2).
  m.plan.removed_wires.push_back(m.shapes.at(5));
  m.add(entry_on_layer, 2, "(line B1)");
  EXPECT_EQ(m.spliced(), edited(board, "(layerNumRef 2) (line (pt 0 0) (pt 0 9) (width 5)))",
                                "(layerNumRef 2)\n    (line B1)\n  )"));
}

TEST(MergedFile, CarriageReturnLineEnds) {
  std::string crlf;
  // Turns each line end into two bytes. A removal has to take both of them, and the lines written
  // for the new list have to end like those of the input.
  for (char c : board) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  Merged m(crlf);
  m.plan.removed_wires.push_back(m.shapes.at(0));
  m.add(entry_on_layer, 3, "(line I1)");
  std::string want = edited(
      crlf, "    (line (pt 0 0) (pt 10 0) (width 5) (netNameRef \"GND\"))\r\n", "");
  want = edited(want, "# the end\r\n)",
                "# the end\r\n  (layerContents (layerNumRef 3)\r\n    (line I1)\r\n  )\r\n)");
  EXPECT_EQ(m.spliced(), want);
}

TEST(MergedFile, IndentationOfTheFirstItemThatBeginsALine) {
  // The quoted "(" and the one in the comment open no item, and the line item stands on the list's
  // own line, so (arc) is the first item to begin a line.
  const std::string text =
      "(layerContents (layerNumRef 1) (line \"(\") \n"
      "# (comment\n"
      "\t (arc))";
  EXPECT_EQ(item_indentation(text, 1, static_cast<int64_t>(text.size()) - 1), "\t ");
  // The offsets are those of the list's keyword, 3, and of its ")", 19. No item begins a line
  // here, so the list's two blanks plus two more make four.
  EXPECT_EQ(item_indentation("  (multiLayer (via))", 3, 19), "    ");
  // Where a text mixes line ends, its first one decides.
  EXPECT_EQ(new_line_end("a\r\nb\n"), "\r\n");
  EXPECT_EQ(new_line_end("a\nb\r\n"), "\n");
}

// The merged file replaces an existing output only once it has been written
// whole and reads back; otherwise the output stays as it was and no
// temporary file is left beside it.
TEST(MergedOutput, ReplacesTheOutputOnlyWhenItReadsBack) {
  ScratchDir scratch;
  const std::string input = (scratch.dir / "in.pcb").string();
  const std::string output = (scratch.dir / "out.pcb").string();
  // Holds the same bytes Merged reads below, so the byte places in m.design fit this file too.
  ASSERT_TRUE(write_file(input, board));
  ASSERT_TRUE(write_file(output, "old"));
  // Sorted because a directory iterator gives names in no set order, while two listings are
  // compared here.
  auto files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = files();

  Merged m(board);
  m.add(entry_on_layer, 1, "(line (pt 1 2");  // an entry that breaks the file
  CapturedReport captured;
  DesignState read_back;
  // The entry opens two parentheses and closes none, so it uses up the ")" of the list and that of
  // the section. The splice adds two lines, the entry and the list's ")", which moves the board's
  // last line from 23 to 25.
  EXPECT_EQ(write_merged_file(input, output, m.design, m.plan, read_back, captured.report), 1);
  const std::string said = captured.console_text();
  EXPECT_NE(said.find("\n# ERROR: the merged file does not read back: line 25, column 2: the "
                      "file ends inside the pcbDesign section, opened on line 5.\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(read_file(output), "old");
  EXPECT_EQ(files(), before);

  // The plan and read_back of the failed attempt are used again, so a failure has to leave both
  // fit for another try.
  m.plan.added.back().text = "(line (pt 1 2) (pt 3 4) (width 5))";
  EXPECT_EQ(write_merged_file(input, output, m.design, m.plan, read_back, captured.report), 0);
  EXPECT_EQ(read_file(output), m.spliced());
  EXPECT_EQ(files(), before);
}

}  // namespace
