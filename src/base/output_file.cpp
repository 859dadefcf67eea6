// Writing an output through a temporary file beside it, replaced over the
// output once complete.
#include "base/output_file.h"

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace {

// A replacing output's disk writes are begun every so many bytes: the rename
// over an existing file then waits for little (the file system writes the
// new file out before it replaces the old one).
constexpr uint64_t disk_write_step = uint64_t{16} << 20;

enum class ExistingOutput { none, writable, refuses_writing };

// An existing file that this process may not write must not be replaced by
// a rename either: it is refused as a file that cannot be opened would be.
ExistingOutput existing_output(const std::string& target) {
  std::FILE* probe = std::fopen(target.c_str(), "rb");
  if (probe == nullptr) return ExistingOutput::none;  // no such file (or not readable)
  std::fclose(probe);
  std::FILE* writable = std::fopen(target.c_str(), "r+b");
  if (writable == nullptr) return ExistingOutput::refuses_writing;
  std::fclose(writable);
  return ExistingOutput::writable;
}

}  // namespace

ReplacingOutput::~ReplacingOutput() {
  if (out != nullptr && !temporary.empty()) abandon_replacing_output(*out, *this);
}

bool open_replacing_output(TextOut& out, ReplacingOutput& output, const std::string& target,
                           bool text) {
  output.out = &out;
  output.target = target;
  output.temporary.clear();
  if (exists_as_non_regular_file(target)) return out.open_file(target, text);
  const ExistingOutput existing = existing_output(target);
  if (existing != ExistingOutput::refuses_writing) {
    if (std::FILE* file = create_temporary_beside(target, text, output.temporary)) {
      out.adopt(file);
      if (existing == ExistingOutput::writable) out.start_disk_writes_every(disk_write_step);
      return true;
    }
    output.temporary.clear();
  }
  return out.open_file(target, text);
}

bool commit_replacing_output(TextOut& out, ReplacingOutput& output) {
  const bool written = out.close();
  if (output.temporary.empty()) return written;
  const std::string temporary = output.temporary;
  output.temporary.clear();
  if (written && replace_with_temporary(temporary, output.target)) return true;
  remove_file(temporary);
  return false;
}

void abandon_replacing_output(TextOut& out, ReplacingOutput& output) {
  out.close();
  if (output.temporary.empty()) return;
  remove_file(output.temporary);
  output.temporary.clear();
}
