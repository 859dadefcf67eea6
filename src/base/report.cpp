// The report stream of a run and the numbered message catalogue shared by the
// reader, the writer and the driver.
#include "base/report.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

struct CatalogueEntry {
  int32_t number;
  const char* name;
  // Each "%s", "%d", "%ld" or "%lu" takes the next argument in order.
  std::string_view text;
};

// Looked up by number, so the order of the rows carries no meaning. The conversions only mark
// where an argument goes: every argument arrives as text, and "%d" and "%lu" format nothing
// themselves.
constexpr CatalogueEntry catalogue[] = {
    {msg_memory_shortage, "msg_memory_shortage",
     "# ERROR: memory shortage - could not allocate %d bytes.\n"},
    {msg_cannot_open_for_read, "msg_cannot_open_for_read",
     "# ERROR: cannot open file %s for read access.\n"},
    {msg_reading_aborted, "msg_reading_aborted",
     "# ERROR: reading of file %s aborted on line %ld.  %lu bytes free.\n"},
    {msg_unknown_via_style, "msg_unknown_via_style",
     "# ERROR: net %s's VIASTYLE attribute references unknown style: %s.\n"},
    {msg_no_board_outline, "msg_no_board_outline",
     "# ERROR: No board outline.  Make sure the board layer is enabled and the outline is "
     "contiguous.\n"},
    {msg_text_on_signal_layer, "msg_text_on_signal_layer",
     "# WARNING: Text on signal layer ignored.\n"},
};

// Numbers without a row are reported up to this one and dropped silently above it: 2 prints "#
// ERROR: Message 2 not defined.", 101 prints nothing.
constexpr int32_t highest_reported_number = 100;

const CatalogueEntry* find_entry(int32_t number) {
  for (const CatalogueEntry& entry : catalogue)
    if (entry.number == number) return &entry;
  return nullptr;
}

// Length of the conversion at text[pos] ("%s", "%d", "%ld", "%lu"), 0 if none.
size_t conversion_length(std::string_view text, size_t pos) {
  // The length check comes before the next character is read, so a "%" at the very end counts as
  // plain text.
  if (text[pos] != '%' || pos + 1 >= text.size()) return 0;
  char next = text[pos + 1];
  if (next == 's' || next == 'd') return 2;
  if (next == 'l' && pos + 2 < text.size() && (text[pos + 2] == 'd' || text[pos + 2] == 'u'))
    return 3;
  return 0;
}

// Walks the text once and never rescans what it inserts, so a "%s" inside a file name is printed
// as it stands. A conversion with no argument left disappears from the output, and surplus
// arguments are ignored.
std::string fill_in(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t length = conversion_length(text, pos);
    if (length == 0) {
      out.push_back(text[pos]);
      ++pos;
      continue;
    }
    if (arg != args.end()) {
      out.append(*arg);
      ++arg;
    }
    pos += length;
  }
  return out;
}

}  // namespace

Report::Report() { console.attach(stdout); }

// Flushing after each text hands a message to the stream at once instead of leaving it in the
// buffer while the run goes on.
void report_text(Report& report, std::string_view text) {
  TextOut& stream = report.stream();
  stream.put(text);
  stream.flush();
}

void report_message(Report& report, int32_t number,
                    std::initializer_list<std::string_view> args) {
  const CatalogueEntry* entry = find_entry(number);
  if (entry == nullptr) {
    if (number <= highest_reported_number)
      report_text(report, "# ERROR: Message " + std::to_string(number) + " not defined.\n");
    return;
  }
  // The flag is set before printing, so it holds even when the write itself fails.
  if (number == msg_memory_shortage) report.memory_ran_short = true;
  if (number == msg_reading_aborted) {
    // The free-memory figure is the one at the moment of printing.
    std::string_view name = args.size() > 0 ? args.begin()[0] : std::string_view();
    std::string_view line = args.size() > 1 ? args.begin()[1] : std::string_view("0");
    // Kept in a named string because the argument list holds only views, which must stay valid
    // until the text is filled in.
    std::string free_bytes = std::to_string(available_memory());
    report_text(report, fill_in(entry->text, {name, line, free_bytes}));
    return;
  }
  report_text(report, fill_in(entry->text, args));
}

void report_memory_shortage(Report& report, long long size) {
  report_message(report, msg_memory_shortage, {std::to_string(size)});
}
