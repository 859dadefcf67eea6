// Texts of the entries a merge adds to the ORVEX file.
#include "merge/merge_entries.h"

#include <cmath>
#include <initializer_list>

#include "merge/merge_geometry.h"

namespace {

// Texts are appended piece by piece.
void append_all(std::string& text, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) text.append(piece);
}

void append_point(std::string& text, const EntryPoint& point) {
  append_all(text, {"(pt ", point.x, " ", point.y, ")"});
}

void append_net_ref(std::string& text, const std::string& net) {
  append_all(text, {"(netNameRef ", quoted_orvex_name(net), ") )"});
}

// An angle in degrees, rounded to six places; a whole turn is no angle of
// its own and becomes 0.
std::string angle_text(double degrees) {
  std::string text = plain_decimal(degrees, 6);
  if (text == "360") text = "0";
  return text;
}

// The number of steps of the session, whole when the scale writes whole
// steps: what the merged file's numbers stand for.
double step_count(const SessionScale& scale, double steps) {
  return scale.exact ? std::round(steps) : steps;
}

}  // namespace

EntryPoint entry_point(const SessionScale& scale, std::span<const double> numbers,
                       size_t index) {
  return EntryPoint{session_number_text(scale, numbers[2 * index]),
                    session_number_text(scale, numbers[2 * index + 1])};
}

// A double quote inside a name read from the ORVEX file always came with the
// backslash before it, so the name between double quotes reads back as the
// same name.
std::string quoted_orvex_name(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text.push_back('"');
  text.append(name);
  text.push_back('"');
  return text;
}

MergeEntry line_entry(int16_t layer_number, const EntryPoint& a, const EntryPoint& b,
                      const std::string& width, const std::string& net) {
  MergeEntry entry;
  entry.place = entry_on_layer;
  entry.layer_number = layer_number;
  entry.text = "(line ";
  append_point(entry.text, a);
  entry.text += ' ';
  append_point(entry.text, b);
  append_all(entry.text, {" (width ", width, ") "});
  append_net_ref(entry.text, net);
  return entry;
}

std::optional<MergeEntry> arc_entry(const SessionScale& scale, const SessionItem& qarc,
                                    int16_t layer_number, const std::string& net) {
  const std::span<const double> n = qarc.coordinates;
  const Vec start{step_count(scale, n[0]), step_count(scale, n[1])};
  const Vec end{step_count(scale, n[2]), step_count(scale, n[3])};
  const Vec centre{step_count(scale, n[4]), step_count(scale, n[5])};
  const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
  if (start == end || !(radius > 0.0)) return std::nullopt;
  // Angles do not change with the scale, so they come from the step counts.
  const ArcAngles angles = arc_angles(centre, start, end);
  MergeEntry entry;
  entry.place = entry_on_layer;
  entry.layer_number = layer_number;
  entry.text = "(arc ";
  append_point(entry.text, entry_point(scale, n, 2));
  append_all(entry.text, {" (radius ", session_number_text(scale, radius), ") (startAngle ",
                          angle_text(angles.start), ") (sweepAngle ", angle_text(angles.sweep),
                          ") (width ", session_number_text(scale, qarc.width), ") "});
  append_net_ref(entry.text, net);
  return entry;
}

MergeEntry poly_entry(const SessionScale& scale, const SessionItem& poly, int16_t layer_number,
                      const std::string& net) {
  MergeEntry entry;
  entry.place = entry_on_layer;
  entry.layer_number = layer_number;
  entry.text = "(pcbPoly";
  for (size_t i = 0; 2 * i + 1 < poly.coordinates.size(); ++i) {
    entry.text += ' ';
    append_point(entry.text, entry_point(scale, poly.coordinates, i));
  }
  entry.text += ' ';
  append_net_ref(entry.text, net);
  return entry;
}

MergeEntry via_entry(const SessionScale& scale, const SessionItem& via, const PadStyle& style,
                     const std::string& net) {
  const bool pad = (style.flags & pad_style) != 0;
  MergeEntry entry;
  entry.place = entry_multi_layer;
  append_all(entry.text, {pad ? "(pad (padStyleRef " : "(via (viaStyleRef ",
                          quoted_orvex_name(style.lookup_name), ") "});
  append_point(entry.text, entry_point(scale, via.coordinates, 0));
  entry.text += ' ';
  append_net_ref(entry.text, net);
  return entry;
}
