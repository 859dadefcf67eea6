// Writer of the structure section: the default clearance, the board boundary
// (a widened rectangle around the outline and the outline chained into one
// path), the layer stack with its per-layer rules, the planes, the keepouts,
// the grids with the default width, and the via and spare lists.
#include "writer/structure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scan/ascii_case.h"
#include "scan/numbers.h"
#include "writer/basic_profile.h"
#include "writer/shapes.h"

namespace {

// The lines that depend on the file units: default clearance, grids and the
// default wire width used when the design gives none.
struct UnitsLines {
  std::string_view units;
  std::string_view clearance;
  std::string_view grids;
  std::string_view default_width;
};

constexpr UnitsLines units_lines[] = {
    {"in", "   (rule (clearance 0.012)) \n", "  (grid via .0001)\n  (grid wire .0001)\n",
     "  (rule (width .01))\n"},
    {"mil", "   (rule (clearance 12)) \n", "  (grid via .1)\n  (grid wire .1)\n",
     "  (rule (width 10))\n"},
    {"mm", "   (rule (clearance 0.3048)) \n", "  (grid via .01)\n  (grid wire .01)\n",
     "  (rule (width .25))\n"},
};

const UnitsLines* lines_for_units(const DesignState& design) {
  std::string_view units = effective_file_units(design);
  for (const UnitsLines& row : units_lines)
    if (equals_ignore_case(units, row.units)) return &row;
  return nullptr;
}

struct DirectionLine {
  int16_t direction;
  std::string_view text;
};

constexpr DirectionLine direction_lines[] = {
    {direction_horizontal, "   (direction horizontal)\n"},
    {direction_vertical, "   (direction vertical)\n"},
    {direction_off, "   (direction off)\n"},
};

// Per-layer rules, written in this order when the value is given (not -1).
struct LayerRule {
  float Layer::*field;
  std::string_view head;
  std::string_view tail;
};

constexpr LayerRule layer_rules[] = {
    {&Layer::width, "   (rule (width ", "))\n"},
    {&Layer::pad_to_pad_clearance, "   (rule (clearance ", " (type pin_pin pin_smd smd_smd)))\n"},
    {&Layer::pad_to_line_clearance, "   (rule (clearance ", " (type pin_wire smd_wire)))\n"},
    {&Layer::line_to_line_clearance, "   (rule (clearance ", " (type wire_wire)))\n"},
    {&Layer::via_to_pad_clearance, "   (rule (clearance ", " (type smd_via pin_via)))\n"},
    {&Layer::via_to_line_clearance, "   (rule (clearance ", " (type via_wire)))\n"},
    {&Layer::via_to_via_clearance, "   (rule (clearance ", " (type via_via)))\n"},
};

// The point after which a shape's own list ends: its last point, or the end
// of the links when the shape has none recorded.
Point* tail_point(const Shape& shape) {
  if (shape.last_point != nullptr || shape.first_point == nullptr) return shape.last_point;
  Point* point = shape.first_point;
  while (point->next != nullptr) point = point->next;
  return point;
}

// Calls visit on every point of a shape that has not been chained yet.
template <class Visit>
void for_each_point(const Shape& shape, Visit&& visit) {
  Point* last = tail_point(shape);
  for (Point* point = shape.first_point; point != nullptr;
       point = (point == last) ? nullptr : point->next)
    visit(*point);
}

float tolerance_of(float width) { return width > 0.0f ? width : 1.0f; }

// ---------------------------------------------------------------------------
// Endpoint index of the outline items. The chain takes, at every step, the
// first unchained item in list order whose first or last point is near the
// current end; the index finds that item without walking the whole list.
// Endpoints are sorted into square cells at least twice as wide as the
// tolerance of nearly every item, so a query mostly looks at no more than two
// by two cells. The query range is widened a little beyond the tolerance so
// that no point that the float comparison of points_near finds near can lie
// outside it. A query whose range is not small, or not finite, takes the
// plain walk, which gives the same item.

struct OutlineItem {
  Shape* shape;
  Point* first;
  Point* last;
};

struct CellKey {
  int64_t x;
  int64_t y;
  bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
  size_t operator()(const CellKey& key) const {
    uint64_t mixed = static_cast<uint64_t>(key.x) * 0x9E3779B97F4A7C15ull;
    mixed ^= static_cast<uint64_t>(key.y) + 0x7F4A7C159E3779B9ull + (mixed << 6) + (mixed >> 2);
    return static_cast<size_t>(mixed);
  }
};

struct EndIndex {
  std::vector<OutlineItem> items;  // outline items with points, in list order
  double cell = 1.0;
  std::unordered_map<CellKey, std::vector<uint32_t>, CellKeyHash> cells;
  size_t first_open = 0;           // no item before this one is still unchained
};

constexpr double cell_limit = 1e15;  // cell coordinates stay well inside int64
constexpr int64_t query_span_limit = 16;

bool cell_coordinate(double value, double cell, int64_t& out) {
  double scaled = std::floor(value / cell);
  if (!std::isfinite(scaled) || std::fabs(scaled) > cell_limit) return false;
  out = static_cast<int64_t>(scaled);
  return true;
}

bool cell_of(const Point& point, double cell, CellKey& key) {
  return cell_coordinate(point.x, cell, key.x) && cell_coordinate(point.y, cell, key.y);
}

// The value below which the given share of the values lie.
double quantile(std::vector<double>& values, double share) {
  if (values.empty()) return 0.0;
  size_t at = std::min(values.size() - 1, static_cast<size_t>(share * double(values.size())));
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[at];
}

// Cells twice as wide as nearly every tolerance, and no finer than a
// billionth of the usual distance from the origin, so that cell numbers stay
// small. The few items much wider than the rest only make their own steps
// slower: their queries look at more cells or take the plain walk.
double index_cell_size(const std::vector<OutlineItem>& items) {
  std::vector<double> tolerances;
  std::vector<double> distances;
  for (const OutlineItem& item : items) {
    float tolerance = tolerance_of(item.shape->width);
    if (std::isfinite(tolerance)) tolerances.push_back(tolerance);
    for (const Point* end : {item.first, item.last}) {
      double distance = std::max(std::fabs(double(end->x)), std::fabs(double(end->y)));
      if (std::isfinite(distance)) distances.push_back(distance);
    }
  }
  double cell = std::max(2.0 * quantile(tolerances, 0.99) * (1.0 + 1e-5),
                         quantile(distances, 0.5) * 1e-9);
  return cell > 0.0 ? cell : 1.0;
}

// An end that fits no cell (too far out, or not finite) is left out: no
// query small enough to look at cells can find it near.
void index_end(EndIndex& index, uint32_t item, const Point& end) {
  CellKey key;
  if (cell_of(end, index.cell, key)) index.cells[key].push_back(item);
}

EndIndex build_end_index(Shape* outline) {
  EndIndex index;
  for (Shape* shape = outline; shape != nullptr; shape = shape->next)
    if (shape->first_point != nullptr)
      index.items.push_back({shape, shape->first_point, tail_point(*shape)});
  index.cell = index_cell_size(index.items);
  index.cells.reserve(2 * index.items.size());
  for (uint32_t item = 0; item < index.items.size(); ++item) {
    index_end(index, item, *index.items[item].first);
    if (index.items[item].last != index.items[item].first)
      index_end(index, item, *index.items[item].last);
  }
  return index;
}

bool connects(const OutlineItem& item, const Point& end, float tolerance) {
  return points_near(*item.first, end, tolerance) || points_near(*item.last, end, tolerance);
}

const OutlineItem* walk_for_link(EndIndex& index, const Point& end, float tolerance) {
  while (index.first_open < index.items.size() && index.items[index.first_open].shape->chained)
    ++index.first_open;
  for (size_t item = index.first_open; item < index.items.size(); ++item) {
    const OutlineItem& candidate = index.items[item];
    if (!candidate.shape->chained && connects(candidate, end, tolerance)) return &candidate;
  }
  return nullptr;
}

// The cells that a query around `end` must look at, or false when the range
// is not small (or not finite) and the plain walk must be used.
bool query_cells(const EndIndex& index, const Point& end, float tolerance, CellKey& low,
                 CellKey& high) {
  if (!std::isfinite(tolerance) || !std::isfinite(end.x) || !std::isfinite(end.y)) return false;
  // The float difference of two points may round down to the tolerance
  // while the exact one is a little larger; the double sums below round too.
  double magnitude = std::max(std::fabs(double(end.x)), std::fabs(double(end.y)));
  double reach = double(tolerance) * (1.0 + 1e-6) + (magnitude + double(tolerance)) * 1e-15;
  if (!cell_coordinate(double(end.x) - reach, index.cell, low.x) ||
      !cell_coordinate(double(end.y) - reach, index.cell, low.y) ||
      !cell_coordinate(double(end.x) + reach, index.cell, high.x) ||
      !cell_coordinate(double(end.y) + reach, index.cell, high.y))
    return false;
  return high.x - low.x <= query_span_limit && high.y - low.y <= query_span_limit;
}

// The first unchained item in list order that touches `end`, or null.
const OutlineItem* next_link(EndIndex& index, const Point& end, float width) {
  CellKey low, high;
  if (!query_cells(index, end, tolerance_of(width), low, high))
    return walk_for_link(index, end, width);
  size_t best = index.items.size();
  auto consider = [&](uint32_t item) {
    if (item < best && !index.items[item].shape->chained &&
        connects(index.items[item], end, width))
      best = item;
  };
  for (int64_t x = low.x; x <= high.x; ++x)
    for (int64_t y = low.y; y <= high.y; ++y) {
      auto found = index.cells.find(CellKey{x, y});
      if (found == index.cells.end()) continue;
      for (uint32_t item : found->second) consider(item);
    }
  return best < index.items.size() ? &index.items[best] : nullptr;
}

// Moves the points of `item` to the end of the destination's list.
void move_points(Shape& item, Shape& destination) {
  Point* last = tail_point(item);
  for (Point* point = item.first_point; point != nullptr;) {
    Point* following = (point == last) ? nullptr : point->next;
    append_point(&destination, point);
    point = following;
  }
  if (destination.last_point != nullptr) destination.last_point->next = nullptr;
}

// Reverses the point list of a shape in place: its last point becomes its first.
void reverse_points(Shape& shape) {
  Point* last = tail_point(shape);
  Point* reversed = nullptr;
  for (Point* point = shape.first_point; point != nullptr;) {
    Point* following = (point == last) ? nullptr : point->next;
    point->next = reversed;
    reversed = point;
    point = following;
  }
  shape.last_point = shape.first_point;
  shape.first_point = reversed;
}

// ---------------------------------------------------------------------------
// The boundary.

// The box around every point of every outline item, started at the first
// point met; false when no outline item has a point.
bool outline_box(const Shape* outline, Box& box) {
  bool started = false;
  for (const Shape* shape = outline; shape != nullptr; shape = shape->next)
    for_each_point(*shape, [&](const Point& point) {
      if (!started) {
        box = Box{point.x, point.y, point.x, point.y};
        started = true;
      }
      box.widen(point);
    });
  return started;
}

// Five percent of the larger extent, worked out in double precision.
float box_margin(const Box& box) {
  double margin_x = 0.05 * (double(box.max_x) - double(box.min_x));
  double margin_y = 0.05 * (double(box.max_y) - double(box.min_y));
  return static_cast<float>(margin_x > margin_y ? margin_x : margin_y);
}

void write_boundary_rect(DesignStream& stream, const Box& box) {
  TextOut& out = stream.out;
  out.put("  (boundary\n   (rect pcb ");
  put_number(stream, box.min_x);
  out.put(" ");
  put_number(stream, box.min_y);
  out.put(" ");
  put_number(stream, box.max_x);
  out.put(" ");
  put_number(stream, box.max_y);
  out.put(")\n  )\n");
}

// The first outline item the chain can start from: one with points.
Shape* chain_start(Shape* outline) {
  for (Shape* shape = outline; shape != nullptr; shape = shape->next)
    if (shape->first_point != nullptr) return shape;
  return nullptr;
}

// Basic routers do not read a rule inside the boundary path.
void write_boundary_clearance(const DesignState& design, DesignStream& stream) {
  if (design.board_edge_clearance == -1.0f || is_basic(stream)) return;
  stream.out.put("    (rule (clearance ");
  put_number(stream, design.board_edge_clearance);
  stream.out.put("))\n");
}

void write_boundary_path(DesignState& design, DesignStream& stream) {
  stream.out.put("  (boundary\n");
  write_shape(design, stream, *design.boundary_shape, 0.0f, 0.0f);
  stream.out.put("\n");
  write_boundary_clearance(design, stream);
  stream.out.put("  )\n");
}

// ---------------------------------------------------------------------------
// Layers and planes.

void write_name(DesignStream& stream, std::string& name) { stream.out.put(quote_name(stream, name)); }

void write_direction(DesignStream& stream, int16_t direction) {
  for (const DirectionLine& row : direction_lines)
    if (row.direction == direction) stream.out.put(row.text);
}

void write_use_net(DesignStream& stream, const Layer& layer, std::span<Shape* const> planes) {
  stream.out.put("   (use_net");
  if (layer.plane_net != nullptr) {
    stream.out.put(" ");
    write_name(stream, layer.plane_net->name);
  }
  for (Shape* plane : planes) {
    stream.out.put(" ");
    write_name(stream, plane->net->name);
  }
  stream.out.put(")\n");
}

void write_layer_rules(DesignStream& stream, const Layer& layer) {
  for (const LayerRule& rule : layer_rules) {
    float value = layer.*rule.field;
    if (value == -1.0f) continue;
    stream.out.put(rule.head);
    put_number(stream, value);
    stream.out.put(rule.tail);
  }
}

void write_plane(DesignState& design, DesignStream& stream, Net& net, const Shape& shape) {
  stream.out.put("  (plane ");
  write_name(stream, net.name);
  stream.out.put("\n");
  write_shape(design, stream, shape, 0.0f, 0.0f);
  stream.out.put("\n  )\n");
}

// The planes drawn on a plane layer, then the whole board outline as a plane
// of the layer's own net.
void write_planes_of_layer(DesignState& design, DesignStream& stream, const Layer& layer,
                           std::span<Shape* const> planes) {
  for (Shape* plane : planes) write_plane(design, stream, *plane->net, *plane);
  Shape* outline = design.boundary_shape;
  if (!outline_is_plane(layer, planes) || outline == nullptr) return;
  outline->kind = shape_plane;
  outline->layer = layer.layer_number;
  outline->net = layer.plane_net;
  outline->width = 1.0f;
  write_plane(design, stream, *layer.plane_net, *outline);
}

void write_layers_and_planes(DesignState& design, DesignStream& stream) {
  PlanesByLayer planes = planes_with_net(design);
  for (Layer* layer = design.layers; layer != nullptr; layer = layer->next) {
    if (!is_copper_layer(*layer)) continue;
    std::span<Shape* const> layer_planes = planes_of(planes, layer->layer_number);
    stream.out.put("  (layer ");
    write_name(stream, layer->name);
    stream.out.put("\n");
    if (layer->layer_type == type_signal) {
      stream.out.put("   (type signal)\n");
      write_direction(stream, layer->direction);
    } else {
      stream.out.put("   (type power)\n");
      write_use_net(stream, *layer, layer_planes);
    }
    write_layer_rules(stream, *layer);
    stream.out.put("  )\n");
    if (layer->layer_type == type_plane) write_planes_of_layer(design, stream, *layer, layer_planes);
  }
}

// ---------------------------------------------------------------------------
// Keepouts, grids and width, via lists.

void write_keepouts(DesignState& design, DesignStream& stream) {
  for (Shape* shape = design.keepout_shapes; shape != nullptr; shape = shape->next) {
    if (!keepout_is_written(design, *shape)) continue;
    stream.out.put("  (keepout\n");
    write_shape(design, stream, *shape, 0.0f, 0.0f);
    stream.out.put("\n   )\n");
  }
}

void write_grid_and_width(const DesignState& design, DesignStream& stream) {
  const UnitsLines* lines = lines_for_units(design);
  if (lines == nullptr) return;
  stream.out.put(lines->grids);
  if (design.default_width == -1.0f) {
    stream.out.put(lines->default_width);
    return;
  }
  stream.out.put("  (rule (width ");
  put_number(stream, design.default_width);
  stream.out.put("))\n");
}

// Adds the padstack name of every style carrying `flag` to the open list.
// The basic form leaves out styles without copper (they have no padstack),
// and writes every name but the very first after "(via" in the form that a
// basic router's scanner of the later names needs.
void add_padstack_names(DesignState& design, DesignStream& stream, uint16_t flag,
                        bool& first_name) {
  for (PadStyle* style = design.pad_styles; style != nullptr; style = style->next) {
    if ((style->flags & flag) == 0) continue;
    std::string name = via_padstack_name(design, *style);
    if (!is_basic(stream)) {
      write_token_list(stream, 0, quote_name(stream, name));
      continue;
    }
    if (!style_has_copper(design, *style)) continue;
    const NameRule rule = first_name ? NameRule::general : NameRule::via_list;
    write_token_list(stream, 0, output_name(stream, name, rule));
    first_name = false;
  }
}

void write_via_list(DesignState& design, DesignStream& stream) {
  bool first_name = true;
  write_token_list(stream, 1, "  (via ");
  add_padstack_names(design, stream, in_via_list, first_name);
  stream.out.put("\n");
  first_name = false;
  write_token_list(stream, 1, "    (spare");
  add_padstack_names(design, stream, in_spare_list, first_name);
  stream.out.put("\n    )\n");
  stream.out.put("  )\n");
}

}  // namespace

std::optional<Box> boundary_rect(const Shape* outline_items) {
  Box box;
  if (!outline_box(outline_items, box)) return std::nullopt;
  const float margin = box_margin(box);
  box.max_y = box.max_y + margin;
  box.max_x = box.max_x + margin;
  box.min_y = box.min_y - margin;
  box.min_x = box.min_x - margin;
  return box;
}

PlanesByLayer planes_with_net(const DesignState& design) {
  PlanesByLayer planes;
  for (Shape* shape = design.plane_shapes; shape != nullptr; shape = shape->next)
    if (shape->net != nullptr) planes[shape->layer].push_back(shape);
  return planes;
}

std::span<Shape* const> planes_of(const PlanesByLayer& planes, int16_t layer_number) {
  auto found = planes.find(layer_number);
  if (found == planes.end()) return {};
  return found->second;
}

bool outline_is_plane(const Layer& layer, std::span<Shape* const> planes) {
  return !planes.empty() && layer.plane_net != nullptr;
}

bool points_near(const Point& a, const Point& b, float tolerance) {
  float limit = tolerance > 0.0f ? tolerance : 1.0f;
  return std::fabs(a.x - b.x) <= limit && std::fabs(a.y - b.y) <= limit;
}

// Joins the outline items end to end from `item` on: after each item comes
// the first unchained item, in list order, that starts near its end, or ends
// there and is then reversed. The chain stops at the first gap.
void chain_outline(DesignState& design, Shape* item, Shape& destination) {
  if (item == nullptr || item->chained) return;
  EndIndex index = build_end_index(design.outline_shapes);
  Shape* current = item;
  while (current != nullptr && !current->chained) {
    Point* end = tail_point(*current);
    float width = current->width;
    move_points(*current, destination);
    current->chained = 1;
    if (end == nullptr) return;
    const OutlineItem* next = next_link(index, *end, width);
    if (next == nullptr) return;
    if (!points_near(*next->first, *end, width)) reverse_points(*next->shape);
    current = next->shape;
  }
}

int16_t write_boundary(DesignState& design, DesignStream& stream, Report& report) {
  design.boundary_shape = nullptr;
  const std::optional<Box> rect = boundary_rect(design.outline_shapes);
  if (!rect) {
    report_message(report, msg_no_board_outline);
    return 1;
  }
  write_boundary_rect(stream, *rect);
  Shape* boundary = new_shape(design);
  if (boundary == nullptr) return 1;
  boundary->kind = shape_path;
  boundary->layer = design.outline_shapes->layer;
  boundary->width = 0.0f;
  design.boundary_shape = boundary;
  chain_outline(design, chain_start(design.outline_shapes), *boundary);
  write_boundary_path(design, stream);
  return 0;
}

int16_t write_structure(DesignState& design, DesignStream& stream, Report& report) {
  report_text(report, "# Writing structure section.\n");
  stream.out.put(" (structure \n");
  if (const UnitsLines* lines = lines_for_units(design)) stream.out.put(lines->clearance);
  if (write_boundary(design, stream, report) != 0) return 1;
  write_layers_and_planes(design, stream);
  write_keepouts(design, stream);
  write_grid_and_width(design, stream);
  write_via_list(design, stream);
  stream.out.put(" )\n");
  return 0;
}
