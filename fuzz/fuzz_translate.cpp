// Fuzz target: one whole run over an arbitrary byte buffer, read from a
// temporary input file and written to a temporary output, with the report
// going to a temporary log so the fuzzer's console stays readable. A buffer
// holding the separator line below is two inputs: the design before it and a
// session file after it, which the run merges into the design instead of
// translating it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

constexpr std::string_view session_separator = "\n#@session@#\n";

bool write_bytes(const std::string& name, const char* data, size_t size) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = scratch_path(".pcb");
  static const std::string output = scratch_path(".dsn");
  static const std::string merged = scratch_path("_routed.pcb");
  static const std::string session = scratch_path(".ses");
  static const std::string log = scratch_path(".log");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t separator = bytes.find(session_separator);
  const size_t design_size = separator == std::string_view::npos ? size : separator;
  if (!write_bytes(input, bytes.data(), design_size)) return 0;
  std::vector<std::string> words = {"boardxlate", input, "-o", output, "-log", log};
  if (separator != std::string_view::npos) {
    const std::string_view rest = bytes.substr(separator + session_separator.size());
    if (!write_bytes(session, rest.data(), rest.size())) return 0;
    words = {"boardxlate", input, "-session", session, "-o", merged, "-log", log};
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Run run;
  int status = run_translator(run, static_cast<int>(words.size()), argv.data(), stdin);
  if (status != 0 && status != 1) __builtin_trap();
  return 0;
}
