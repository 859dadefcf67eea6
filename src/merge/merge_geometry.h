// The geometry of carrying routes back, in file units: when a design value
// agrees with a session value, when segments are equal, when a point lies on
// a segment, polygons with the same corners, the angles of an arc entry, and
// a hash grid that finds the figures near a point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct Vec {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Vec&) const = default;
};

// A design point both as the design file writes it and as the design holds it.
struct DesignPoint {
  Vec written;
  Vec value;
};

// Agreement of a design value (written or held) with a session value.
bool values_agree(double written, double value, double session, double tolerance);
bool points_agree(const DesignPoint& design, const Vec& session, double tolerance);

// True when `point` lies within the tolerance of the segment from a to b.
bool lies_on(const Vec& point, const Vec& a, const Vec& b, double tolerance);
// The same for a design segment taken as written or as held.
bool lies_on(const Vec& point, const DesignPoint& a, const DesignPoint& b, double tolerance);

// Two design ends and two session ends agree in the same or opposite order.
bool ends_agree(const DesignPoint& a, const DesignPoint& b, const Vec& c, const Vec& d,
                double tolerance);

// A closing corner equal to the first is not a corner of its own.
template <class Corner, class Same>
void drop_closing_corner(std::vector<Corner>& corners, Same same) {
  if (corners.size() > 1 && same(corners.front(), corners.back())) corners.pop_back();
}
// The same corners in the same cyclic order, in either direction.
bool polygons_agree(std::vector<DesignPoint> design, std::vector<Vec> session, double tolerance);

// The arc between two ends around a centre, as an arc entry gives it: from
// the end whose counter-clockwise sweep to the other is the shorter, its
// angle in [0, 360) and the sweep, both in degrees.
struct ArcAngles {
  bool from_first = true;
  double start = 0.0;
  double sweep = 0.0;
};
ArcAngles arc_angles(const Vec& centre, const Vec& first, const Vec& second);
// The direction of `point` seen from `centre`, in degrees in [0, 360).
double angle_seen_from(const Vec& centre, const Vec& point);

// True when every point of the path lies on the arc of the centre between
// the two ends (the path's first and last points agreeing with them): the
// points a design file writes for an arc.
bool path_follows_arc(const std::vector<DesignPoint>& path, const Vec& centre, const Vec& first,
                      const Vec& second, double tolerance);

// Figures found by the points near which they lie, kept apart by a group
// (layer and net, or padstack and net). Cells are squares of `cell` file
// units; a query looks at the cells within `reach` of its point. A point
// beyond the range of cell numbers is not indexed and finds nothing.
struct GridGroup {
  const void* first = nullptr;
  const void* second = nullptr;
  int32_t layer = 0;
  bool operator==(const GridGroup&) const = default;
};

class PointGrid {
 public:
  explicit PointGrid(double cell) : cell_(cell) {}
  // Room for about this many ids in as many cells.
  void reserve(size_t ids);
  void insert(const GridGroup& group, const Vec& point, uint32_t id);
  // Indexes an id in every cell within `reach` of the segment from a to b;
  // false (nothing indexed) when that takes more than `most` steps of a cell
  // along it.
  bool insert_segment(const GridGroup& group, const Vec& a, const Vec& b, double reach, uint32_t id,
                      int64_t most);
  // Calls visit once per id of the group indexed in a cell within `reach` of
  // the point (an id may come more than once). The grid's cells are at
  // least twice as wide as any reach its users ask for; a reach of more than
  // four cells finds nothing.
  template <class Visit>
  void query(const GridGroup& group, const Vec& point, double reach, Visit&& visit) const {
    Key low{group, 0, 0};
    Key high{group, 0, 0};
    if (!cell_of(point.x - reach, low.x) || !cell_of(point.y - reach, low.y) ||
        !cell_of(point.x + reach, high.x) || !cell_of(point.y + reach, high.y))
      return;
    if (high.x - low.x > 4 || high.y - low.y > 4) return;
    for (int64_t x = low.x; x <= high.x; ++x)
      for (int64_t y = low.y; y <= high.y; ++y) {
        auto found = heads_.find(Key{group, x, y});
        if (found == heads_.end()) continue;
        for (uint32_t at = found->second; at != no_node; at = nodes_[at].next) visit(nodes_[at].id);
      }
  }

 private:
  struct Key {
    GridGroup group;
    int64_t x;
    int64_t y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  // The ids of a cell, newest first, linked through one array, so that a
  // cell costs no allocation of its own.
  struct Node {
    uint32_t id;
    uint32_t next;
  };
  static constexpr uint32_t no_node = 0xFFFFFFFFu;

  bool cell_of(double value, int64_t& cell) const;
  void insert_in_cell(const Key& key, uint32_t id);
  void insert_box(const GridGroup& group, const Vec& low, const Vec& high, uint32_t id);

  double cell_;
  std::unordered_map<Key, uint32_t, KeyHash> heads_;
  std::vector<Node> nodes_;
};

struct GridGroupHash {
  size_t operator()(const GridGroup& group) const;
};
