// Reading a router's session file into a Session: the resolutions, the
// placement, the pin swaps and every wire and via of every net. A file that
// does not read is reported with its line, column and reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/session_lines.h"
#include "session/session_records.h"

struct Report;

// Reads the named session file. `design_quote` is the quote character of
// the design file's profile (the apostrophe for the default profile, the
// double quote for the basic one); the double quote always quotes. 0 on
// success; otherwise the error line is already on the report stream and 1
// is returned:
//   "# ERROR: cannot open session file FILE.\n" when it cannot be read;
//   "# ERROR: FILE:LINE:COLUMN: REASON.\n" when it is malformed.
int16_t read_session_file(const std::string& file_name, char design_quote, Session& session,
                          Report& report);
// The same over a text in memory; `file_name` is what the error line names.
int16_t read_session_text(std::string_view text, const std::string& file_name,
                          char design_quote, Session& session, Report& report);
