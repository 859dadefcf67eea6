// Helpers the unit tests share (test_support.h).
#include "test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "driver/run.h"

namespace fs = std::filesystem;

// These helpers give tests scratch files, hand-built design records, readers over text, and
// captured output. Scratch paths come from test_temp_path, which puts them in a folder named after
// the process and the running test; a listener, once registered, removes that folder when the test
// ends. Writers under test run against a StreamToFile, whose text() closes the file, reads it back
// and deletes it. File failures in the helpers that return text or a path are mostly recorded as
// test failures while the helper carries on.
std::string read_file(const fs::path& path) {
  // Binary mode keeps line endings as they were written. A file that cannot be opened reads as an
  // empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string read_and_remove(const fs::path& path) {
  std::string text = read_file(path);
  std::error_code ignored;
  fs::remove(path, ignored);
  return text;
}

bool write_file(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  // Closing before the check matters: buffered bytes may reach the disk only here, so a late write
  // error would otherwise be missed.
  out.close();
  return !out.fail();
}

namespace {

// The running test's scratch folder: the process and the suite and test
// names, so that tests running side by side never meet.
fs::path scratch_folder_of(const testing::TestInfo* info) {
  std::string name = "boardxlate_" + std::to_string(getpid());
  // The info is null outside a running test, for example during suite set-up; the name is then
  // just the process part. A test gives a name such as boardxlate_123_PadStyles_Failures.
  if (info != nullptr) name += "_" + std::string(info->test_suite_name()) + "_" + info->name();
  // Parameterized and typed tests have slashes in their names, which would otherwise turn one
  // folder into nested ones.
  for (char& c : name)
    if (c == '/') c = '_';
  return fs::path(testing::TempDir()) / name;
}

// Removes a test's scratch folder when the test ends, pass or fail, and the
// folder of the files made outside any test when the program ends.
class ScratchFolderRemover : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& info) override { remove_folder(scratch_folder_of(&info)); }
  void OnTestProgramEnd(const testing::UnitTest&) override {
    remove_folder(scratch_folder_of(nullptr));
  }
  static void remove_folder(const fs::path& folder) {
    std::error_code ignored;
    // This runs even for tests that made no files. A missing folder is not an error, and the
    // error_code form reports other failures without throwing.
    fs::remove_all(folder, ignored);
  }
};

}  // namespace

// Creates the folder but not the file. The same tag within one test gives the same path again, so
// a second use meets whatever the first left there.
std::string test_temp_path(const std::string& tag) {
  const fs::path folder =
      scratch_folder_of(testing::UnitTest::GetInstance()->current_test_info());
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  std::string name = tag;
  // Slashes are flattened so that the file sits directly in the folder; the tags "a/b" and "a_b"
  // therefore name the same file.
  for (char& c : name)
    if (c == '/') c = '_';
  return (folder / name).string();
}

// Call it before the tests are run, or their folders stay behind. The listener list takes
// ownership of the new object and deletes it.
void remove_scratch_folders_after_each_test() {
  testing::UnitTest::GetInstance()->listeners().Append(new ScratchFolderRemover);
}

std::string write_temp_file(const std::string& tag, const std::string& content) {
  const std::string path = test_temp_path(tag);
  // EXPECT is used because ASSERT cannot return from a function with a result; after a failed
  // write the path is still returned.
  EXPECT_TRUE(write_file(path, content)) << path;
  return path;
}

// The values are stored as given. Nothing here drops a shape on layer 0 or turns a zero size into
// shape_none, as reading a style does, so tests can build shapes that the reader would not leave
// behind.
Shape* make_shape(DesignState& design, int16_t kind, int16_t layer, float width, float height,
                  const std::vector<XY>& points) {
  Shape* made = new_shape(design);
  made->kind = kind;
  made->layer = layer;
  made->width = width;
  made->height = height;
  for (const XY& p : points) append_point(made, new_point(design, p.x, p.y));
  return made;
}

PatternPad* add_pattern_pad(DesignState& design, PatternDef& pattern, int16_t number,
                            PadStyle* style, XY at, float rotation, bool flipped) {
  PatternPad* made = new_pattern_pad(design, pattern);
  made->pad_number = number;
  made->style = style;
  // A pattern pad holds its position by value, with no next point, while a board pad points to a
  // point made by the design.
  made->position = Point{at.x, at.y, nullptr};
  made->rotation = rotation;
  made->flipped = flipped ? 1 : 0;
  return made;
}

BoardPad* add_board_pad(DesignState& design, int16_t kind, PadStyle* style, XY at, Net* net) {
  BoardPad* made = new_board_pad(design, design.board_pads);
  made->kind = kind;
  made->style = style;
  made->position = new_point(design, at.x, at.y);
  made->net = net;
  return made;
}

Points points_of(const Shape* shape) {
  Points points;
  for (const Point* p = shape->first_point; p != nullptr; p = p->next) {
    points.emplace_back(p->x, p->y);
    // The test comes after the point is added, so the last point is included. It also ends the
    // walk on an outline whose last point links on, for example back to the first, where null
    // would never come.
    if (p == shape->last_point) break;
  }
  return points;
}

std::vector<const Shape*> shapes_of(const Shape* list) {
  std::vector<const Shape*> shapes;
  for (; list != nullptr; list = list->next) shapes.push_back(list);
  return shapes;
}

std::vector<std::string> layer_names(const DesignState& design) {
  std::vector<std::string> names;
  for (const Layer* layer = design.layers; layer != nullptr; layer = layer->next)
    names.push_back(layer->name);
  return names;
}

float slot(const ClearanceTable& table, ClearanceType type) {
  return table[static_cast<size_t>(type)];
}

Layer* add_numbered_layer(DesignState& design, const std::string& name, int16_t number,
                          int16_t type) {
  Layer* layer = add_layer(design, name);
  layer->layer_number = number;
  layer->layer_type = type;
  return layer;
}

Layer* add_layer_without_rules(DesignState& design, const std::string& name, int16_t number,
                               int16_t type) {
  Layer* layer = add_numbered_layer(design, name, number, type);
  // Each width and clearance field listed here gets -1 in place of a rule. A clearance field added
  // to Layer must be added to this list too, or it keeps the value add_layer gave it.
  for (float Layer::*field :
       {&Layer::width, &Layer::pad_to_line_clearance, &Layer::pad_to_pad_clearance,
        &Layer::line_to_line_clearance, &Layer::via_to_pad_clearance,
        &Layer::via_to_line_clearance, &Layer::via_to_via_clearance})
    layer->*field = -1.0f;
  return layer;
}

ScratchDir::ScratchDir(const std::string& tag) : dir(test_temp_path(tag)) {
  // Starts from an empty directory even if the tag was used before. These forms throw on error, so
  // a failed set-up stops the test.
  fs::remove_all(dir);
  fs::create_directories(dir);
}

ScratchDir::~ScratchDir() {
  // A destructor must not throw, so errors in the clean-up are dropped.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

int run_translator_on(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"boardxlate"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings in words, so that vector must be complete before this loop
  // and outlive the call below.
  for (std::string& word : words) argv.push_back(word.data());
  // The closing null follows the argv convention and is not counted: two arguments give a count of
  // 3 and an array of 4 pointers.
  argv.push_back(nullptr);
  Run run;
  return run_translator(run, static_cast<int>(words.size()), argv.data(), nullptr);
}

CapturedReport::CapturedReport() : file(std::tmpfile()) {
  EXPECT_NE(file, nullptr);
  report.console.attach(file);
}

CapturedReport::~CapturedReport() {
  // Pending text goes to the temporary file first, and the console moves back to stdout before the
  // file closes, so it never holds a closed file.
  report.console.flush();
  report.console.attach(stdout);
  if (file != nullptr) std::fclose(file);
}

std::string CapturedReport::console_text() {
  // Two buffers are emptied in turn, the console's and then the C library's, so that the file
  // position equals the length of the text. Going back to the end afterwards lets later output
  // append, and a second call returns the whole text again.
  report.console.flush();
  if (file == nullptr) return "";
  std::fflush(file);
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fseek(file, 0, SEEK_END);
  return text;
}

void configure_input_reader(TokenReader& reader) {
  configure_token_reader(reader, '"', '#', "()");
}

void open_reader_on_text(TokenReader& reader, const std::string& text) {
  open_token_reader_on_text(reader, text, "t.pcb");
  configure_input_reader(reader);
}

std::string SnippetReading::next() {
  // The status of next_token is ignored; if it stores nothing, the result is the empty string.
  std::string token;
  next_token(tokens, token);
  return token;
}

StreamToFile::StreamToFile(const std::string& tag) : path(test_temp_path(tag)) {
  EXPECT_TRUE(stream.out.open_file(path)) << path;
}

std::string StreamToFile::text() {
  // Closing comes first so that buffered output reaches the file before it is read. The file is
  // then gone, so text() serves once per object.
  EXPECT_TRUE(stream.out.close()) << path;
  return read_and_remove(path);
}

std::string written(const std::function<void(DesignStream&)>& write, OutputProfile profile) {
  StreamToFile file("written.out");
  // The profile must be set before the writer runs, since the writer sees only the stream.
  file.stream.profile = profile;
  write(file.stream);
  return file.text();
}

WrittenFiles write_to_files(const std::function<int16_t(DesignStream&, Report&)>& write) {
  const std::string log_path = test_temp_path("report.log");
  Report report;
  EXPECT_TRUE(report.log.open_file(log_path)) << log_path;
  // Opening the log does not go through the report itself, so the flag is set by hand to match.
  report.log_open = true;
  StreamToFile file("design.out");
  const int16_t status = write(file.stream, report);
  std::string output = file.text();
  EXPECT_TRUE(report.log.close()) << log_path;
  // The log is read only after it has been closed. The status is handed back unchecked, which lets
  // tests examine failing writers together with their output and log.
  return {status, std::move(output), read_and_remove(log_path)};
}
