// Helpers the unit tests share: shapes, pads and layers of a design under
// construction, and the points and shapes of lists; files in a scratch folder
// of the running test's own, removed when it ends, and reading them back;
// scratch folders; whole runs of the translator; reports whose console text
// can be read; token readers on a text; design streams and writer runs into
// temporary files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "base/options.h"
#include "base/report.h"
#include "scan/token_reader.h"
#include "writer/frame.h"

// The whole content of a file, byte for byte; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// The same, then the file is removed.
std::string read_and_remove(const std::filesystem::path& path);
// Creates (or truncates) the file with exactly this content; false when it
// cannot be written.
bool write_file(const std::filesystem::path& path, const std::string& content);

// A path named by the tag in the running test's own scratch folder, which no
// other test, nor the same test in another process, uses. The folder is made
// on the first call and removed with everything in it when the test ends.
std::string test_temp_path(const std::string& tag);
// Makes the test program remove each test's scratch folder when the test
// ends (called once by the test program's main).
void remove_scratch_folders_after_each_test();
// Writes the content into the file test_temp_path(tag) and gives its path.
std::string write_temp_file(const std::string& tag, const std::string& content);

// A point as a test gives it.
struct XY {
  float x;
  float y;
  bool operator==(const XY&) const = default;
};
// A new shape of the design, linked nowhere, with these points in order.
Shape* make_shape(DesignState& design, int16_t kind, int16_t layer, float width, float height,
                  const std::vector<XY>& points);
// A new footprint pad of the pattern (pushed at the head of its pads).
PatternPad* add_pattern_pad(DesignState& design, PatternDef& pattern, int16_t number,
                            PadStyle* style, XY at, float rotation, bool flipped);
// A new free pad or via of the board (pushed at the head of its list) at `at`.
BoardPad* add_board_pad(DesignState& design, int16_t kind, PadStyle* style, XY at, Net* net);
// The points of a shape, from its first to its own last, as (x, y) pairs.
using Points = std::vector<std::pair<float, float>>;
Points points_of(const Shape* shape);
// The shapes of a list, from its head.
std::vector<const Shape*> shapes_of(const Shape* list);

// The names of the design's layers in list order.
std::vector<std::string> layer_names(const DesignState& design);

// The clearance a table holds for one type.
float slot(const ClearanceTable& table, ClearanceType type);

// A new layer with this number and type, placed by the layer order rule.
Layer* add_numbered_layer(DesignState& design, const std::string& name, int16_t number,
                          int16_t type);
// The same with every per-layer rule unset (-1), as a layer read without
// rules has them.
Layer* add_layer_without_rules(DesignState& design, const std::string& name, int16_t number,
                               int16_t type);

// A fresh empty folder named after the running test and the tag, removed
// with everything in it at the end.
struct ScratchDir {
  std::filesystem::path dir;
  explicit ScratchDir(const std::string& tag = "scratch");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

// Runs the whole translator on these command-line arguments (the program
// name is added) with nothing on standard input; gives its exit status.
int run_translator_on(const std::vector<std::string>& arguments);

// A report whose console writes into a temporary file, so that what it said
// can be compared.
struct CapturedReport {
  Report report;
  std::FILE* file;
  CapturedReport();
  ~CapturedReport();
  CapturedReport(const CapturedReport&) = delete;
  CapturedReport& operator=(const CapturedReport&) = delete;
  // Everything the console has said so far.
  std::string console_text();
};

// Sets the reader up for an input: the quote, comment and parenthesis
// characters the input format uses.
void configure_input_reader(TokenReader& reader);
// Opens the reader on the text as an input named t.pcb, set up as above.
void open_reader_on_text(TokenReader& reader, const std::string& text);

// What the reader tests read with: a design in mil, a report whose console
// can be read, and a token reader opened on one snippet of input at a time.
struct SnippetReading {
  DesignState design;
  CapturedReport captured;
  Report& report = captured.report;
  TokenReader tokens;

  SnippetReading() { design.file_units = "mil"; }
  // Opens a text that starts right after the keyword of the item to read.
  void open(const std::string& text) { open_reader_on_text(tokens, text); }
  // The next token's text; empty when there is none.
  std::string next();
  std::string console_text() { return captured.console_text(); }
};

// A design stream into a temporary file; text() closes it and gives what was
// written, removing the file.
struct StreamToFile {
  std::string path;
  DesignStream stream;
  explicit StreamToFile(const std::string& tag);
  std::string text();
};

// What `write` puts into a fresh design stream of the given profile.
std::string written(const std::function<void(DesignStream&)>& write,
                    OutputProfile profile = OutputProfile::quorvane);

// A writer run with the design file and the report's log in temporary files:
// the status the writer gave and the text of both files.
struct WrittenFiles {
  int16_t status;
  std::string output;
  std::string messages;
};
WrittenFiles write_to_files(const std::function<int16_t(DesignStream&, Report&)>& write);
