// Writing an output through a temporary file beside it, replaced over the
// output once complete.
#include "base/output_file.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

// An existing file that this process may not write must not be replaced by
// a rename either: it is refused as a file that cannot be opened would be.
bool existing_file_refuses_writing(const std::string& target) {
  std::FILE* probe = std::fopen(target.c_str(), "rb");
  if (probe == nullptr) return false;  // no such file (or not readable)
  std::fclose(probe);
  std::FILE* writable = std::fopen(target.c_str(), "r+b");
  if (writable == nullptr) return true;
  std::fclose(writable);
  return false;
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
  if (!exists_as_non_regular_file(target) && !existing_file_refuses_writing(target)) {
    if (std::FILE* file = create_temporary_beside(target, text, output.temporary)) {
      out.adopt(file);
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
