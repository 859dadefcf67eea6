// The shape of the source tree: no unit (a header with its source file)
// reaches itself through its includes, the driver is included by nothing
// below it, and no source file grows past a thousand lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path source_root = fs::path(PROJECT_SOURCE_DIR) / "src";

// "room/name" of a file below src/, without its extension.
std::string unit_of(const fs::path& file) {
  fs::path relative = fs::relative(file, source_root);
  relative.replace_extension();
  return relative.generic_string();
}

// The units each unit includes by a quoted include, itself left out.
std::map<std::string, std::set<std::string>> include_graph() {
  std::map<std::string, std::set<std::string>> graph;
  for (const auto& entry : fs::recursive_directory_iterator(source_root)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".h" && file.extension() != ".cpp") continue;
    const std::string unit = unit_of(file);
    graph[unit];
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      const size_t open = line.find("#include \"");
      if (open != 0) continue;
      const size_t close = line.find('"', open + 10);
      if (close == std::string::npos) continue;
      fs::path target(line.substr(open + 10, close - open - 10));
      target.replace_extension();
      if (target.generic_string() != unit) graph[unit].insert(target.generic_string());
    }
  }
  return graph;
}

// A path of units from `from` back to itself, or empty when there is none.
std::vector<std::string> circle_through(const std::map<std::string, std::set<std::string>>& graph,
                                        const std::string& from) {
  std::map<std::string, std::string> came_from;
  std::vector<std::string> queue{from};
  for (size_t at = 0; at < queue.size(); ++at) {
    auto found = graph.find(queue[at]);
    if (found == graph.end()) continue;
    for (const std::string& next : found->second) {
      if (next == from) {
        std::vector<std::string> path{from};
        for (std::string back = queue[at]; back != from; back = came_from[back])
          path.insert(path.begin() + 1, back);
        path.push_back(from);
        return path;
      }
      if (came_from.emplace(next, queue[at]).second) queue.push_back(next);
    }
  }
  return {};
}

std::string joined(const std::vector<std::string>& units) {
  std::string text;
  for (const std::string& unit : units) text += (text.empty() ? "" : " -> ") + unit;
  return text;
}

}  // namespace

TEST(House, NoUnitReachesItselfThroughItsIncludes) {
  const auto graph = include_graph();
  ASSERT_FALSE(graph.empty());
  for (const auto& [unit, targets] : graph) {
    EXPECT_TRUE(circle_through(graph, unit).empty()) << joined(circle_through(graph, unit));
  }
}

TEST(House, OnlyTheDriverIncludesTheDriver) {
  for (const auto& [unit, targets] : include_graph()) {
    if (unit.rfind("driver/", 0) == 0) continue;
    for (const std::string& target : targets)
      EXPECT_NE(target.rfind("driver/", 0), 0u) << unit << " includes " << target;
  }
}

TEST(House, NoSourceFileIsOverAThousandLines) {
  for (const auto& entry : fs::recursive_directory_iterator(source_root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    size_t lines = 0;
    std::string line;
    while (std::getline(in, line)) lines++;
    EXPECT_LE(lines, 1000u) << entry.path().generic_string();
  }
}
