// The top of the design reader: opens the input, checks the header keyword,
// hands each top-level section to its reader and reads the file units of the
// asciiHeader section itself.
#include "reader/frame.h"

#include <new>

#include "reader/item_lists.h"
#include "reader/layers.h"
#include "reader/netlist.h"
#include "reader/styles.h"
#include "scan/ascii_case.h"
#include "scan/numbers.h"
#include "scan/read_failure.h"

namespace {

using SectionReader = int16_t (*)(TokenReader&, DesignState&, Report&);

struct SectionEntry {
  std::string_view keyword;        // compared ignoring case
  std::string_view progress_line;  // written before the section is read
  SectionReader read;
};

const SectionEntry section_table[] = {
    {"asciiHeader", "# Reading asciiHeader section.\n", read_ascii_header},
    {"library", "# Reading library section.\n", read_library_section},
    {"netlist", "# Reading netlist section.\n", read_netlist_section},
    {"pcbDesign", "# Reading pcbDesign section.\n", read_pcb_design},
};

constexpr std::string_view header_keywords[] = {"ORVEX_ASCII", "KelpoMAX_ASCII"};

bool is_header_keyword(std::string_view token) {
  for (std::string_view keyword : header_keywords)
    if (equals_ignore_case(token, keyword)) return true;
  return false;
}

// A section that ends with the input: the reason names the section and the
// line of its "(", and points at the end of input.
void record_end_inside(TokenReader& tokens, std::string_view keyword, int64_t open_offset) {
  if (failure_recorded(tokens) || tokens.kind != token_none) return;
  const TextPosition opened = position_of_offset(tokens, open_offset);
  record_failure_at(tokens, input_end_offset(tokens), reason_file_ends_inside,
                    {keyword, std::to_string(opened.line)});
}

// One section, entered after its keyword; `open_offset` is where its "("
// stands.
int16_t read_section(const std::string& keyword, int64_t open_offset, TokenReader& tokens,
                     DesignState& design, Report& report) {
  for (const SectionEntry& entry : section_table) {
    if (equals_ignore_case(keyword, entry.keyword)) {
      report_text(report, entry.progress_line);
      SectionScope open(tokens, entry.keyword, open_offset);
      if (entry.read(tokens, design, report) == 0) return 0;
      record_end_inside(tokens, entry.keyword, open_offset);
      return 1;
    }
  }
  // Sections of no interest are passed over whole.
  if (skip_to_close(tokens) == 0) return 0;
  record_end_inside(tokens, keyword, open_offset);
  return 1;
}

// One "(fileUnits word)" entry, after its keyword.
int16_t read_file_units(TokenReader& tokens, DesignState& design) {
  ItemScope open(tokens, "fileUnits");
  std::string word;
  if (next_token(tokens, word) != 0) return 1;
  if (!is_unit_word(word)) {
    record_failure(tokens, reason_bad_file_units, {word});
    return 1;
  }
  design.file_units = word;
  return close_follows(tokens) ? 0 : 1;
}

// The sections: top-level lists, until a token that opens none.
int16_t read_sections(TokenReader& tokens, DesignState& design, Report& report) {
  std::string token;
  while (next_token_is(tokens, "(", token) == 0) {
    const int64_t open_offset = last_token_offset(tokens);
    std::string keyword;
    if (next_token(tokens, keyword) != 0) {
      const TextPosition opened = position_of_offset(tokens, open_offset);
      record_failure_at(tokens, input_end_offset(tokens), reason_file_ends_after_open,
                        {std::to_string(opened.line)});
      return 1;
    }
    if (read_section(keyword, open_offset, tokens, design, report) != 0) return 1;
  }
  return 0;
}

// The header keyword, then everything up to the first section's "(".
int16_t read_header(TokenReader& tokens, Report& report) {
  std::string token;
  if (next_token(tokens, token) != 0) {
    record_failure_at(tokens, input_end_offset(tokens), reason_empty_file);
    return 1;
  }
  if (!is_header_keyword(token)) {
    report_text(report, "#\n# ERROR: Input file is not ORVEX ASCII format.\n");
    record_failure(tokens, reason_not_header, {token});
    return 1;
  }
  if (scan_to_token(tokens, "(") != 0) {
    record_failure_at(tokens, input_end_offset(tokens), reason_no_section);
    return 1;
  }
  unread_token(tokens);
  return 0;
}

// Header and sections. A memory shortage met on the way is the reason of
// the failure whatever else was recorded after it, since everything after a
// shortage follows from it.
int16_t read_header_and_sections(TokenReader& tokens, DesignState& design, Report& report) {
  int16_t status = 1;
  try {
    status = (read_header(tokens, report) == 0 && read_sections(tokens, design, report) == 0) ? 0
                                                                                             : 1;
  } catch (const std::bad_alloc&) {
    // A shortage inside a container: the size asked for is not known.
    report_memory_shortage(report, 0);
    status = 1;
  }
  if (status != 0 && report.memory_ran_short) {
    tokens.context.failure = ReadFailure();
    record_failure(tokens, reason_out_of_memory);
  }
  return status;
}

// Board outline objects, when the design has any, are the outline: the lines
// and arcs of the board layer then often draw the same edge again, perhaps
// with gaps, and are dropped so that the outline is not run around twice.
void take_outline_objects_as_outline(DesignState& design) {
  if (design.outline_objects != nullptr) design.outline_shapes = design.outline_objects;
}

}  // namespace

int16_t read_design_file(const std::string& input_name, TokenReader& tokens, DesignState& design,
                         Report& report) {
  if (open_token_reader(tokens, input_name, report) != 0) {
    report_text(report, "#\n# ERROR: cannot open file " + input_name + " for input.\n");
    record_failure_at(tokens, 0, reason_cannot_open);
    return 1;
  }
  configure_token_reader(tokens, '"', '#', "()");
  report_text(report, "#\n# Reading input file " + input_name + ".\n");

  if (read_header_and_sections(tokens, design, report) != 0) {
    // The reader stays open for the report of where the reading failed.
    stop_reading_beside(tokens);
    return 1;
  }
  close_token_reader(tokens);
  take_outline_objects_as_outline(design);

  // Lengths read without file units were taken as mil; the design is
  // written in mil as well.
  if (!design.file_units.has_value()) {
    report_text(report, "# WARNING: No fileUnits in asciiHeader; mil assumed.\n");
    design.file_units = "mil";
  }
  return 0;
}

int16_t read_ascii_header(TokenReader& tokens, DesignState& design, Report&) {
  std::string token;
  int16_t found = 0;
  while ((found = next_token_is(tokens, "(", token)) == 0) {
    std::string keyword;
    if (next_token(tokens, keyword) != 0) return 1;
    if (equals_ignore_case(keyword, "fileUnits")) {
      if (read_file_units(tokens, design) != 0) return 1;
    } else if (skip_to_close(tokens) != 0) {
      return 1;
    }
  }
  if (found == 1 && token == ")") return 0;
  if (found == 1) record_failure(tokens, reason_expected_item, {innermost_place(tokens), token});
  return 1;
}
