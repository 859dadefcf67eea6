// Stand-in for the session reader's error and warning lines until it lands.
#pragma once

#include <string>
#include <string_view>

#include "driver/report.h"
#include "session/session_records.h"

// Formats a session problem as one report line, a severity tag followed by file name, line and
// column, and hands it to report_text; neither function returns a status, so the caller decides
// whether to go on.
inline void report_session_failure(Report& report, const std::string& file_name,
                                   SessionPlace place, std::string_view reason) {
  report_text(report, "# ERROR: " + file_name + ":" + std::to_string(place.line) + ":" +
                          std::to_string(place.column) + ": " + std::string(reason) + ".\n");
}

inline void report_session_warning(Report& report, const std::string& file_name,
                                   SessionPlace place, std::string_view text) {
  // Unlike a failure's reason, the text gets only the line feed, so any closing punctuation has to
  // come with it.
  report_text(report, "# WARNING: " + file_name + ":" + std::to_string(place.line) + ":" +
                          std::to_string(place.column) + ": " + std::string(text) + "\n");
}
