// Fuzz target: one whole translation of an arbitrary byte buffer, read from a
// temporary input file and written to a temporary design file, with the
// report going to a temporary log so the fuzzer's console stays readable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/run.h"

namespace {

std::string scratch_path(const char* suffix) {
  return (std::filesystem::temp_directory_path() /
          ("boardxlate_fuzz_" + std::to_string(::getpid()) + suffix))
      .string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = scratch_path(".pcb");
  static const std::string output = scratch_path(".dsn");
  static const std::string log = scratch_path(".log");
  if (std::FILE* file = std::fopen(input.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  } else {
    return 0;
  }
  std::vector<std::string> words = {"boardxlate", input, "-o", output, "-log", log};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Run run;
  int status = run_translator(run, static_cast<int>(words.size()), argv.data(), stdin);
  if (status != 0 && status != 1) __builtin_trap();
  return 0;
}
