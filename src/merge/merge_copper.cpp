// Planning the routed copper of a merge. The design's routed items are what
// its design file's wiring section holds; each one on a net that may be
// ripped up stays only when the session holds it. The session's copper is
// then added wherever no kept item covers or holds it, in session order.
#include "merge/merge_copper.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "merge/merge_entries.h"
#include "merge/merge_geometry.h"
#include "merge/merge_written.h"
#include "merge/side_by_side.h"
#include "session/session_reader.h"
#include "writer/basic_profile.h"
#include "writer/shapes.h"
#include "writer/wiring.h"

namespace {

// ---------------------------------------------------------------------------
// The session's copper, with its names resolved and numbers in file units.

enum class CopperKind { path, qarc, poly, via };

struct SessionCopper {
  CopperKind kind = CopperKind::path;
  const SessionItem* item = nullptr;
  const Net* net = nullptr;
  const Layer* layer = nullptr;     // wires
  const PadStyle* style = nullptr;  // vias
  double width = 0.0;
  std::span<const Vec> points;  // in the list's store of points
};

// The session's copper, its points in one store that is never moved.
struct SessionCopperList {
  std::vector<Vec> points;
  std::vector<SessionCopper> pieces;
};

// The cells of the point grids, in tolerances: wide enough that a query
// mostly looks at one cell, narrow enough that a cell holds few points.
constexpr double point_cells = 16.0;

// A point of a session path: the segments that meet there are those from
// the point before it and to the point after it.
struct SessionPathPoint {
  uint32_t copper;
  uint32_t index;
};

constexpr CopperKind copper_kinds[] = {CopperKind::path, CopperKind::qarc, CopperKind::poly};

template <class Record>
const Record* mapped(const NameMap<Record>& map, std::string_view text) {
  auto found = map.find(text);
  return found == map.end() ? nullptr : found->second;
}

// The record of the last name looked up: the items of a net mostly name the
// same layer or padstack one after another.
template <class Record>
struct LastMapped {
  std::string_view name;
  bool looked_up = false;
  const Record* record = nullptr;

  const Record* find(const NameMap<Record>& map, std::string_view text) {
    if (!looked_up || name != text) {
      looked_up = true;
      name = text;
      record = mapped(map, text);
    }
    return record;
  }
};

// The x y pairs of the numbers, added to the store; the store has room.
std::span<const Vec> session_points(const SessionScale& scale, std::span<const double> numbers,
                                    std::vector<Vec>& store) {
  const size_t first = store.size();
  for (size_t i = 0; i + 1 < numbers.size(); i += 2)
    store.push_back({session_value(scale, numbers[i]), session_value(scale, numbers[i + 1])});
  return std::span<const Vec>(store.data() + first, store.size() - first);
}

void warn_of_figure(Report& report, const std::string& file_name, const SessionNet& net,
                    const SessionItem& item) {
  report_session_warning(report, file_name, item.place,
                         "a wire of net \"" + net.name + "\" is a " + std::string(item.figure_word) +
                             ", which cannot be carried back.");
}

// The session's wires and vias in file order, the free-pad net passed over.
void resolve_session(const Session& session, const MergeNames& names, const SessionScale& scale,
                     const std::string& file_name, SessionCopperList& copper, Report& report) {
  size_t items = 0;
  size_t points = 0;
  for (const SessionNet& net : session.nets) {
    items += net.items.size();
    for (const SessionItem& item : net.items) points += item.coordinates.size() / 2;
  }
  // The store never grows past its room, so the pieces' views stay valid.
  copper.points.reserve(points);
  copper.pieces.reserve(items);
  for (const SessionNet& net : session.nets) {
    if (is_free_pad_net(names, net)) continue;
    const Net* design_net = mapped(names.nets, net.name);
    LastMapped<Layer> layer;
    LastMapped<PadStyle> padstack;
    for (const SessionItem& item : net.items) {
      SessionCopper piece;
      piece.item = &item;
      piece.net = design_net;
      if (item.kind == item_via) {
        if (item.coordinates.size() < 2) continue;
        piece.kind = CopperKind::via;
        piece.style = padstack.find(names.padstacks, item.padstack);
      } else {
        if (item.figure == figure_other) {
          warn_of_figure(report, file_name, net, item);
          continue;
        }
        piece.kind = copper_kinds[item.figure];
        piece.layer = layer.find(names.layers, item.layer);
        piece.width = session_value(scale, item.width);
      }
      piece.points = session_points(scale, item.coordinates, copper.points);
      copper.pieces.push_back(piece);
    }
  }
}

// ---------------------------------------------------------------------------
// The design's routed items, with the numbers its design file writes.

// What the decisions ask of an item is copied from its records, which lie
// far apart in memory.
struct RoutedWire {
  const Shape* shape = nullptr;
  const Layer* layer = nullptr;  // the first layer of the shape's number
  const Net* net = nullptr;
  double written_width = 0.0;
  std::span<const DesignPoint> points;  // in the store of the routed copper
  float width = 0.0f;
  int16_t kind = 0;
  bool may_go = false;
};

struct RoutedVia {
  const BoardPad* pad = nullptr;
  const PadStyle* style = nullptr;
  const Net* net = nullptr;
  bool may_go = false;  // a via of a net that may be ripped up
  DesignPoint at;
  bool kept = true;
};

struct RoutedCopper {
  std::vector<DesignPoint> points;  // never moved once the wires view it
  std::vector<RoutedWire> wires;
  std::vector<RoutedVia> vias;
  // Whether each wire stays, once decided: a byte each, so that looking it
  // up for a wire far from the last reads little memory.
  std::vector<uint8_t> wires_kept;
};

// Items without a net and items of nets that must not be ripped up stay as
// they are; so do free pads.
bool may_go(const Net* net) { return net != nullptr && net->rules.no_ripup == 0; }

using LayersByNumber = std::unordered_map<int16_t, const Layer*>;

// The first layer of the list with each number, as the writers find it.
LayersByNumber layers_by_number(const DesignState& design) {
  LayersByNumber layers;
  for (const Layer* layer = design.layers; layer != nullptr; layer = layer->next)
    layers.try_emplace(layer->layer_number, layer);
  return layers;
}

// The wires the wiring section writes: every shape on a signal layer; under
// basic none without length.
void routed_wires(const DesignState& design, const NumberForm& form, RoutedCopper& routed) {
  const LayersByNumber layers = layers_by_number(design);
  const bool basic = form.profile == OutputProfile::basic;
  std::vector<const Shape*> shapes;
  size_t points = 0;
  for (const Shape* shape = design.wiring_shapes; shape != nullptr; shape = shape->next) {
    auto layer = layers.find(shape->layer);
    if (layer == layers.end() || layer->second->layer_type != type_signal) continue;
    if (!shape_has_figure(shape->kind) || (basic && is_path_without_length(*shape))) continue;
    shapes.push_back(shape);
    for (const Point* point = shape->first_point; point != nullptr; point = point->next) ++points;
  }
  routed.points.reserve(points);
  routed.wires.reserve(shapes.size());
  for (const Shape* shape : shapes) {
    RoutedWire wire;
    wire.shape = shape;
    wire.layer = layers.at(shape->layer);
    wire.net = shape->net;
    wire.kind = shape->kind;
    wire.may_go = may_go(shape->net);
    wire.written_width = written_value(form, shape->width);
    wire.width = shape->width;
    const size_t first = routed.points.size();
    for (const Point* point = shape->first_point; point != nullptr; point = point->next)
      routed.points.push_back(design_point(form, *point));
    wire.points = std::span<const DesignPoint>(routed.points.data() + first,
                                               routed.points.size() - first);
    routed.wires.push_back(wire);
  }
}

// The vias and free pads the wiring section writes: every one with a style;
// under basic only those whose style has copper.
void routed_vias(DesignState& design, const NumberForm& form, std::vector<RoutedVia>& vias) {
  const bool basic = form.profile == OutputProfile::basic;
  std::unordered_map<const PadStyle*, bool> copper_by_style;
  for (const BoardPad* pad = design.board_pads; pad != nullptr; pad = pad->next) {
    if (pad->style == nullptr) continue;
    if (basic) {
      auto [slot, inserted] = copper_by_style.try_emplace(pad->style, false);
      if (inserted) slot->second = style_has_copper(design, *pad->style);
      if (!slot->second) continue;
    }
    RoutedVia via;
    via.pad = pad;
    via.style = pad->style;
    via.net = pad->net;
    via.may_go = pad->kind == board_via && may_go(pad->net);
    via.at = design_point(form, pad->position != nullptr ? *pad->position : Point{});
    vias.push_back(via);
  }
}

// ---------------------------------------------------------------------------
// What the session holds.

GridGroup wire_group(const Layer* layer, const Net* net) { return GridGroup{layer, net, 0}; }

GridGroup wire_group(const RoutedWire& wire) { return wire_group(wire.layer, wire.net); }

// The grids may give ids of other groups; these are passed over.
bool in_group(const SessionCopper& piece, const GridGroup& group) {
  return wire_group(piece.layer, piece.net) == group;
}

bool in_group(const RoutedWire& wire, const GridGroup& group) { return wire_group(wire) == group; }

// For each segment of a session path (by the place of its first point in
// the store), a kept segment of the design that may cover it: the design
// segment found equal to it, as wire and point numbers, and whether it
// covers the session segment should its wire be kept, judged while both
// are at hand; none when all bits are set. Of several found (in either
// half of the decisions) the first in the design's order stays, as in one
// thread. A segment without a hint is left to the segment grid, which
// finds the same.
constexpr uint64_t no_hint = ~uint64_t{0};
// The point numbers a hint can hold.
constexpr uint64_t hinted_points = uint64_t{1} << 31;

uint32_t hinted_wire(uint64_t hint) { return static_cast<uint32_t>(hint >> 32); }
bool hint_says_covered(uint64_t hint) { return (hint & 1) != 0; }

struct CoverHints {
  const Vec* session_points = nullptr;
  const RoutedWire* wires = nullptr;
  std::vector<std::atomic<uint64_t>> of_segment;

  void note(const SessionCopper& piece, size_t session_first, const RoutedWire& wire,
            const DesignPoint& design_first, bool covers) {
    const auto segment = static_cast<size_t>(piece.points.data() - session_points) + session_first;
    const auto wire_id = static_cast<uint64_t>(&wire - wires);
    const auto point = static_cast<uint64_t>(&design_first - wire.points.data());
    if (point >= hinted_points) return;
    const uint64_t hint = wire_id << 32 | point << 1 | (covers ? 1 : 0);
    std::atomic<uint64_t>& noted = of_segment[segment];
    uint64_t seen = noted.load(std::memory_order_relaxed);
    while (hint < seen && !noted.compare_exchange_weak(seen, hint, std::memory_order_relaxed)) {
    }
  }
};

// The session indexed by the points its figures are found near.
struct SessionIndex {
  const std::vector<SessionCopper>& copper;
  double tolerance;
  CoverHints* hints = nullptr;
  std::vector<SessionPathPoint> path_points;
  PointGrid segment_ends;  // every point of every path of two points or more
  PointGrid arc_ends;
  PointGrid poly_corners;
  PointGrid via_places;

  SessionIndex(const std::vector<SessionCopper>& pieces, double tol)
      : copper(pieces),
        tolerance(tol),
        segment_ends(point_cells * tol),
        arc_ends(point_cells * tol),
        poly_corners(point_cells * tol),
        via_places(point_cells * tol) {
    size_t points = 0;
    for (const SessionCopper& piece : copper) points += piece.points.size();
    segment_ends.reserve(points);
    for (uint32_t id = 0; id < copper.size(); ++id) add(id);
    for (PointGrid* grid : {&segment_ends, &arc_ends, &poly_corners, &via_places}) grid->seal();
  }

  void add(uint32_t id) {
    const SessionCopper& piece = copper[id];
    const GridGroup group = wire_group(piece.layer, piece.net);
    switch (piece.kind) {
      case CopperKind::path:
        // Each point once: a segment is found by either of its ends.
        if (piece.points.size() < 2) break;
        for (uint32_t i = 0; i < piece.points.size(); ++i) {
          const auto point = static_cast<uint32_t>(path_points.size());
          path_points.push_back({id, i});
          segment_ends.insert(group, piece.points[i], point);
        }
        break;
      case CopperKind::qarc:
        if (piece.points.size() < 3) break;
        arc_ends.insert(group, piece.points[0], id);
        arc_ends.insert(group, piece.points[1], id);
        break;
      case CopperKind::poly:
        for (const Vec& corner : piece.points) poly_corners.insert(group, corner, id);
        break;
      case CopperKind::via:
        via_places.insert(GridGroup{piece.style, piece.net, 0}, piece.points[0], id);
        break;
    }
  }
};

// Calls visit for every id indexed near the design point, taken as written
// and as held.
template <class Visit>
void query_near(const PointGrid& grid, const GridGroup& group, const DesignPoint& point,
                double tolerance, Visit&& visit) {
  grid.query(group, point.written, tolerance, visit);
  if (!(point.written == point.value())) grid.query(group, point.value(), tolerance, visit);
}

bool width_agrees(const RoutedWire& wire, double session_width, double tolerance) {
  return values_agree(wire.written_width, wire.width, session_width, tolerance);
}

bool same_written_point(const DesignPoint& a, const DesignPoint& b) {
  return a.written == b.written;
}

// Whether the design segment from p to q covers the session segment from a
// to b (both ends lie on it), where the segment grid of the kept items
// would surely have found that segment too: every number involved finite
// and within a billion tolerances of the origin, so that neither the range
// of cell numbers nor rounding keeps it from the grid. Layer, net and width
// are the caller's to compare.
bool covers_within_grid(const DesignPoint& p, const DesignPoint& q, const Vec& a, const Vec& b,
                        double tolerance) {
  const double bound = 1e9 * tolerance;
  for (double value : {a.x, a.y, b.x, b.y, p.written.x, p.written.y, p.value().x, p.value().y,
                       q.written.x, q.written.y, q.value().x, q.value().y})
    if (!(std::fabs(value) <= bound)) return false;
  return lies_on(a, p, q, tolerance) && lies_on(b, p, q, tolerance);
}

// A session segment that meets the point found equals the design segment.
bool segment_is_held(const SessionIndex& session, const GridGroup& group, const RoutedWire& wire,
                     const DesignPoint& a, const DesignPoint& b) {
  bool held = false;
  query_near(session.segment_ends, group, a, session.tolerance, [&](uint32_t id) {
    if (held) return;
    const SessionPathPoint& point = session.path_points[id];
    const SessionCopper& piece = session.copper[point.copper];
    if (!in_group(piece, group) || !width_agrees(wire, piece.width, session.tolerance)) return;
    const std::span<const Vec> points = piece.points;
    for (size_t first = point.index > 0 ? point.index - 1 : 0;
         !held && first <= point.index && first + 1 < points.size(); ++first)
      if (ends_agree(a, b, points[first], points[first + 1], session.tolerance)) {
        held = true;
        session.hints->note(
            piece, first, wire, a,
            covers_within_grid(a, b, points[first], points[first + 1], session.tolerance));
      }
  });
  return held;
}

// Every segment of the path with a length equals a session segment.
bool path_is_held_by_segments(const SessionIndex& session, const GridGroup& group,
                              const RoutedWire& wire) {
  bool any = false;
  for (size_t i = 0; i + 1 < wire.points.size(); ++i) {
    const DesignPoint& a = wire.points[i];
    const DesignPoint& b = wire.points[i + 1];
    if (same_written_point(a, b)) continue;
    if (!segment_is_held(session, group, wire, a, b)) return false;
    any = true;
  }
  return any;
}

// A design arc and a session qarc: the same width, centre and ends (either
// order); a design arc written as points follows the qarc's arc.
bool arc_matches(const RoutedWire& wire, const SessionCopper& qarc, double tolerance) {
  if (qarc.points.size() < 3 || !width_agrees(wire, qarc.width, tolerance)) return false;
  const Vec& start = qarc.points[0];
  const Vec& end = qarc.points[1];
  const Vec& centre = qarc.points[2];
  if (wire.kind == shape_qarc) {
    return wire.points.size() == 3 && points_agree(wire.points[2], centre, tolerance) &&
           ends_agree(wire.points[0], wire.points[1], start, end, tolerance);
  }
  return path_follows_arc(wire.points, centre, start, end, tolerance);
}

bool arc_is_held(const SessionIndex& session, const GridGroup& group, const RoutedWire& wire) {
  if (wire.points.empty()) return false;
  bool held = false;
  query_near(session.arc_ends, group, wire.points.front(), session.tolerance, [&](uint32_t id) {
    if (!held)
      held = in_group(session.copper[id], group) &&
             arc_matches(wire, session.copper[id], session.tolerance);
  });
  return held;
}

bool polygon_is_held(const SessionIndex& session, const GridGroup& group, const RoutedWire& wire) {
  if (wire.points.empty()) return false;
  bool held = false;
  query_near(session.poly_corners, group, wire.points.front(), session.tolerance, [&](uint32_t id) {
    if (!held)
      held = in_group(session.copper[id], group) &&
             polygons_agree(wire.points, session.copper[id].points, session.tolerance);
  });
  return held;
}

bool wire_is_held(const SessionIndex& session, const RoutedWire& wire) {
  const GridGroup group = wire_group(wire);
  switch (wire.kind) {
    case shape_path:
      return path_is_held_by_segments(session, group, wire) || arc_is_held(session, group, wire);
    case shape_qarc:
      return arc_is_held(session, group, wire);
    case shape_polygon:
      return polygon_is_held(session, group, wire);
    default:
      return false;
  }
}

bool via_is_held(const SessionIndex& session, const RoutedVia& via) {
  bool held = false;
  const GridGroup group{via.style, via.net, 0};
  query_near(session.via_places, group, via.at, session.tolerance, [&](uint32_t id) {
    const SessionCopper& piece = session.copper[id];
    if (!held)
      held = piece.style == via.style && piece.net == via.net &&
             points_agree(via.at, piece.points[0], session.tolerance);
  });
  return held;
}

// How many items ahead the loops over items ask for the grid slots that
// their queries will read: the slots are far apart in memory.
constexpr size_t prefetch_distance = 64;

void prefetch_wire(const SessionIndex& session, const RoutedWire& wire) {
  if (wire.points.empty()) return;
  const GridGroup group = wire_group(wire);
  const PointGrid& grid =
      wire.kind == shape_path ? session.segment_ends
      : wire.kind == shape_qarc ? session.arc_ends
                                       : session.poly_corners;
  grid.prefetch(group, wire.points.front().written);
}

// What the decisions over a run of wires come to.
struct WireDecisions {
  std::vector<const Shape*> removed;
  int64_t kept = 0;
};

void decide_wires(const SessionIndex& session, std::span<const RoutedWire> wires,
                  std::span<uint8_t> kept_flags, WireDecisions& decisions) {
  for (size_t i = 0; i < wires.size(); ++i) {
    if (i + prefetch_distance < wires.size()) prefetch_wire(session, wires[i + prefetch_distance]);
    const RoutedWire& wire = wires[i];
    const bool kept = !wire.may_go || wire_is_held(session, wire);
    kept_flags[i] = kept ? 1 : 0;
    if (kept) {
      ++decisions.kept;
    } else {
      decisions.removed.push_back(wire.shape);
    }
  }
}

void decide_vias(const SessionIndex& session, std::vector<RoutedVia>& vias, MergePlan& plan) {
  for (RoutedVia& via : vias) {
    via.kept = !via.may_go || via_is_held(session, via);
    if (via.kept) {
      ++plan.counts.vias_kept;
    } else {
      ++plan.counts.vias_removed;
      plan.removed_vias.push_back(via.pad);
    }
  }
}

// Marks every routed item that goes, lists it in the plan and counts. The
// wires are decided in two halves side by side, their lists joined in order.
void decide_routed_items(const SessionIndex& session, RoutedCopper& routed, bool one_thread,
                         MergePlan& plan) {
  const std::span<const RoutedWire> wires(routed.wires);
  routed.wires_kept.assign(wires.size(), 0);
  const std::span<uint8_t> kept_flags(routed.wires_kept);
  const size_t half = wires.size() / 2;
  WireDecisions first;
  WireDecisions second;
  run_side_by_side(
      one_thread,
      [&] {
        decide_wires(session, wires.first(half), kept_flags.first(half), first);
        decide_vias(session, routed.vias, plan);
      },
      [&] { decide_wires(session, wires.subspan(half), kept_flags.subspan(half), second); });
  plan.counts.wires_kept += first.kept + second.kept;
  plan.counts.wires_removed += static_cast<int64_t>(first.removed.size() + second.removed.size());
  plan.removed_wires.reserve(first.removed.size() + second.removed.size());
  for (const WireDecisions* part : {&first, &second})
    plan.removed_wires.insert(plan.removed_wires.end(), part->removed.begin(), part->removed.end());
}

// ---------------------------------------------------------------------------
// What the kept items already stand for.

struct KeptSegment {
  uint32_t wire;
  uint32_t first_point;
};

// The segment grid gives up on a segment longer than this many cells;
// such a segment is looked at by every query of its group.
constexpr int64_t most_pieces_per_segment = 4096;

// The kept items indexed by where they lie.
// The segments are indexed only when some session segment is not covered
// by the kept segment its hint names.
struct KeptIndex {
  const RoutedCopper& routed;
  double tolerance;
  std::vector<KeptSegment> segments;
  PointGrid segment_cells{1.0};  // empty until the segments are indexed
  std::unordered_map<GridGroup, std::vector<uint32_t>, GridGroupHash> long_segments;
  PointGrid arc_ends;
  PointGrid polygon_corners;
  PointGrid via_places;
  // For each session segment, by the place of its first point in the
  // session's store: its hint showed it covered.
  const Vec* session_points = nullptr;
  std::vector<uint8_t> settled;

  KeptIndex(const RoutedCopper& items, double tol)
      : routed(items),
        tolerance(tol),
        arc_ends(point_cells * tol),
        polygon_corners(point_cells * tol),
        via_places(point_cells * tol) {
    via_places.reserve(routed.vias.size());
    for (uint32_t id = 0; id < routed.wires.size(); ++id)
      if (routed.wires_kept[id] != 0) add_wire(id);
    for (uint32_t id = 0; id < routed.vias.size(); ++id)
      if (routed.vias[id].kept) add_via(id);
    for (PointGrid* grid : {&arc_ends, &polygon_corners, &via_places}) grid->seal();
  }

  void index_segments(double cell) {
    segment_cells = PointGrid(cell);
    size_t points = 0;
    for (const RoutedWire& wire : routed.wires) points += wire.points.size();
    segment_cells.reserve(2 * points);
    for (uint32_t id = 0; id < routed.wires.size(); ++id) {
      const RoutedWire& wire = routed.wires[id];
      if (routed.wires_kept[id] == 0 || wire.kind != shape_path) continue;
      const GridGroup group = wire_group(wire);
      for (uint32_t i = 0; i + 1 < wire.points.size(); ++i) add_segment(group, id, i);
    }
    segment_cells.seal();
  }

  void add_point(PointGrid& grid, const GridGroup& group, const DesignPoint& point, uint32_t id) {
    grid.insert(group, point.value(), id);
    if (!(point.written == point.value())) grid.insert(group, point.written, id);
  }

  // Indexed along its held points, reaching as far as the tolerance and the
  // distance to the points as written.
  void add_segment(const GridGroup& group, uint32_t wire, uint32_t first) {
    const DesignPoint& a = routed.wires[wire].points[first];
    const DesignPoint& b = routed.wires[wire].points[first + 1];
    double reach = tolerance;
    for (const DesignPoint* end : {&a, &b})
      reach = std::fmax(reach, tolerance + std::fmax(std::fabs(end->written.x - end->value().x),
                                                     std::fabs(end->written.y - end->value().y)));
    const auto id = static_cast<uint32_t>(segments.size());
    segments.push_back({wire, first});
    if (!segment_cells.insert_segment(group, a.value(), b.value(), reach, id,
                                      most_pieces_per_segment))
      long_segments[group].push_back(id);
  }

  void add_wire(uint32_t id) {
    const RoutedWire& wire = routed.wires[id];
    const GridGroup group = wire_group(wire);
    if (wire.points.empty()) return;
    switch (wire.kind) {
      case shape_path:
        if (wire.points.size() >= 3) {
          add_point(arc_ends, group, wire.points.front(), id);
          add_point(arc_ends, group, wire.points.back(), id);
        }
        break;
      case shape_qarc:
        for (const DesignPoint& point : wire.points) add_point(arc_ends, group, point, id);
        break;
      case shape_polygon:
        for (const DesignPoint& point : wire.points) add_point(polygon_corners, group, point, id);
        break;
      default:
        break;
    }
  }

  void add_via(uint32_t id) {
    const RoutedVia& via = routed.vias[id];
    add_point(via_places, GridGroup{via.style, nullptr, 0}, via.at, id);
  }
};

// The cell of the segment grid: about twice the usual length of a kept
// segment, and never below a few tolerances, so that a segment mostly meets
// a handful of cells and a query looks at a few.
double segment_cell_size(const RoutedCopper& routed, double tolerance) {
  std::vector<double> lengths;
  for (size_t id = 0; id < routed.wires.size(); ++id) {
    const RoutedWire& wire = routed.wires[id];
    if (routed.wires_kept[id] == 0 || wire.kind != shape_path) continue;
    for (size_t i = 0; i + 1 < wire.points.size(); ++i) {
      const Vec& a = wire.points[i].value();
      const Vec& b = wire.points[i + 1].value();
      const double length = std::fmax(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
      if (std::isfinite(length)) lengths.push_back(length);
    }
  }
  double cell = 16 * tolerance;
  if (!lengths.empty()) {
    auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    cell = std::fmax(cell, 2 * *middle);
  }
  return cell;
}

bool segment_covers(const KeptIndex& kept, const KeptSegment& segment, const SessionCopper& piece,
                    const Vec& a, const Vec& b) {
  const RoutedWire& wire = kept.routed.wires[segment.wire];
  const DesignPoint& p = wire.points[segment.first_point];
  const DesignPoint& q = wire.points[segment.first_point + 1];
  return wire.layer == piece.layer && wire.net == piece.net &&
         width_agrees(wire, piece.width, kept.tolerance) && lies_on(a, p, q, kept.tolerance) &&
         lies_on(b, p, q, kept.tolerance);
}

// Marks the session segments whose hints show them covered; true when some
// are left for the segment grid.
bool settle_by_hints(KeptIndex& kept, const CoverHints& hints,
                     std::span<const SessionCopper> copper) {
  bool left = false;
  for (const SessionCopper& piece : copper) {
    if (piece.kind != CopperKind::path) continue;
    const auto base = static_cast<size_t>(piece.points.data() - kept.session_points);
    for (size_t i = 0; i + 1 < piece.points.size(); ++i) {
      const uint64_t hint = hints.of_segment[base + i].load(std::memory_order_relaxed);
      const bool covered = hint != no_hint && hint_says_covered(hint) &&
                           kept.routed.wires_kept[hinted_wire(hint)] != 0;
      kept.settled[base + i] = covered ? 1 : 0;
      left = left || !covered;
    }
  }
  return left;
}

// Both ends of the session segment lie on one segment of a kept wire of the
// same layer, net and width. `segment` is the place of its first point in
// the session's store.
bool segment_is_covered(const KeptIndex& kept, const SessionCopper& piece, size_t segment,
                        const Vec& a, const Vec& b) {
  if (kept.settled[segment] != 0) return true;
  const GridGroup group = wire_group(piece.layer, piece.net);
  bool covered = false;
  kept.segment_cells.query(group, a, kept.tolerance, [&](uint32_t id) {
    if (!covered) covered = segment_covers(kept, kept.segments[id], piece, a, b);
  });
  if (covered) return true;
  auto long_ones = kept.long_segments.find(group);
  if (long_ones == kept.long_segments.end()) return false;
  for (uint32_t id : long_ones->second)
    if (segment_covers(kept, kept.segments[id], piece, a, b)) return true;
  return false;
}

bool qarc_is_held(const KeptIndex& kept, const SessionCopper& piece) {
  if (piece.points.size() < 3) return false;
  bool held = false;
  kept.arc_ends.query(wire_group(piece.layer, piece.net), piece.points[0], kept.tolerance,
                      [&](uint32_t id) {
                        const RoutedWire& wire = kept.routed.wires[id];
                        if (!held)
                          held = in_group(wire, wire_group(piece.layer, piece.net)) &&
                                 arc_matches(wire, piece, kept.tolerance);
                      });
  return held;
}

bool poly_is_held(const KeptIndex& kept, const SessionCopper& piece) {
  if (piece.points.empty()) return false;
  bool held = false;
  kept.polygon_corners.query(
      wire_group(piece.layer, piece.net), piece.points[0], kept.tolerance, [&](uint32_t id) {
        const RoutedWire& wire = kept.routed.wires[id];
        if (!held)
          held = in_group(wire, wire_group(piece.layer, piece.net)) &&
                 polygons_agree(wire.points, piece.points, kept.tolerance);
      });
  return held;
}

bool via_is_kept_there(const KeptIndex& kept, const SessionCopper& piece) {
  bool there = false;
  kept.via_places.query(
      GridGroup{piece.style, nullptr, 0}, piece.points[0], kept.tolerance, [&](uint32_t id) {
        const RoutedVia& via = kept.routed.vias[id];
        if (!there)
          there = via.style == piece.style &&
                  points_agree(via.at, piece.points[0], kept.tolerance);
      });
  return there;
}

// ---------------------------------------------------------------------------
// The entries.

void add_entry(MergePlan& plan, MergeEntry entry) {
  if (entry.place == entry_on_layer) {
    ++plan.counts.wires_added;
  } else {
    ++plan.counts.vias_added;
  }
  plan.added.push_back(std::move(entry));
}

void add_path_entries(const KeptIndex& kept, const SessionScale& scale, const SessionCopper& piece,
                      MergePlan& plan) {
  const std::span<const double> numbers = piece.item->coordinates;
  const auto base = static_cast<size_t>(piece.points.data() - kept.session_points);
  for (size_t i = 0; i + 1 < piece.points.size(); ++i) {
    if (segment_is_covered(kept, piece, base + i, piece.points[i], piece.points[i + 1])) continue;
    const EntryPoint a = entry_point(scale, numbers, i);
    const EntryPoint b = entry_point(scale, numbers, i + 1);
    if (a.x == b.x && a.y == b.y) continue;
    add_entry(plan, line_entry(piece.layer->layer_number, a, b,
                               session_number_text(scale, piece.item->width), piece.net->name));
  }
}

void prefetch_piece(const KeptIndex& kept, const SessionCopper& piece) {
  if (piece.points.empty()) return;
  const PointGrid* grids[] = {&kept.segment_cells, &kept.arc_ends, &kept.polygon_corners,
                              &kept.via_places};
  const GridGroup group = piece.kind == CopperKind::via ? GridGroup{piece.style, nullptr, 0}
                                                        : wire_group(piece.layer, piece.net);
  grids[static_cast<int>(piece.kind)]->prefetch(group, piece.points.front());
}

void add_entries(const KeptIndex& kept, const SessionScale& scale, const SessionCopper& piece,
                 MergePlan& plan) {
  switch (piece.kind) {
    case CopperKind::path:
      add_path_entries(kept, scale, piece, plan);
      return;
    case CopperKind::qarc:
      if (piece.points.size() < 3 || qarc_is_held(kept, piece)) return;
      if (auto entry = arc_entry(scale, *piece.item, piece.layer->layer_number, piece.net->name))
        add_entry(plan, std::move(*entry));
      return;
    case CopperKind::poly:
      if (piece.points.size() < 3 || poly_is_held(kept, piece)) return;
      add_entry(plan, poly_entry(scale, *piece.item, piece.layer->layer_number, piece.net->name));
      return;
    case CopperKind::via:
      if (via_is_kept_there(kept, piece)) return;
      add_entry(plan, via_entry(scale, *piece.item, *piece.style, piece.net->name));
      return;
  }
}

// The entries of a run of the session's copper, in order.
void add_entries_of(const KeptIndex& kept, const SessionScale& scale,
                    std::span<const SessionCopper> copper, MergePlan& plan) {
  for (size_t i = 0; i < copper.size(); ++i) {
    if (i + prefetch_distance < copper.size()) prefetch_piece(kept, copper[i + prefetch_distance]);
    add_entries(kept, scale, copper[i], plan);
  }
}

// The entries of the session's copper, found in two halves side by side and
// joined in session order.
void add_all_entries(const KeptIndex& kept, const SessionScale& scale,
                     std::span<const SessionCopper> copper, bool one_thread, MergePlan& plan) {
  const size_t half = copper.size() / 2;
  MergePlan second;
  run_side_by_side(
      one_thread, [&] { add_entries_of(kept, scale, copper.first(half), plan); },
      [&] { add_entries_of(kept, scale, copper.subspan(half), second); });
  plan.counts.wires_added += second.counts.wires_added;
  plan.counts.vias_added += second.counts.vias_added;
  plan.added.reserve(plan.added.size() + second.added.size());
  for (MergeEntry& entry : second.added) plan.added.push_back(std::move(entry));
}

}  // namespace

void plan_copper(DesignState& design, const Session& session, const MergeNames& names,
                 const SessionScale& scale, const std::string& session_file_name,
                 bool one_thread, MergePlan& plan, Report& report) {
  const NumberForm form = number_form(design, names.profile);
  SessionCopperList session_copper;
  const std::vector<SessionCopper>& copper = session_copper.pieces;
  RoutedCopper routed;
  CoverHints hints;
  {
    // The session's side (and its warnings) in this thread; the design's
    // routed items beside it.
    std::optional<SessionIndex> held_by;
    run_side_by_side(
        one_thread,
        [&] {
          resolve_session(session, names, scale, session_file_name, session_copper, report);
          held_by.emplace(copper, scale.tolerance);
          hints.session_points = session_copper.points.data();
          hints.of_segment = std::vector<std::atomic<uint64_t>>(session_copper.points.size());
          for (std::atomic<uint64_t>& hint : hints.of_segment)
            hint.store(no_hint, std::memory_order_relaxed);
          held_by->hints = &hints;
        },
        [&] {
          routed_wires(design, form, routed);
          routed_vias(design, form, routed.vias);
        });
    hints.wires = routed.wires.data();
    decide_routed_items(*held_by, routed, one_thread, plan);
  }
  KeptIndex kept(routed, scale.tolerance);
  kept.session_points = session_copper.points.data();
  kept.settled.assign(session_copper.points.size(), 0);
  const std::span<const SessionCopper> pieces(copper);
  const size_t half = pieces.size() / 2;
  bool left_in_first = false;
  bool left_in_second = false;
  run_side_by_side(
      one_thread, [&] { left_in_first = settle_by_hints(kept, hints, pieces.first(half)); },
      [&] { left_in_second = settle_by_hints(kept, hints, pieces.subspan(half)); });
  hints.of_segment = std::vector<std::atomic<uint64_t>>();
  if (left_in_first || left_in_second)
    kept.index_segments(segment_cell_size(routed, scale.tolerance));
  add_all_entries(kept, scale, copper, one_thread, plan);
  set_aside(plan, std::move(kept));
  set_aside(plan, std::move(routed));
  set_aside(plan, std::move(session_copper));
}
