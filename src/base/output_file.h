// An output file written whole or not at all: the text goes to a temporary
// file in the output's folder, which replaces the output only once it is
// complete, so a failed run leaves an existing output as it was and no
// partial file behind. An output that exists and is not a regular file (a
// device, a pipe) is written in place.
#pragma once

#include <string>

#include "base/text_out.h"

// One output being written. A temporary file still there when the record
// ends (a run cut short by a memory shortage) is abandoned then.
struct ReplacingOutput {
  TextOut* out = nullptr;
  std::string target;
  std::string temporary;  // empty while none exists, and when written in place

  ReplacingOutput() = default;
  ReplacingOutput(const ReplacingOutput&) = delete;
  ReplacingOutput& operator=(const ReplacingOutput&) = delete;
  ~ReplacingOutput();
};

// Opens `out` on a temporary file beside `target`, or on `target` itself when
// that exists and is not a regular file, or when no temporary file can be
// made in its folder. False when the output cannot be written: `target` is
// an existing file that cannot be opened for writing, or nothing can be
// created. `text` asks for a text file where the system makes a difference.
bool open_replacing_output(TextOut& out, ReplacingOutput& output, const std::string& target,
                           bool text);
// Closes `out` and puts the temporary file in the place of the target,
// keeping the permission bits of a file it replaces. False when a write,
// the close or the replacement failed; the temporary file is removed then.
bool commit_replacing_output(TextOut& out, ReplacingOutput& output);
// Closes `out` and removes the temporary file; the target stays as it was.
// An output written in place stays as far as it was written.
void abandon_replacing_output(TextOut& out, ReplacingOutput& output);
