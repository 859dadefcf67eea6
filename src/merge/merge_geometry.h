// The geometry of carrying routes back, in file units: when a design value
// agrees with a session value, when segments are equal, when a point lies on
// a segment, polygons with the same corners, the angles of an arc entry, and
// a hash grid that finds the figures near a point.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct Vec {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Vec&) const = default;
};

// A design point both as the design file writes it and as the design holds
// it: the held coordinates are 32-bit, and widen exactly.
struct DesignPoint {
  Vec written;
  float held_x = 0.0f;
  float held_y = 0.0f;
  Vec value() const { return Vec{held_x, held_y}; }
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
bool polygons_agree(std::span<const DesignPoint> design, std::span<const Vec> session,
                    double tolerance);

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
bool path_follows_arc(std::span<const DesignPoint> path, const Vec& centre, const Vec& first,
                      const Vec& second, double tolerance);

// Figures found by the points near which they lie, kept apart by a group
// (layer and net, or padstack and net). Cells are squares of `cell` file
// units; a query looks at the cells within `reach` of its point. A point
// beyond the range of cell numbers is not indexed and finds nothing.
//
// The cells live in one flat open-addressing table, filled once: every
// insert is noted, and seal() places the notes, so that a cell costs no
// allocation and a query mostly reads one line of memory. The run of slots
// a query reads may hold ids of other cells and groups; the tag of each id
// (more bits of its cell's hash) sets most of them apart, and the users
// check the group and the geometry of every id they are given.
struct GridGroup {
  const void* first = nullptr;
  const void* second = nullptr;
  int32_t layer = 0;
  bool operator==(const GridGroup&) const = default;
};

// A 64-bit finaliser that spreads every input bit over the whole hash.
inline uint64_t spread_bits(uint64_t value) {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9ull;
  value ^= value >> 27;
  value *= 0x94D049BB133111EBull;
  value ^= value >> 31;
  return value;
}

inline uint64_t mix_bits(uint64_t hash, uint64_t value) {
  return spread_bits(hash ^ spread_bits(value));
}

struct GridGroupHash {
  size_t operator()(const GridGroup& group) const {
    uint64_t hash = reinterpret_cast<uintptr_t>(group.first);
    hash = mix_bits(hash, reinterpret_cast<uintptr_t>(group.second));
    return static_cast<size_t>(mix_bits(hash, static_cast<uint64_t>(group.layer)));
  }
};

class PointGrid {
 public:
  explicit PointGrid(double cell) : cell_(cell) {}
  // Room for about this many inserts.
  void reserve(size_t ids);
  void insert(const GridGroup& group, const Vec& point, uint32_t id);
  // Indexes an id in every cell within `reach` of the segment from a to b;
  // false (nothing indexed) when that takes more than `most` steps of a cell
  // along it.
  bool insert_segment(const GridGroup& group, const Vec& a, const Vec& b, double reach, uint32_t id,
                      int64_t most);
  // Ends the inserts: the table is built, and queries may begin.
  void seal();
  // Asks the processor to fetch the slot a query at the point reads first,
  // so that a loop over queries can start the fetch some queries ahead.
  void prefetch(const GridGroup& group, const Vec& point) const {
    int64_t x = 0;
    int64_t y = 0;
    if (slots_.empty() || !cell_of(point.x, x) || !cell_of(point.y, y)) return;
    fetch_ahead(&slots_[static_cast<size_t>(cell_hash(hash_of(group), x, y) & mask_)]);
  }
  // Calls visit for every id of the group indexed in a cell within `reach`
  // of the point, and perhaps for some ids of other cells or groups (an id
  // may come more than once). The grid's cells are at least twice as wide
  // as any reach its users ask for; a reach of more than four cells finds
  // nothing.
  template <class Visit>
  void query(const GridGroup& group, const Vec& point, double reach, Visit&& visit) const {
    int64_t low_x = 0, low_y = 0, high_x = 0, high_y = 0;
    if (!cell_of(point.x - reach, low_x) || !cell_of(point.y - reach, low_y) ||
        !cell_of(point.x + reach, high_x) || !cell_of(point.y + reach, high_y))
      return;
    if (high_x - low_x > 4 || high_y - low_y > 4 || slots_.empty()) return;
    const uint64_t group_hash = hash_of(group);
    for (int64_t x = low_x; x <= high_x; ++x)
      for (int64_t y = low_y; y <= high_y; ++y) {
        const uint64_t hash = cell_hash(group_hash, x, y);
        const auto tag = static_cast<uint32_t>(hash >> 32);
        for (size_t at = static_cast<size_t>(hash & mask_); slots_[at].id != no_id;
             at = (at + 1) & mask_)
          if (slots_[at].tag == tag) visit(slots_[at].id);
      }
  }

 private:
  struct Slot {
    uint32_t tag;
    uint32_t id;
  };
  static constexpr uint32_t no_id = 0xFFFFFFFFu;

  // Cell numbers stay well inside 64 bits.
  static constexpr double cell_limit = 1e15;
  // The cells' edges lie this fraction of a cell off the multiples of the
  // cell size, at no simple fraction of it: the round numbers that designs
  // are drawn on then lie inside cells, not on their edges, and a query
  // around such a point mostly reads one cell instead of four.
  static constexpr double cell_offset = 0.381966011250105;

  // Out of line: the compiler keeps a prefetch only where its address is
  // passed on like this.
  static void fetch_ahead(const void* address);
  static uint64_t hash_of(const GridGroup& group) { return GridGroupHash()(group); }
  static uint64_t cell_hash(uint64_t group_hash, int64_t x, int64_t y) {
    const uint64_t hash = mix_bits(group_hash, static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull);
    return mix_bits(hash, static_cast<uint64_t>(y));
  }
  bool cell_of(double value, int64_t& cell) const {
    const double scaled = std::floor(value / cell_ + cell_offset);
    if (!std::isfinite(scaled) || std::fabs(scaled) > cell_limit) return false;
    cell = static_cast<int64_t>(scaled);
    return true;
  }
  void insert_in_cell(uint64_t group_hash, int64_t x, int64_t y, uint32_t id);
  void insert_box(uint64_t group_hash, const Vec& low, const Vec& high, uint32_t id);

  double cell_;
  // Before seal(): the cell hash and id of every insert.
  std::vector<uint64_t> pending_hashes_;
  std::vector<uint32_t> pending_ids_;
  // After seal(): each id in the first free slot from its hash on, with at
  // least half the slots free, so that every run of slots ends.
  uint64_t mask_ = 0;
  std::vector<Slot> slots_;
};

