// Fuzz target: one whole translation of an arbitrary byte buffer, read from a
// temporary input file and written to a temporary design file, with the
// report going to a temporary log so the fuzzer's console stays readable.
// The first byte chooses how: its lowest bit the basic profile, the next one
// a picture as well; the bytes after it are the design. Bytes holding the
// separator line below are two inputs: the design before it and a router's
// session file after it, which the run merges into the design instead of
// translating it. The scratch files are removed when the fuzzer ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "driver/run.h"

namespace {

std::string scratch_path(const char* suffix) {
  return (std::filesystem::temp_directory_path() /
          ("boardxlate_fuzz_" + std::to_string(::getpid()) + suffix))
      .string();
}

const char* const scratch_suffixes[] = {".pcb", ".dsn", ".log", ".svg", ".ses", "_routed.pcb"};

void remove_scratch_files() {
  for (const char* suffix : scratch_suffixes) std::remove(scratch_path(suffix).c_str());
}

constexpr uint8_t choose_basic_profile = 1;
constexpr uint8_t choose_picture = 2;

constexpr std::string_view session_separator = "\n#@session@#\n";

bool write_bytes(const std::string& name, std::string_view bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = scratch_path(".pcb");
  static const std::string output = scratch_path(".dsn");
  static const std::string log = scratch_path(".log");
  static const std::string session = scratch_path(".ses");
  static const std::string merged = scratch_path("_routed.pcb");
  static const std::string picture = scratch_path(".svg");
  static const bool cleanup_registered = std::atexit(remove_scratch_files) == 0;
  (void)cleanup_registered;
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t separator = bytes.find(session_separator);
  if (!write_bytes(input, bytes.substr(0, separator))) return 0;
  std::vector<std::string> words = {"boardxlate", input, "-o", output, "-log", log};
  if (separator != std::string_view::npos) {
    if (!write_bytes(session, bytes.substr(separator + session_separator.size()))) return 0;
    words = {"boardxlate", input, "-session", session, "-o", merged, "-log", log};
  }
  if (choice & choose_basic_profile) words.insert(words.end(), {"-profile", "basic"});
  if (choice & choose_picture) words.insert(words.end(), {"-svg", picture});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Run run;
  int status = run_translator(run, static_cast<int>(words.size()), argv.data(), stdin);
  if (status != 0 && status != 1) __builtin_trap();
  return 0;
}
