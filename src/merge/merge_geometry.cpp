// Geometry of carrying routes back: agreement within the tolerance, points on
// segments, polygon corners in cyclic order, arc angles, and the hash grid of
// figures by nearby points.
#include "merge/merge_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double half_turn_degrees = 180.0;
constexpr double pi = 3.14159265358979323846;
// How many inserts ahead seal() asks for the slots it will write.
constexpr size_t prefetch_distance = 16;

double distance_to_segment(const Vec& p, const Vec& a, const Vec& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length_squared = dx * dx + dy * dy;
  double t = 0.0;
  if (length_squared > 0.0) {
    t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length_squared;
    t = std::fmax(0.0, std::fmin(1.0, t));
  }
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool near(const Vec& a, const Vec& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// The corners agree from session corner `offset` on, walking it by `step`.
bool agree_from(const std::vector<DesignPoint>& design, const std::vector<Vec>& session,
                size_t offset, bool backwards, double tolerance) {
  const size_t n = session.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t at = backwards ? (offset + n - i) % n : (offset + i) % n;
    if (!points_agree(design[i], session[at], tolerance)) return false;
  }
  return true;
}

// Turns an angle into [0, 360).
double normal_angle(double degrees) {
  double angle = std::fmod(degrees, 360.0);
  if (angle < 0.0) angle += 360.0;
  if (angle >= 360.0) angle = 0.0;
  return angle;
}


}  // namespace

bool values_agree(double written, double value, double session, double tolerance) {
  return std::fabs(written - session) <= tolerance || std::fabs(value - session) <= tolerance;
}

bool points_agree(const DesignPoint& design, const Vec& session, double tolerance) {
  return values_agree(design.written.x, design.value().x, session.x, tolerance) &&
         values_agree(design.written.y, design.value().y, session.y, tolerance);
}

bool lies_on(const Vec& point, const Vec& a, const Vec& b, double tolerance) {
  // A point more than twice the tolerance outside the segment's box is far
  // from it whatever the rounding of the distance; most candidates are.
  const double margin = 2.0 * tolerance;
  if (point.x < std::fmin(a.x, b.x) - margin || point.x > std::fmax(a.x, b.x) + margin ||
      point.y < std::fmin(a.y, b.y) - margin || point.y > std::fmax(a.y, b.y) + margin)
    return false;
  return distance_to_segment(point, a, b) <= tolerance;
}

bool lies_on(const Vec& point, const DesignPoint& a, const DesignPoint& b, double tolerance) {
  return lies_on(point, a.written, b.written, tolerance) ||
         lies_on(point, a.value(), b.value(), tolerance);
}

bool ends_agree(const DesignPoint& a, const DesignPoint& b, const Vec& c, const Vec& d,
                double tolerance) {
  return (points_agree(a, c, tolerance) && points_agree(b, d, tolerance)) ||
         (points_agree(a, d, tolerance) && points_agree(b, c, tolerance));
}

bool polygons_agree(std::span<const DesignPoint> design_corners, std::span<const Vec> session_corners,
                    double tolerance) {
  std::vector<DesignPoint> design(design_corners.begin(), design_corners.end());
  std::vector<Vec> session(session_corners.begin(), session_corners.end());
  drop_closing_corner(design, [&](const DesignPoint& a, const DesignPoint& b) {
    return points_agree(a, b.value(), tolerance) || points_agree(a, b.written, tolerance);
  });
  drop_closing_corner(session, [&](const Vec& a, const Vec& b) { return near(a, b, tolerance); });
  if (design.empty() || design.size() != session.size()) return false;
  for (size_t offset = 0; offset < session.size(); ++offset) {
    if (!points_agree(design[0], session[offset], tolerance)) continue;
    if (agree_from(design, session, offset, false, tolerance)) return true;
    if (agree_from(design, session, offset, true, tolerance)) return true;
  }
  return false;
}

double angle_seen_from(const Vec& centre, const Vec& point) {
  const double turn = std::atan2(point.y - centre.y, point.x - centre.x);
  return normal_angle(turn * half_turn_degrees / pi);
}

ArcAngles arc_angles(const Vec& centre, const Vec& first, const Vec& second) {
  const double a = angle_seen_from(centre, first);
  const double b = angle_seen_from(centre, second);
  const double from_first = normal_angle(b - a);
  const double from_second = normal_angle(a - b);
  if (from_first <= from_second) return ArcAngles{true, a, from_first};
  return ArcAngles{false, b, from_second};
}

bool path_follows_arc(std::span<const DesignPoint> path, const Vec& centre, const Vec& first,
                      const Vec& second, double tolerance) {
  if (path.size() < 3) return false;
  const DesignPoint& head = path.front();
  const DesignPoint& tail = path.back();
  const bool forward =
      points_agree(head, first, tolerance) && points_agree(tail, second, tolerance);
  const bool backward =
      points_agree(head, second, tolerance) && points_agree(tail, first, tolerance);
  if (!forward && !backward) return false;
  const double radius = std::hypot(first.x - centre.x, first.y - centre.y);
  if (!(radius > tolerance)) return false;
  const ArcAngles arc = arc_angles(centre, first, second);
  // The angle a tolerance subtends at the radius, as slack at the arc's ends.
  const double slack = tolerance / radius * half_turn_degrees / pi + 1e-9;
  for (const DesignPoint& point : path) {
    bool on_arc = false;
    for (const Vec& p : {point.written, point.value()}) {
      const double off_circle = std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - radius);
      double past_start = normal_angle(angle_seen_from(centre, p) - arc.start);
      if (past_start > 360.0 - slack) past_start -= 360.0;
      if (off_circle <= tolerance && past_start >= -slack && past_start <= arc.sweep + slack)
        on_arc = true;
    }
    if (!on_arc) return false;
  }
  return true;
}

void PointGrid::fetch_ahead(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

void PointGrid::insert_in_cell(uint64_t group_hash, int64_t x, int64_t y, uint32_t id) {
  const uint64_t hash = cell_hash(group_hash, x, y);
  // A segment walked cell by cell meets most cells more than once in a row.
  if (!pending_ids_.empty() && pending_ids_.back() == id && pending_hashes_.back() == hash) return;
  pending_hashes_.push_back(hash);
  pending_ids_.push_back(id);
}

void PointGrid::reserve(size_t ids) {
  pending_hashes_.reserve(ids);
  pending_ids_.reserve(ids);
}

void PointGrid::insert(const GridGroup& group, const Vec& point, uint32_t id) {
  int64_t x = 0;
  int64_t y = 0;
  if (!cell_of(point.x, x) || !cell_of(point.y, y)) return;
  insert_in_cell(hash_of(group), x, y, id);
}

void PointGrid::insert_box(uint64_t group_hash, const Vec& low, const Vec& high, uint32_t id) {
  int64_t from_x = 0, from_y = 0, to_x = 0, to_y = 0;
  if (!cell_of(low.x, from_x) || !cell_of(low.y, from_y) || !cell_of(high.x, to_x) ||
      !cell_of(high.y, to_y))
    return;
  for (int64_t x = from_x; x <= to_x; ++x)
    for (int64_t y = from_y; y <= to_y; ++y) insert_in_cell(group_hash, x, y, id);
}

// The segment is walked in pieces of at most a cell; each piece's box,
// widened by the reach, meets no more than three cells a side.
bool PointGrid::insert_segment(const GridGroup& group, const Vec& a, const Vec& b, double reach,
                               uint32_t id, int64_t most) {
  const double length = std::fmax(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
  const double pieces = std::ceil(length / cell_);
  if (!std::isfinite(pieces) || pieces > static_cast<double>(most)) return false;
  const int64_t count = std::max<int64_t>(1, static_cast<int64_t>(pieces));
  const uint64_t group_hash = hash_of(group);
  for (int64_t k = 0; k < count; ++k) {
    const double t0 = static_cast<double>(k) / static_cast<double>(count);
    const double t1 = static_cast<double>(k + 1) / static_cast<double>(count);
    const Vec p{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0};
    const Vec q{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
    insert_box(group_hash, Vec{std::fmin(p.x, q.x) - reach, std::fmin(p.y, q.y) - reach},
               Vec{std::fmax(p.x, q.x) + reach, std::fmax(p.y, q.y) + reach}, id);
  }
  return true;
}

// Linear probing into a table of at least twice as many slots as inserts.
// An insert whose id is the largest id is not indexed: that value marks a
// free slot (the users' ids count records, which never come near it).
void PointGrid::seal() {
  const size_t count = pending_ids_.size();
  size_t size = 2;
  while (size < 2 * count) size *= 2;
  mask_ = size - 1;
  slots_.assign(size, Slot{0, no_id});
  for (size_t i = 0; i < count; ++i) {
#if defined(__GNUC__)
    if (i + prefetch_distance < count)
      __builtin_prefetch(&slots_[static_cast<size_t>(pending_hashes_[i + prefetch_distance] & mask_)]);
#endif
    const uint64_t hash = pending_hashes_[i];
    if (pending_ids_[i] == no_id) continue;
    size_t at = static_cast<size_t>(hash & mask_);
    while (slots_[at].id != no_id) at = (at + 1) & mask_;
    slots_[at] = Slot{static_cast<uint32_t>(hash >> 32), pending_ids_[i]};
  }
  pending_hashes_ = std::vector<uint64_t>();
  pending_ids_ = std::vector<uint32_t>();
}
