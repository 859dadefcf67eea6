// The splice of the merged file. Removals and insertions are turned into
// byte ranges of the input; the bytes between the lines they touch are copied
// in one piece, and each touched line is rebuilt on its own: a line that the
// removals leave blank goes whole, with its line end; new lines go before a
// list's ")" that stands first on its line, and otherwise the ")" is moved to
// a line of its own after them.
#include "merge/merged_file.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool all_blanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_blank);
}

int64_t size_of(std::string_view input) { return static_cast<int64_t>(input.size()); }

// The offset where the line holding `offset` begins.
int64_t line_start(std::string_view input, int64_t offset) {
  while (offset > 0 && input[static_cast<size_t>(offset - 1)] != '\n') --offset;
  return offset;
}

// The offset just past the line end of the line holding `offset` (the end of
// the input on its last line).
int64_t past_line_end(std::string_view input, int64_t offset) {
  const size_t feed = input.find('\n', static_cast<size_t>(offset));
  return feed == std::string_view::npos ? size_of(input) : static_cast<int64_t>(feed) + 1;
}

// A span of input bytes that leaves the file.
struct Removal {
  int64_t start = 0;
  int64_t end = 0;
};

// New lines that go before the ")" at `at`.
struct Insertion {
  int64_t at = 0;
  std::string lines;         // each with its line end
  std::string close_indent;  // the ")"'s indentation when it needs a line of its own
};

// The lines touched by removals and insertions, with what happens in them.
struct Region {
  int64_t start = 0;
  int64_t end = 0;
  std::vector<Removal> removals;
  std::vector<Insertion> insertions;
};

// A removed text takes the blanks before it on its line along.
Removal removal_of(std::string_view input, const ByteSpan& span) {
  int64_t start = span.open;
  while (start > 0 && is_blank(input[static_cast<size_t>(start - 1)])) --start;
  return {start, span.close + 1};
}

bool span_fits(std::string_view input, const ByteSpan& span) {
  return span.open >= 0 && span.open <= span.close && span.close < size_of(input);
}

// The spans of the removed items, from the recorded places.
int16_t collect_removals(std::string_view input, const BytePlaces& places, const MergePlan& plan,
                         std::vector<Removal>& removals, std::string& failure) {
  std::unordered_map<const void*, ByteSpan> wanted;
  wanted.reserve(plan.removed_wires.size() + plan.removed_vias.size());
  for (const Shape* shape : plan.removed_wires) wanted.emplace(shape, ByteSpan{});
  for (const BoardPad* pad : plan.removed_vias) wanted.emplace(pad, ByteSpan{});
  if (wanted.empty()) return 0;
  auto take = [&](const void* record, const ByteSpan& span) {
    auto found = wanted.find(record);
    if (found != wanted.end()) found->second = span;
  };
  for (const ShapePlace& place : places.shapes) take(place.shape, place.span);
  for (const PadPlace& place : places.pads) take(place.pad, place.span);
  for (const auto& [record, span] : wanted) {
    if (!span_fits(input, span)) {
      failure = "a removed item has no recorded place in the input";
      return 1;
    }
    removals.push_back(removal_of(input, span));
  }
  return 0;
}

// Where the entries of one list go: a list of the input, or a new one.
struct EntryTarget {
  const ListPlace* list = nullptr;  // null: a new list
  PlacedListKind kind = list_layer_contents;
  int16_t layer_number = 0;
  std::vector<const MergeEntry*> entries;
};

bool same_target(const ListPlace& list, const MergeEntry& entry) {
  if (entry.place == entry_multi_layer) return list.kind == list_multi_layer;
  return list.kind == list_layer_contents && list.takes_entries &&
         list.layer_number == entry.layer_number;
}

// The last list of the input that takes the entry, or null.
const ListPlace* last_list_for(const BytePlaces& places, const MergeEntry& entry) {
  for (auto list = places.lists.rbegin(); list != places.lists.rend(); ++list)
    if (same_target(*list, entry)) return &*list;
  return nullptr;
}

// Groups the entries by target, keeping their order within each; targets
// come in the order of their first entry.
std::vector<EntryTarget> group_entries(const BytePlaces& places, const MergePlan& plan) {
  std::vector<EntryTarget> targets;
  std::unordered_map<int32_t, size_t> target_by_key;
  for (const MergeEntry& entry : plan.added) {
    const bool multi = entry.place == entry_multi_layer;
    const int32_t key = multi ? -1 : entry.layer_number;
    auto found = target_by_key.find(key);
    if (found == target_by_key.end()) {
      EntryTarget target;
      target.list = last_list_for(places, entry);
      target.kind = multi ? list_multi_layer : list_layer_contents;
      target.layer_number = multi ? 0 : entry.layer_number;
      found = target_by_key.emplace(key, targets.size()).first;
      targets.push_back(std::move(target));
    }
    targets[found->second].entries.push_back(&entry);
  }
  return targets;
}

void append_entry_lines(std::string& lines, const EntryTarget& target, std::string_view indent,
                        std::string_view line_end) {
  for (const MergeEntry* entry : target.entries) {
    lines.append(indent);
    lines.append(entry->text);
    lines.append(line_end);
  }
}

std::string new_list_head(const EntryTarget& target) {
  if (target.kind == list_multi_layer) return "(multiLayer";
  return "(layerContents (layerNumRef " + std::to_string(target.layer_number) + ")";
}

// The insertions: entries into the lists of the input, and new lists before
// the section's ")".
int16_t collect_insertions(std::string_view input, const BytePlaces& places,
                           const MergePlan& plan, std::vector<Insertion>& insertions,
                           std::string& failure) {
  const std::string_view line_end = new_line_end(input);
  Insertion new_lists;
  for (const EntryTarget& target : group_entries(places, plan)) {
    if (target.list != nullptr) {
      Insertion insertion;
      insertion.at = target.list->close;
      insertion.close_indent = line_indentation(input, target.list->keyword);
      append_entry_lines(insertion.lines, target,
                         item_indentation(input, target.list->keyword, target.list->close),
                         line_end);
      insertions.push_back(std::move(insertion));
      continue;
    }
    if (places.section_close < 0 || places.section_close >= size_of(input)) {
      failure = "the input has no pcbDesign section for the new entries";
      return 1;
    }
    const std::string list_indent =
        item_indentation(input, places.section_keyword, places.section_close);
    new_lists.lines += list_indent + new_list_head(target);
    new_lists.lines.append(line_end);
    append_entry_lines(new_lists.lines, target, list_indent + "  ", line_end);
    new_lists.lines += list_indent + ")";
    new_lists.lines.append(line_end);
  }
  if (!new_lists.lines.empty()) {
    new_lists.at = places.section_close;
    new_lists.close_indent = line_indentation(input, places.section_keyword);
    insertions.push_back(std::move(new_lists));
  }
  return 0;
}

// Sorts the edits into regions of whole lines; edits on a shared line share
// a region.
std::vector<Region> make_regions(std::string_view input, std::vector<Removal> removals,
                                 std::vector<Insertion> insertions) {
  struct Edit {
    int64_t start;
    int64_t end;
    int64_t order;
    bool removal;
    size_t index;
  };
  std::vector<Edit> edits;
  edits.reserve(removals.size() + insertions.size());
  for (size_t i = 0; i < removals.size(); ++i)
    edits.push_back({line_start(input, removals[i].start),
                     past_line_end(input, removals[i].end - 1), removals[i].start, true, i});
  for (size_t i = 0; i < insertions.size(); ++i)
    edits.push_back({line_start(input, insertions[i].at), past_line_end(input, insertions[i].at),
                     insertions[i].at, false, i});
  std::sort(edits.begin(), edits.end(),
            [](const Edit& a, const Edit& b) { return a.order < b.order; });
  std::vector<Region> regions;
  for (const Edit& edit : edits) {
    if (regions.empty() || edit.start >= regions.back().end) {
      regions.push_back({edit.start, edit.end, {}, {}});
    } else {
      regions.back().end = std::max(regions.back().end, edit.end);
    }
    Region& region = regions.back();
    if (edit.removal)
      region.removals.push_back(removals[edit.index]);
    else
      region.insertions.push_back(std::move(insertions[edit.index]));
  }
  return regions;
}

// The line end at the end of a region: "\r\n", "\n" or none.
std::string_view region_line_end(std::string_view input, const Region& region) {
  const size_t end = static_cast<size_t>(region.end);
  if (end == 0 || input[end - 1] != '\n') return {};
  if (end >= 2 && input[end - 2] == '\r' && region.end - 2 >= region.start) return "\r\n";
  return "\n";
}

// Rebuilds the line of one region.
void write_region(std::string_view input, const Region& region, std::string_view new_line,
                  TextOut& out) {
  const std::string_view line_end = region_line_end(input, region);
  const int64_t content_end = region.end - static_cast<int64_t>(line_end.size());
  std::string line;
  bool removed = false;
  int64_t at = region.start;
  auto copy_to = [&](int64_t to) {
    if (to > at) line.append(input.substr(static_cast<size_t>(at), static_cast<size_t>(to - at)));
  };
  size_t next_removal = 0;
  size_t next_insertion = 0;
  while (next_removal < region.removals.size() || next_insertion < region.insertions.size()) {
    const bool take_removal =
        next_insertion == region.insertions.size() ||
        (next_removal < region.removals.size() &&
         region.removals[next_removal].start < region.insertions[next_insertion].at);
    if (take_removal) {
      const Removal& removal = region.removals[next_removal++];
      copy_to(removal.start);
      at = std::max(at, removal.end);
      removed = true;
      continue;
    }
    const Insertion& insertion = region.insertions[next_insertion++];
    copy_to(insertion.at);
    at = std::max(at, insertion.at);
    if (all_blanks(line)) {
      // The ")" begins its line: the new lines go before that line.
      out.put(insertion.lines);
    } else {
      out.put(line);
      out.put(new_line);
      out.put(insertion.lines);
      line = insertion.close_indent;
    }
  }
  copy_to(content_end);
  if (removed && region.insertions.empty() && all_blanks(line)) return;
  out.put(line);
  out.put(line_end);
}

}  // namespace

std::string_view new_line_end(std::string_view input) {
  const size_t feed = input.find('\n');
  if (feed != std::string_view::npos && feed > 0 && input[feed - 1] == '\r') return "\r\n";
  return "\n";
}

std::string line_indentation(std::string_view input, int64_t offset) {
  if (offset < 0 || offset > size_of(input)) return {};
  const int64_t start = line_start(input, offset);
  int64_t end = start;
  while (end < size_of(input) && is_blank(input[static_cast<size_t>(end)])) ++end;
  return std::string(input.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

std::string item_indentation(std::string_view input, int64_t keyword, int64_t close) {
  if (keyword < 0 || close > size_of(input)) return "  ";
  int64_t depth = 0;
  bool line_blank_so_far = false;  // only blanks since the line began
  for (int64_t at = keyword; at < close; ++at) {
    const char c = input[static_cast<size_t>(at)];
    if (c == '\n') {
      line_blank_so_far = true;
      // A comment line holds no items.
      if (at + 1 < close && input[static_cast<size_t>(at + 1)] == '#') {
        const int64_t next = past_line_end(input, at + 1);
        at = next - 1;
      }
      continue;
    }
    if (is_blank(c)) continue;
    if (c == '"') {
      // A quoted part ends at its closing quote or at the line end; a
      // backslash takes the character after it along.
      for (++at; at < close; ++at) {
        const char q = input[static_cast<size_t>(at)];
        if (q == '\\' && at + 1 < close && input[static_cast<size_t>(at + 1)] != '\n') {
          ++at;
        } else if (q == '"') {
          break;
        } else if (q == '\n') {
          --at;
          break;
        }
      }
    } else if (c == '(') {
      if (depth == 0 && line_blank_so_far) return line_indentation(input, at);
      ++depth;
    } else if (c == ')') {
      --depth;
    }
    line_blank_so_far = false;
  }
  return line_indentation(input, keyword) + "  ";
}

int16_t splice_merged_text(std::string_view input, const BytePlaces& places,
                           const MergePlan& plan, TextOut& out, std::string& failure) {
  std::vector<Removal> removals;
  std::vector<Insertion> insertions;
  if (collect_removals(input, places, plan, removals, failure) != 0) return 1;
  if (collect_insertions(input, places, plan, insertions, failure) != 0) return 1;
  const std::vector<Region> regions =
      make_regions(input, std::move(removals), std::move(insertions));
  const std::string_view new_line = new_line_end(input);
  int64_t copied = 0;
  for (const Region& region : regions) {
    out.put(input.substr(static_cast<size_t>(copied), static_cast<size_t>(region.start - copied)));
    write_region(input, region, new_line, out);
    copied = region.end;
  }
  out.put(input.substr(static_cast<size_t>(copied)));
  return 0;
}
