// The round trip on the sample boards: each is merged with the session its
// router wrote, the merged file is translated again under the same profile,
// and the wiring of that design file must hold the session's copper segment
// for segment and via for via (a session segment may lie on a kept design
// segment that the router split); merging the same session into the merged
// file again changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/report.h"
#include "session/session_reader.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A list of the design file language as a tree: a word, or a list of nodes.
struct Node {
  // Set only for a word; items is used only for a list. A vector of the type inside itself is
  // allowed because it does not need the complete type at this point.
  std::string word;
  std::vector<Node> items;
  bool is_list = false;
};

// Parses the list at `at`; quoted words lose their double quotes.
Node parse_list(std::string_view text, size_t& at) {
  // On entry `at` must stand on the opening bracket, and on return it is just past the matching
  // closing one. It is passed by reference, so after a nested list the outer call continues where
  // the inner one stopped.
  Node list;
  list.is_list = true;
  ++at;  // "("
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++at;
    } else if (c == '(') {
      list.items.push_back(parse_list(text, at));
    } else if (c == ')') {
      ++at;
      // The list (string_quote ") holds a single quote without a partner. This test must come
      // before the one for quoted words, which would search for a second quote and swallow the
      // text up to it.
      return list;
    } else if (list.items.size() == 1 && list.items[0].word == "string_quote") {
      list.items.push_back({std::string(1, c), {}, false});  // the quote character itself
      ++at;
    } else if (c == '"') {
      // Everything up to the next quote is one word, including blanks and brackets.
      const size_t end = text.find('"', at + 1);
      list.items.push_back({std::string(text.substr(at + 1, end - at - 1)), {}, false});
      at = end + 1;
    } else {
      const size_t end = text.find_first_of(" \t\r\n()", at);
      list.items.push_back({std::string(text.substr(at, end - at)), {}, false});
      at = end;
    }
  }
  return list;
}

// Looks only at direct children and returns the first match. The pointer leads into the given tree
// and is valid only as long as that tree.
const Node* child(const Node& list, std::string_view keyword) {
  for (const Node& item : list.items)
    if (item.is_list && !item.items.empty() && item.items[0].word == keyword) return &item;
  return nullptr;
}

struct Segment {
  std::string net, layer;
  double width, x1, y1, x2, y2;
};

struct Via {
  std::string net, padstack;
  double x, y;
};

// Both readers below fill this in the units of the design file, so their results can be compared
// directly. Polygons are only counted and their corners are not kept.
struct Copper {
  std::vector<Segment> segments;
  std::vector<Via> vias;
  size_t polygons = 0;
};

void add_path(Copper& copper, const std::string& net, const std::string& layer, double width,
              const std::vector<double>& xy) {
  // The numbers are x and y in turn, so three points are six numbers and give two segments, at i =
  // 0 and i = 2. Fewer than two points give none.
  for (size_t i = 0; i + 3 < xy.size(); i += 2) {
    // Segments without length are left out on both sides, because the merge does not write them
    // and they would find no partner.
    if (xy[i] == xy[i + 2] && xy[i + 1] == xy[i + 3]) continue;
    copper.segments.push_back({net, layer, width, xy[i], xy[i + 1], xy[i + 2], xy[i + 3]});
  }
}

// The copper with a net of a design file's wiring section.
Copper design_copper(const std::string& text) {
  size_t at = text.find('(');
  const Node pcb = parse_list(text, at);
  Copper copper;
  const Node* wiring = child(pcb, "wiring");
  if (wiring == nullptr) return copper;
  for (const Node& item : wiring->items) {
    if (!item.is_list || item.items.empty()) continue;
    const Node* net = child(item, "net");
    // Copper without a net is skipped, so it does not count as something the session lacks.
    if (net == nullptr) continue;
    const std::string& name = net->items.at(1).word;
    if (item.items[0].word == "via") {
      copper.vias.push_back({name, item.items.at(1).word, std::stod(item.items.at(2).word),
                             std::stod(item.items.at(3).word)});
      continue;
    }
    // The figure comes directly after the first word of the item. In a path the layer and width
    // come next, so the coordinates start at index 3.
    const Node& figure = item.items.at(1);
    if (figure.items[0].word != "path") {
      ++copper.polygons;
      continue;
    }
    std::vector<double> xy;
    for (size_t i = 3; i < figure.items.size(); ++i) xy.push_back(std::stod(figure.items[i].word));
    add_path(copper, name, figure.items[1].word, std::stod(figure.items[2].word), xy);
  }
  return copper;
}

// The session's copper in file units (its resolution's unit is the file unit).
Copper session_copper(const Session& session) {
  // At 100 steps per unit, 100000 becomes 1000. Widths are divided in the same way.
  const double steps = session.routes_resolution.steps_per_unit;
  Copper copper;
  for (const SessionNet& net : session.nets) {
    for (const SessionItem& item : net.items) {
      std::vector<double> xy;
      for (double value : item.coordinates) xy.push_back(value / steps);
      if (item.kind == item_via) {
        copper.vias.push_back({net.name, std::string(item.padstack), xy.at(0), xy.at(1)});
      } else if (item.figure == figure_path) {
        add_path(copper, net.name, std::string(item.layer), item.width / steps, xy);
      } else {
        // Any wire figure other than a path is counted here, the same rule as in design_copper, so
        // the two counts can be compared.
        ++copper.polygons;
      }
    }
  }
  return copper;
}

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// True when the point lies on the segment within the tolerance.
bool on_segment(const Segment& s, double x, double y, double tolerance) {
  // Finds the nearest point of the segment and measures the distance to it. The factor t is held
  // between 0 and 1, so a point past an end is measured to that end: for a segment from 0 0 to 100
  // 0 and the point 101 0, t becomes 1 and the distance is 1. A segment without length is treated
  // as its first point, which avoids a division by zero.
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double length_squared = dx * dx + dy * dy;
  double t = length_squared == 0 ? 0 : ((x - s.x1) * dx + (y - s.y1) * dy) / length_squared;
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(s.x1 + t * dx - x, s.y1 + t * dy - y) <= tolerance;
}

bool same_run(const Segment& a, const Segment& b, double tolerance) {
  return a.net == b.net && a.layer == b.layer && near(a.width, b.width, tolerance);
}

// True when `part` lies on `whole`: equal, or a piece of it.
bool lies_on(const Segment& part, const Segment& whole, double tolerance) {
  // Both ends on a straight segment put all of the part on it, in either direction. The order of
  // the arguments matters: 0 to 50 lies on 0 to 100, but not the reverse.
  return same_run(part, whole, tolerance) && on_segment(whole, part.x1, part.y1, tolerance) &&
         on_segment(whole, part.x2, part.y2, tolerance);
}

struct Sample {
  const char* name;
  double tolerance;  // one step of the resolution
};

class RoundTrip : public ::testing::TestWithParam<Sample> {};

TEST_P(RoundTrip, MergedFileTranslatesToTheSessionsCopper) {
  const Sample& sample = GetParam();
  const std::string name = sample.name;
  const fs::path cases = fs::path(PROJECT_SOURCE_DIR) / "tests" / "e2e" / ("merge_sample_" + name);
  // The program runs on copies in a scratch directory, so the sample files stay as they are.
  ScratchDir scratch;
  const fs::path input = scratch.dir / (name + ".pcb");
  const fs::path session = scratch.dir / (name + ".ses");
  fs::copy_file(cases / (name + ".pcb"), input);
  fs::copy_file(cases / (name + ".ses"), session);
  const fs::path merged = scratch.dir / "merged.pcb";
  const fs::path again = scratch.dir / "again.pcb";
  const fs::path design = scratch.dir / "merged.dsn";
  const std::string log = (scratch.dir / "run.log").string();
  // The steps build on each other's output files, so a failed run ends the test at once.
  ASSERT_EQ(run_translator_on({input.string(), "-session", session.string(), "-profile", "basic",
                               "-o", merged.string(), "-log", log}),
            0);
  ASSERT_EQ(run_translator_on({merged.string(), "-session", session.string(), "-profile",
                               "basic", "-o", again.string(), "-log", log}),
            0);
  // The second merge took the merged file as its input. Equal bytes show that the merge finds its
  // own entries again and neither removes nor doubles them.
  EXPECT_EQ(read_file(again), read_file(merged)) << "merging again changed the file";
  // Without a session this is the plain translation, so the wiring is judged by what it gives and
  // not by the merge's own counts.
  ASSERT_EQ(run_translator_on(
                {merged.string(), "-profile", "basic", "-o", design.string(), "-log", log}),
            0);

  Session read;
  Report report;
  ASSERT_EQ(read_session_file(session.string(), '"', read, report), 0);
  const Copper routed = session_copper(read);
  const Copper written = design_copper(read_file(design));
  const double tolerance = sample.tolerance;

  for (const Segment& s : routed.segments) {
    bool found = false;
    for (const Segment& d : written.segments) found = found || lies_on(s, d, tolerance);
    EXPECT_TRUE(found) << name << ": session segment of net " << s.net << " on " << s.layer
                       << " (" << s.x1 << " " << s.y1 << ") (" << s.x2 << " " << s.y2
                       << ") is not in the design file";
  }
  // The reverse search finds wires that should have been removed. The arguments keep their order,
  // because a kept segment may be longer than the session's pieces: it passes when at least one of
  // them lies on it.
  for (const Segment& d : written.segments) {
    bool found = false;
    for (const Segment& s : routed.segments) found = found || lies_on(s, d, tolerance);
    EXPECT_TRUE(found) << name << ": design file segment of net " << d.net << " on " << d.layer
                       << " (" << d.x1 << " " << d.y1 << ") (" << d.x2 << " " << d.y2
                       << ") is not in the session";
  }
  auto same_via = [&](const Via& a, const Via& b) {
    return a.net == b.net && a.padstack == b.padstack && near(a.x, b.x, tolerance) &&
           near(a.y, b.y, tolerance);
  };
  for (const Via& v : routed.vias) {
    bool found = false;
    for (const Via& w : written.vias) found = found || same_via(v, w);
    EXPECT_TRUE(found) << name << ": session via " << v.padstack << " of net " << v.net << " at "
                       << v.x << " " << v.y << " is not in the design file";
  }
  // The loop above shows that each session via is in the file, and equal totals then rule out
  // additional ones.
  EXPECT_EQ(written.vias.size(), routed.vias.size()) << name;
  EXPECT_EQ(written.polygons, routed.polygons) << name;
}

INSTANTIATE_TEST_SUITE_P(Samples, RoundTrip,
                         ::testing::Values(Sample{"basic", 0.01}, Sample{"demo", 0.01},
                                           Sample{"random5-inch", 0.00001},
                                           Sample{"scale10-mm", 0.001},
                                           Sample{"scale12-mil", 0.01}),
                         [](const auto& info) {
                           // Names of parameterized tests may hold only letters, digits and
                           // underscores, so random5-inch becomes random5_inch.
                           std::string label = info.param.name;
                           for (char& c : label)
                             if (c == '-') c = '_';
                           return label;
                         });

}  // namespace
