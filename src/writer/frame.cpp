// The design file frame: creates the file, writes the "(PCB" line, the parser
// and resolution sections, runs the section writers in their fixed order and
// closes the list.
#include "writer/frame.h"

#include "base/output_file.h"
#include "scan/ascii_case.h"
#include "scan/numbers.h"
#include "writer/basic_profile.h"
#include "writer/library.h"
#include "writer/network.h"
#include "writer/padstacks.h"
#include "writer/placement.h"
#include "writer/structure.h"
#include "writer/wiring.h"

namespace {

using SectionWriter = int16_t (*)(DesignState&, DesignStream&, Report&);

// The sections after parser and resolution, in the order they are written.
constexpr SectionWriter section_writers[] = {
    write_structure,       write_placement_section, write_library_section,
    write_network_section, write_wiring,
};

struct Resolution {
  std::string_view unit_word;  // file units, compared ignoring case
  std::string_view line;
  std::string_view basic_line;  // basic routers know inches by their full word
  int16_t decimals;             // the steps per unit of the line, as a power of ten
};

constexpr Resolution resolutions[] = {
    {"in", " (resolution IN 100000)\n", " (resolution inch 100000)\n", 5},
    {"mil", " (resolution MIL 100)\n", " (resolution MIL 100)\n", 2},
    {"mm", " (resolution MM 1000)\n", " (resolution MM 1000)\n", 3},
};

const Resolution* resolution_for(const DesignState& design) {
  const std::string_view units = effective_file_units(design);
  for (const Resolution& resolution : resolutions)
    if (equals_ignore_case(units, resolution.unit_word)) return &resolution;
  return nullptr;
}

void report_unwritable(Report& report, const std::string& name) {
  report_text(report, "\nUnable to write to file " + name + "\n");
}

int16_t write_sections(const Options& options, DesignState& design, DesignStream& stream,
                       Report& report) {
  if (write_parser_section(design, stream, report, options) != 0) return 1;
  if (write_resolution_section(design, stream, report) != 0) return 1;
  // A failed write (a full disk) is reported when the file is closed; every
  // section still runs, so the progress lines do not depend on how much
  // output happened to be buffered when the device filled up.
  for (SectionWriter write_section : section_writers)
    if (write_section(design, stream, report) != 0) return 1;
  return 0;
}

}  // namespace

int16_t write_design_file(const Options& options, DesignState& design, Report& report) {
  const std::string& output_name = *options.output_name;
  DesignStream stream;
  stream.profile = options.profile;
  stream.one_thread = options.one_thread;
  stream.decimals = resolution_decimals(design);
  // Written whole or not at all: a failure leaves an earlier design file of
  // the same name as it was.
  ReplacingOutput output;
  if (!open_replacing_output(stream.out, output, output_name, true)) {
    report_unwritable(report, output_name);
    return 1;
  }
  report_text(report, "#\n# Writing design file " + output_name + ".\n");

  // The design's name is a copy of the input name, quoted like any other
  // name; the input name itself stays as given for the messages.
  std::string design_name = options.input_name.value_or("");
  stream.out.put("(PCB ");
  stream.out.put(quote_name(stream, design_name));
  stream.out.put_char('\n');

  if (write_sections(options, design, stream, report) != 0) {
    abandon_replacing_output(stream.out, output);
    return 1;
  }
  stream.out.put(")\n");
  if (!commit_replacing_output(stream.out, output)) {
    report_unwritable(report, output_name);
    return 1;
  }
  report_text(report, "#\n# The ORVEX to Quorvane translation is complete.\n");
  report_text(report, "# The Quorvane design file is " + output_name + ".\n#\n");
  return 0;
}

int16_t write_parser_section(DesignState& design, DesignStream& stream, Report& report,
                             const Options&) {
  report_text(report, "# Writing parser section.\n");
  TextOut& out = stream.out;
  out.put(" (parser\n");
  out.put("  (host_cad ORVEX)\n");
  out.put("  (host_version 15.00)\n");
  out.put(is_basic(stream) ? "  (string_quote \")\n" : "  (string_quote ')\n");
  for (Layer* layer = design.layers; layer != nullptr; layer = layer->next) {
    if (layer->layer_type != type_signal) continue;
    out.put("  (constant ");
    out.put(quote_name(stream, layer->name));
    out.put_char(' ');
    out.put_int(layer->layer_number);
    out.put(")\n");
  }
  out.put(" )\n");
  return 0;
}

int16_t write_resolution_section(const DesignState& design, DesignStream& stream,
                                 Report& report) {
  report_text(report, "# Writing resolution section.\n");
  if (const Resolution* resolution = resolution_for(design))
    stream.out.put(is_basic(stream) ? resolution->basic_line : resolution->line);
  return 0;
}

int16_t resolution_decimals(const DesignState& design) {
  const Resolution* resolution = resolution_for(design);
  return resolution != nullptr ? resolution->decimals : default_resolution_decimals;
}
