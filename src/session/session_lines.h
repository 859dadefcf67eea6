// The error and warning lines that name a place of a session file, and a
// token or name as those lines show it.
#pragma once

#include <string>
#include <string_view>

#include "session/session_records.h"

struct Report;

// "# ERROR: FILE:LINE:COLUMN: REASON.\n" on the report stream.
void report_session_failure(Report& report, const std::string& file_name, SessionPlace place,
                            std::string_view reason);
// "# WARNING: FILE:LINE:COLUMN: TEXT\n" on the report stream; the text
// carries its own final period.
void report_session_warning(Report& report, const std::string& file_name, SessionPlace place,
                            std::string_view text);
// A token or name as a reason shows it: in double quotes, cut to 40 bytes
// with "..." after a cut, bytes below 32 and above 126 as \xHH.
std::string printable_session_token(std::string_view token);
