// Writes the session file a router would write after routing a design file
// without changing it: every component at its place, and every wire and via
// of the design file's wiring under its net, for timing the merge on large
// boards:
//   generate_session board.dsn > board.ses
// The numbers are written in steps of the design file's resolution. Wires of
// one net, layer and width that meet end to end, one after another in the
// wiring, are joined into one path, as a router joins its segments.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Tokens of the design file: "(", ")", quoted strings and words. A quoted
// string keeps its quotes, so that it is written back as read.

struct Tokens {
  std::string_view text;
  size_t at = 0;
  char quote = '"';
  bool after_string_quote = false;

  static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  // The next token; empty at the end of the text.
  std::string_view next() {
    while (at < text.size() && is_blank(text[at])) ++at;
    if (at >= text.size()) return {};
    const size_t start = at;
    const char c = text[at];
    if (c == '(' || c == ')') {
      ++at;
      return text.substr(start, 1);
    }
    if (c == quote && !after_string_quote) {
      ++at;
      while (at < text.size() && text[at] != quote) ++at;
      if (at < text.size()) ++at;
      return text.substr(start, at - start);
    }
    while (at < text.size() && !is_blank(text[at]) && text[at] != '(' && text[at] != ')') ++at;
    return text.substr(start, at - start);
  }
};

// A list read whole: its words, and its lists in the order they came.
struct List {
  std::vector<std::string_view> words;
  std::vector<List> lists;
};

// After a "(": the list up to its ")".
bool read_rest_of_list(Tokens& tokens, List& list) {
  for (;;) {
    const std::string_view token = tokens.next();
    if (token.empty()) return false;
    if (token == ")") return true;
    if (token == "(") {
      list.lists.emplace_back();
      if (!read_rest_of_list(tokens, list.lists.back())) return false;
      continue;
    }
    if (list.words.size() == 1 && list.words[0] == "string_quote") tokens.quote = token[0];
    list.words.push_back(token);
    tokens.after_string_quote = token == "string_quote";
  }
}

// After a "(" and its first word: every list inside handed to `each` with
// its first word, then read or skipped by it, up to the list's ")".
bool for_each_list(Tokens& tokens,
                   const std::function<bool(std::string_view word, Tokens& tokens)>& each) {
  for (;;) {
    const std::string_view token = tokens.next();
    if (token.empty()) return false;
    if (token == ")") return true;
    if (token != "(") continue;
    const std::string_view word = tokens.next();
    if (word.empty()) return false;
    if (word == "(") return false;
    if (!each(word, tokens)) return false;
  }
}

// After a "(" and its first word: skips to the list's ")".
bool skip_list(Tokens& tokens) {
  List ignored;
  return read_rest_of_list(tokens, ignored);
}

// ---------------------------------------------------------------------------
// Numbers in steps of the resolution.

struct Steps {
  double per_unit = 1.0;

  std::string of(std::string_view number) const {
    const double value = std::strtod(std::string(number).c_str(), nullptr);
    const double steps = std::round(value * per_unit);
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", steps == 0.0 ? 0.0 : steps);
    return text;
  }
};

std::string rotation_text(std::string_view number) {
  double degrees = std::fmod(std::strtod(std::string(number).c_str(), nullptr), 360.0);
  if (degrees < 0.0) degrees += 360.0;
  char text[64];
  std::snprintf(text, sizeof text, "%g", degrees);
  return text;
}

// ---------------------------------------------------------------------------
// What the session holds.

struct Place {
  std::string reference;
  std::string x;
  std::string y;
  std::string side;
  std::string rotation;
};

struct Component {
  std::string image;
  std::vector<Place> places;
};

// A wire as a path of points (x y texts in steps), or another figure whose
// numbers are written as they come.
struct Wire {
  std::string figure;
  std::string layer;
  std::string width;
  std::vector<std::string> numbers;
  std::string type;
};

struct Via {
  std::string padstack;
  std::string x;
  std::string y;
  std::string type;
};

struct NetItem {
  bool is_via = false;
  Wire wire;
  Via via;
};

struct Net {
  std::string name;
  std::vector<NetItem> items;
};

struct Session {
  std::string unit = "mil";
  Steps steps;
  std::string steps_text = "1";
  std::vector<Component> components;
  std::vector<Net> nets;
  std::unordered_map<std::string, size_t> net_index;

  Net& net(std::string_view name) {
    auto [slot, inserted] = net_index.try_emplace(std::string(name), nets.size());
    if (inserted) nets.push_back(Net{std::string(name), {}});
    return nets[slot->second];
  }
};

std::string_view word_of(const List& list, size_t index) {
  return index < list.words.size() ? list.words[index] : std::string_view{};
}

const List* list_named(const List& list, std::string_view word) {
  for (const List& inner : list.lists)
    if (word_of(inner, 0) == word) return &inner;
  return nullptr;
}

void read_place(const List& list, const Session& session, Component& component) {
  if (list.words.size() < 6) return;
  component.places.push_back(Place{std::string(list.words[1]), session.steps.of(list.words[2]),
                                   session.steps.of(list.words[3]), std::string(list.words[4]),
                                   rotation_text(list.words[5])});
}

bool read_placement(Tokens& tokens, Session& session) {
  return for_each_list(tokens, [&](std::string_view word, Tokens& inner) {
    if (word != "component") return skip_list(inner);
    List component;
    if (!read_rest_of_list(inner, component)) return false;
    Component read{std::string(word_of(component, 0)), {}};
    for (const List& place : component.lists)
      if (word_of(place, 0) == "place") read_place(place, session, read);
    session.components.push_back(std::move(read));
    return true;
  });
}

std::string type_of(const List& item) {
  const List* type = list_named(item, "type");
  return type == nullptr ? std::string() : std::string(word_of(*type, 1));
}

// The last path of the net, when the wire's single segment meets its end or
// its start on the same layer, width and type.
bool joined(Net& net, const Wire& wire) {
  if (net.items.empty() || net.items.back().is_via || wire.figure != "path" ||
      wire.numbers.size() != 4)
    return false;
  Wire& last = net.items.back().wire;
  if (last.figure != "path" || last.layer != wire.layer || last.width != wire.width ||
      last.type != wire.type || last.numbers.size() < 4)
    return false;
  const std::vector<std::string>& n = last.numbers;
  const std::vector<std::string>& w = wire.numbers;
  if (n[n.size() - 2] == w[0] && n[n.size() - 1] == w[1]) {
    last.numbers.push_back(w[2]);
    last.numbers.push_back(w[3]);
    return true;
  }
  if (n[0] == w[2] && n[1] == w[3]) {
    last.numbers.insert(last.numbers.begin(), {w[0], w[1]});
    return true;
  }
  return false;
}

void read_wire(const List& list, Session& session) {
  const List* net = list_named(list, "net");
  if (net == nullptr || list.lists.empty()) return;
  const List& figure = list.lists.front();
  if (figure.words.size() < 3) return;
  Wire wire;
  wire.figure = std::string(figure.words[0]);
  wire.layer = std::string(figure.words[1]);
  wire.width = session.steps.of(figure.words[2]);
  for (size_t i = 3; i < figure.words.size(); ++i)
    wire.numbers.push_back(session.steps.of(figure.words[i]));
  wire.type = type_of(list);
  Net& into = session.net(word_of(*net, 1));
  if (joined(into, wire)) return;
  into.items.push_back(NetItem{false, std::move(wire), {}});
}

void read_via(const List& list, Session& session) {
  const List* net = list_named(list, "net");
  if (net == nullptr || list.words.size() < 4) return;
  Via via{std::string(list.words[1]), session.steps.of(list.words[2]),
          session.steps.of(list.words[3]), type_of(list)};
  session.net(word_of(*net, 1)).items.push_back(NetItem{true, {}, std::move(via)});
}

bool read_wiring(Tokens& tokens, Session& session) {
  return for_each_list(tokens, [&](std::string_view word, Tokens& inner) {
    if (word != "wire" && word != "via") return skip_list(inner);
    List item;
    item.words.push_back(word);
    if (!read_rest_of_list(inner, item)) return false;
    if (word == "wire") {
      read_wire(item, session);
    } else {
      read_via(item, session);
    }
    return true;
  });
}

bool read_resolution(Tokens& tokens, Session& session) {
  List resolution;
  if (!read_rest_of_list(tokens, resolution) || resolution.words.size() < 2) return false;
  session.unit.clear();
  for (char c : resolution.words[0])
    session.unit.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  session.steps_text = std::string(resolution.words[1]);
  session.steps.per_unit = std::strtod(session.steps_text.c_str(), nullptr);
  return session.steps.per_unit > 0.0;
}

bool read_design(Tokens& tokens, Session& session) {
  if (tokens.next() != "(" || tokens.next().empty()) return false;
  return for_each_list(tokens, [&](std::string_view word, Tokens& inner) {
    if (word == "resolution") return read_resolution(inner, session);
    if (word == "placement") return read_placement(inner, session);
    if (word == "wiring") return read_wiring(inner, session);
    if (word == "parser") {
      List parser;
      return read_rest_of_list(inner, parser);
    }
    return skip_list(inner);
  });
}

// ---------------------------------------------------------------------------
// Writing.

void write_numbers(std::string& out, const std::vector<std::string>& numbers) {
  for (size_t i = 0; i + 1 < numbers.size(); i += 2)
    out += "            " + numbers[i] + " " + numbers[i + 1] + "\n";
}

void write_type(std::string& out, const std::string& type) {
  if (!type.empty()) out += "          (type " + type + ")\n";
}

void write_item(std::string& out, const NetItem& item) {
  if (item.is_via) {
    out += "        (via " + item.via.padstack + " " + item.via.x + " " + item.via.y + "\n";
    write_type(out, item.via.type);
    out += "        )\n";
    return;
  }
  const Wire& wire = item.wire;
  out += "        (wire\n          (" + wire.figure + " " + wire.layer + " " + wire.width + "\n";
  write_numbers(out, wire.numbers);
  out += "          )\n";
  write_type(out, wire.type);
  out += "        )\n";
}

void write_session(std::FILE* out, const std::string& name, const Session& session) {
  const std::string resolution = "(resolution " + session.unit + " " + session.steps_text + ")";
  std::string text = "(session \"" + name + ".ses\"\n  (base_design \"" + name + ".dsn\")\n";
  text += "  (placement\n    " + resolution + "\n";
  for (const Component& component : session.components) {
    text += "    (component " + component.image + "\n";
    for (const Place& place : component.places)
      text += "      (place " + place.reference + " " + place.x + " " + place.y + " " + place.side +
              " " + place.rotation + ")\n";
    text += "    )\n";
  }
  text += "  )\n  (was_is\n  )\n  (routes\n    " + resolution + "\n    (network_out\n";
  std::fwrite(text.data(), 1, text.size(), out);
  for (const Net& net : session.nets) {
    text = "      (net " + net.name + "\n";
    for (const NetItem& item : net.items) write_item(text, item);
    text += "      )\n";
    std::fwrite(text.data(), 1, text.size(), out);
  }
  std::fputs("    )\n  )\n)\n", out);
}

// The file's name without folder and extension.
std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_session DESIGN_FILE > SESSION_FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "generate_session: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Tokens tokens{text};
  Session session;
  if (!read_design(tokens, session)) {
    std::fprintf(stderr, "generate_session: %s is no design file this generator reads\n", argv[1]);
    return 1;
  }
  write_session(stdout, base_name(argv[1]), session);
  return std::ferror(stdout) ? 1 : 0;
}
