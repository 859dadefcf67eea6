// The report stream (console or log file) and the numbered message catalogue.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/text_out.h"

enum MessageNumber : int32_t {
  msg_memory_shortage = 1,
  msg_cannot_open_for_read = 13,
  msg_reading_aborted = 16,
  msg_unknown_via_style = 17,
  msg_no_board_outline = 18,
  msg_text_on_signal_layer = 19,
};

// Where every comment line of a run goes: standard output until a log file
// has been opened, the log file from then on.
struct Report {
  TextOut console;
  TextOut log;
  bool log_open = false;
  // Set once message 1 has been printed: memory ran short.
  bool memory_ran_short = false;

  Report();
  TextOut& stream() { return log_open ? log : console; }
};

// Writes text to the report stream as it is and flushes it.
void report_text(Report& report, std::string_view text);

// Writes catalogue message `number` with its arguments, each already turned
// into text, substituted in the catalogue's order. Message 16 takes two
// arguments (file name, line number) and adds the free-memory figure itself.
void report_message(Report& report, int32_t number,
                    std::initializer_list<std::string_view> args = {});

// Message 1 for a request of `size` bytes.
void report_memory_shortage(Report& report, long long size);
