// What a session file of the router holds, as far as carrying its routes back
// into the design needs it: the resolutions, the placement it ended with, the
// number of pin swaps, and every wire and via of every net, in file order.
// Numbers are kept as read (in session steps); converting them is the
// merge's work. The words of the wires and vias (figures, layers,
// padstacks: a few distinct ones) are views into the session's set of words,
// and their numbers views into one store of all coordinates, so that a
// session of a million items costs no allocation per item.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// A place in the session file: physical line and byte column, both 1-based.
struct SessionPlace {
  int32_t line = 0;
  int32_t column = 0;
};

// "(resolution UNIT N)": every following number counts steps of 1/N UNIT.
struct SessionResolution {
  bool given = false;
  std::string unit;  // as spelled in the file
  double steps_per_unit = 0.0;
};

enum SessionFigure : int32_t {
  figure_path = 0,   // path, polyline_path
  figure_qarc = 1,   // qarc: xs ys xe ye xc yc
  figure_poly = 2,   // poly, polygon
  figure_other = 3,  // any other figure word: kept only for the warning
};

enum SessionItemKind : int32_t {
  item_wire = 0,
  item_via = 1,
};

// One "(wire ...)" or "(via ...)" of a net.
struct SessionItem {
  SessionItemKind kind = item_wire;
  SessionPlace place;         // of the item's figure (wire) or padstack name (via)
  // Wire: the figure word as read, its layer, width and coordinates (x y pairs).
  SessionFigure figure = figure_path;
  std::string_view figure_word;
  std::string_view layer;
  double width = 0.0;
  std::span<const double> coordinates;
  // Via: its padstack and place (the first two coordinates are x, y).
  std::string_view padstack;
  // "(type WORD)" as read, lowercased; empty when none was given.
  std::string type;
};

struct SessionNet {
  std::string name;
  SessionPlace place;  // of the net's name
  std::vector<SessionItem> items;
};

// "(place REF X Y SIDE ROTATION ...)" inside "(component IMAGE ...)".
struct SessionComponentPlace {
  std::string image;
  std::string reference;
  SessionPlace place;  // of the reference
  double x = 0.0;
  double y = 0.0;
  std::string side;    // "front" or "back", as read
  double rotation = 0.0;
  bool locked = false;
};

// Hashing for a set of words that is searched with views.
struct SessionWordHash {
  using is_transparent = void;
  size_t operator()(std::string_view word) const { return std::hash<std::string_view>()(word); }
};

using SessionWords = std::unordered_set<std::string, SessionWordHash, std::equal_to<>>;

struct Session {
  Session() = default;
  // The items' views point into `words` and `numbers`, whose storage a move
  // keeps and a copy would not.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Session(Session&&) = default;
  Session& operator=(Session&&) = default;

  SessionWords words;           // every figure word, layer and padstack of the items
  std::vector<double> numbers;  // every item's coordinates, in file order
  std::string name;         // after "session"
  std::string base_design;  // empty when not given
  SessionResolution placement_resolution;
  std::vector<SessionComponentPlace> components;
  int32_t pin_swaps = 0;    // number of "(pins ...)" entries of was_is
  bool has_routes = false;
  bool has_network_out = false;
  SessionResolution routes_resolution;
  char string_quote = 0;    // set by "(string_quote C)" in the routes' parser, else 0
  std::vector<std::string> padstacks;  // names of library_out padstacks
  std::vector<SessionNet> nets;
};
