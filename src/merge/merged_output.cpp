// The merged file on disk: spliced into a temporary file beside the output
// (or in the system's temporary folder when the output is a device or a
// pipe, which is then written in place), read back through the design
// reader while its way to the disk begins, and renamed over the output only
// when all of that succeeded.
#include "merge/merged_output.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "merge/merged_file.h"
#include "merge/side_by_side.h"
#include "platform/platform.h"
#include "reader/frame.h"
#include "scan/read_failure.h"
#include "scan/token_reader.h"
#include "writer/frame.h"
#include "picture/picture.h"

namespace {

constexpr size_t whole_file_block = size_t{1} << 22;

void report_unwritable_output(Report& report, const std::string& name) {
  report_text(report, "\nUnable to write to file " + name + "\n");
}

// A report that says nothing: the read-back and the preparation of the
// picture run the reader and the writer, whose progress lines do not belong
// to a merge.
struct SilentReport {
  Report report;
  SilentReport() { report.console.attach(nullptr); }
};

// Where the temporary file is made: beside the output, or in the system's
// temporary folder for an output that is no regular file.
std::string temporary_target(const std::string& output_name, bool in_place) {
  if (!in_place) return output_name;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return "boardxlate_merged";
  return (folder / "boardxlate_merged").string();
}

// Splices the merged text into the open file, which it closes. False when
// any write or the close failed, with `failure` empty, or when the splice
// itself failed, with `failure` set.
bool write_spliced(std::FILE* file, std::string_view input, const DesignState& design,
                   const MergePlan& plan, std::string& failure) {
  TextOut out;
  out.attach(file);
  const int16_t status = splice_merged_text(input, design.places, plan, out, failure);
  const bool written = out.flush();
  const bool closed = std::fclose(file) == 0;
  return status == 0 && written && closed;
}

// A temporary file that is removed when the record ends, unless it has
// been handed on: a run cut short on the way (a memory shortage) leaves none.
struct TemporaryFile {
  std::string name;
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!name.empty()) remove_file(name);
  }
};

// The input's bytes for the splice: the file mapped into memory, or, where
// it cannot be mapped, read whole. Given back when the record ends.
struct InputBytes {
  MappedFile mapped;
  std::string read;
  InputBytes() = default;
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;
  ~InputBytes() { unmap_file(mapped); }

  bool load(const std::string& name) {
    if (map_file(name, mapped)) return true;
    return read_whole_file(name, read);
  }
  std::string_view view() const {
    if (mapped.data != nullptr) return std::string_view(mapped.data, mapped.size);
    return read;
  }
  void give_back() {
    unmap_file(mapped);
    read.clear();
    read.shrink_to_fit();
  }
};

// Reads the merged file back into `read_back`; when it does not read, the
// place and the reason, as the reading of a design file reports them.
bool reads_back(const std::string& name, DesignState& read_back, bool beside,
                std::string& reason) {
  SilentReport silent;
  TokenReader tokens;
  tokens.may_read_beside = beside;
  if (read_design_file(name, tokens, read_back, silent.report) == 0) return true;
  ReadFailure failure = tokens.context.failure;
  if (failure.kind == reason_none) {
    failure.kind = reason_unexplained;
    failure.offset = last_token_offset(tokens);
  }
  const TextPosition position = position_of_offset(tokens, failure.offset);
  reason = "line " + std::to_string(position.line) + ", column " +
           std::to_string(position.column) + ": " + reason_text(failure);
  return false;
}

// Copies the finished temporary file into an output written in place.
bool copy_in_place(const std::string& temporary, const std::string& output_name) {
  std::FILE* from = std::fopen(temporary.c_str(), "rb");
  if (from == nullptr) return false;
  std::FILE* to = std::fopen(output_name.c_str(), "wb");
  if (to == nullptr) {
    std::fclose(from);
    return false;
  }
  std::vector<char> block(whole_file_block);
  bool ok = true;
  size_t got = 0;
  while (ok && (got = std::fread(block.data(), 1, block.size(), from)) > 0)
    ok = std::fwrite(block.data(), 1, got, to) == got;
  if (std::ferror(from)) ok = false;
  std::fclose(from);
  // Flushed apart from the close: not every C library reports a failed
  // flush through fclose.
  if (std::fflush(to) != 0 || std::ferror(to)) ok = false;
  if (std::fclose(to) != 0) ok = false;
  return ok;
}

}  // namespace

bool read_whole_file(const std::string& name, std::string& bytes) {
  bytes.clear();
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) return false;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return false;
  const uintmax_t size = std::filesystem::file_size(name, error);
  if (!error && size < (uintmax_t{1} << 40)) bytes.reserve(static_cast<size_t>(size) + 1);
  // Read straight into the text's own room: one block past the size known,
  // so that a file that grew meanwhile is still read whole.
  for (;;) {
    const size_t had = bytes.size();
    const size_t room = std::max(bytes.capacity() - had, whole_file_block);
    bytes.resize(had + room);
    const size_t got = std::fread(bytes.data() + had, 1, room, file);
    bytes.resize(had + got);
    if (got < room) break;
  }
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

int16_t write_merged_file(const std::string& input_name, const std::string& output_name,
                          const DesignState& design, const MergePlan& plan,
                          DesignState& read_back, Report& report, bool read_back_beside) {
  report_text(report, "#\n# Writing ORVEX ASCII file " + output_name + ".\n");
  InputBytes input;
  if (!input.load(input_name)) {
    report_text(report, "# ERROR: cannot open file " + input_name + " for input.\n");
    return 1;
  }
  const bool in_place = exists_as_non_regular_file(output_name);
  TemporaryFile temporary;
  std::FILE* file = create_temporary_beside(temporary_target(output_name, in_place), false,
                                            temporary.name);
  if (file == nullptr) {
    report_unwritable_output(report, output_name);
    return 1;
  }
  std::string failure;
  if (!write_spliced(file, input.view(), design, plan, failure)) {
    if (failure.empty())
      report_unwritable_output(report, output_name);
    else
      report_text(report, "# ERROR: " + failure + ".\n");
    return 1;
  }
  input.give_back();
  // The file's way to the disk begins while it is read back, so that the
  // rename over the output does not wait for it.
  std::string reason;
  bool read_well = false;
  run_side_by_side(
      !read_back_beside,
      [&] { read_well = reads_back(temporary.name, read_back, read_back_beside, reason); },
      [&] {
        if (read_back_beside) start_writing_to_disk(temporary.name);
      });
  if (!read_well) {
    report_text(report, "# ERROR: the merged file does not read back: " + reason + ".\n");
    return 1;
  }
  if (in_place) {
    if (copy_in_place(temporary.name, output_name)) return 0;
  } else if (replace_with_temporary(temporary.name, output_name)) {
    temporary.name.clear();
    return 0;
  }
  report_unwritable_output(report, output_name);
  return 1;
}

int16_t draw_merged_design(const Options& options, OutputProfile profile, DesignState& merged,
                           Report& report) {
  // The picture draws what the design file of the merged file says: the
  // writer chains the outline and forms the names on the way, so the design
  // file is written first, to a temporary file that is removed again.
  Options translation = options;
  translation.input_name = options.output_name;
  translation.profile = profile;
  std::string temporary;
  std::FILE* file =
      create_temporary_beside(options.svg_name.value_or("picture"), false, temporary);
  if (file != nullptr) {
    std::fclose(file);
    translation.output_name = temporary;
    SilentReport silent;
    write_design_file(translation, merged, silent.report);
    remove_file(temporary);
  }
  return write_picture(translation, merged, report);
}

std::string merge_summary_line(const MergeCounts& counts) {
  return "# Routes merged: " + std::to_string(counts.wires_added) + " wires and " +
         std::to_string(counts.vias_added) + " vias added, " +
         std::to_string(counts.wires_removed) + " wires and " +
         std::to_string(counts.vias_removed) + " vias removed, " +
         std::to_string(counts.wires_kept) + " wires and " + std::to_string(counts.vias_kept) +
         " vias kept.\n";
}
