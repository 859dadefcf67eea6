// Readers of the drawn objects of layerContents lists (on the board and in
// footprints), of free pads and vias, of attr items, and the conversion of
// arcs (by angles or by three points) into quarter arcs or paths of points,
// of texts into keepout boxes and of board outline objects into closed paths.
#include "reader/board_objects.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "reader/item_lists.h"
#include "reader/usual_wires.h"
#include "scan/ascii_case.h"
#include "scan/numbers.h"
#include "scan/read_failure.h"

namespace {

// ---- polygons ----

struct PolygonReading {
  TokenReader& tokens;
  DesignState& design;
  Shape& shape;
};

int16_t polygon_point(PolygonReading& reading) {
  Point* point = nullptr;
  if (read_closed_point(reading.tokens, reading.design, point) != 0) return item_failed;
  append_point(&reading.shape, point);
  return item_read;
}

int16_t polygon_net(PolygonReading& reading) {
  return read_closed_net(reading.tokens, reading.design, reading.shape.net);
}

constexpr ItemRule<PolygonReading> polygon_rules[] = {
    {"pt", polygon_point},
    {"point", polygon_point},
    {"netNameRef", polygon_net},
};

// ---- lines ----

struct LineReading {
  TokenReader& tokens;
  DesignState& design;
  Point* start = nullptr;
  Point* end = nullptr;
  float width = 0.0f;
  Net* net = nullptr;
};

// The first point starts the line, every later one replaces its end.
int16_t line_point(LineReading& reading) {
  Point* point = nullptr;
  if (read_closed_point(reading.tokens, reading.design, point) != 0) return item_failed;
  (reading.start == nullptr ? reading.start : reading.end) = point;
  return item_read;
}

int16_t line_width(LineReading& reading) {
  return read_closed_number(reading.tokens, reading.design, reading.width);
}

int16_t line_net(LineReading& reading) {
  return read_closed_net(reading.tokens, reading.design, reading.net);
}

constexpr ItemRule<LineReading> line_rules[] = {
    {"pt", line_point},
    {"point", line_point},
    {"width", line_width},
    {"netNameRef", line_net},
};

// ---- arcs ----

struct ArcReading {
  TokenReader& tokens;
  DesignState& design;
  Point* centre = nullptr;
  float width = 0.0f;
  float radius = 0.0f;
  float start_angle = 0.0f;
  float sweep_angle = 0.0f;
  Net* net = nullptr;
};

int16_t arc_centre(ArcReading& reading) {
  return read_closed_point(reading.tokens, reading.design, reading.centre);
}

int16_t arc_width(ArcReading& reading) {
  return read_closed_number(reading.tokens, reading.design, reading.width);
}

int16_t arc_radius(ArcReading& reading) {
  return read_closed_number(reading.tokens, reading.design, reading.radius);
}

int16_t arc_start(ArcReading& reading) {
  return read_closed_real(reading.tokens, reading.start_angle);
}

int16_t arc_sweep(ArcReading& reading) {
  return read_closed_real(reading.tokens, reading.sweep_angle);
}

int16_t arc_net(ArcReading& reading) {
  return read_closed_net(reading.tokens, reading.design, reading.net);
}

constexpr ItemRule<ArcReading> arc_rules[] = {
    {"pt", arc_centre},      {"point", arc_centre},     {"width", arc_width},
    {"radius", arc_radius},  {"startAngle", arc_start}, {"sweepAngle", arc_sweep},
    {"netNameRef", arc_net},
};

// ---- three-point arcs ----

// An arc given by its centre, its start point and a point on the direction
// of its end: the first point item is the centre, the second the start, and
// every later one replaces the end.
struct TriplePointArcReading {
  TokenReader& tokens;
  DesignState& design;
  Point* centre = nullptr;
  Point* start = nullptr;
  Point* end = nullptr;
  float width = 0.0f;
  Net* net = nullptr;
};

int16_t triple_point(TriplePointArcReading& reading) {
  Point* point = nullptr;
  if (read_closed_point(reading.tokens, reading.design, point) != 0) return item_failed;
  if (reading.centre == nullptr)
    reading.centre = point;
  else if (reading.start == nullptr)
    reading.start = point;
  else
    reading.end = point;
  return item_read;
}

int16_t triple_width(TriplePointArcReading& reading) {
  return read_closed_number(reading.tokens, reading.design, reading.width);
}

int16_t triple_net(TriplePointArcReading& reading) {
  return read_closed_net(reading.tokens, reading.design, reading.net);
}

constexpr ItemRule<TriplePointArcReading> triple_point_arc_rules[] = {
    {"pt", triple_point},
    {"point", triple_point},
    {"width", triple_width},
    {"netNameRef", triple_net},
};

constexpr double degrees_per_half_turn = 180.0;
constexpr double half_turn_radians = 3.141592653589793;

// The direction of `point` seen from `centre`, in degrees in [0, 360), as a
// 32-bit float.
float angle_seen_from(const Point& centre, const Point& point) {
  const double turn = std::atan2(static_cast<double>(point.y) - static_cast<double>(centre.y),
                                 static_cast<double>(point.x) - static_cast<double>(centre.x));
  double degrees = (turn * degrees_per_half_turn) / half_turn_radians;
  if (degrees < 0.0) degrees = degrees + 360.0;
  float angle = static_cast<float>(degrees);
  // A tiny negative angle can round up to a whole turn.
  if (angle >= 360.0f) angle = 0.0f;
  return angle;
}

// The radius comes from the start point alone; the end point only gives
// the direction where the arc stops.
float radius_to(const Point& centre, const Point& point) {
  const double dx = static_cast<double>(point.x) - static_cast<double>(centre.x);
  const double dy = static_cast<double>(point.y) - static_cast<double>(centre.y);
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Counter-clockwise from the start angle to the end angle, in (0, 360]: an
// end in the start's direction closes the full circle.
float counter_clockwise_sweep(float start_angle, float end_angle) {
  float sweep = static_cast<float>(static_cast<double>(end_angle) - static_cast<double>(start_angle));
  if (sweep <= 0.0f) sweep = static_cast<float>(static_cast<double>(sweep) + 360.0);
  return sweep;
}

// ---- board outline objects ----

// One boardOutlineObj: its closed polygons, in file order, and its width.
struct OutlineObjectReading {
  TokenReader& tokens;
  DesignState& design;
  std::vector<Shape*> polygons{};  // null for a polygon without points
  float width = 0.0f;
};

// A polyPoint holds x and y, then a value the outline does not use.
int16_t outline_poly_point(OutlineObjectReading& reading) {
  Point* point = read_point(reading.tokens, reading.design);
  if (point == nullptr) return item_failed;
  Shape*& polygon = reading.polygons.back();
  if (polygon == nullptr) polygon = new_shape(reading.design);
  if (polygon == nullptr) return item_failed;
  append_point(polygon, point);
  return skip_item(reading.tokens);
}

constexpr ItemRule<OutlineObjectReading> enhanced_polygon_rules[] = {
    {"polyPoint", outline_poly_point},
};

int16_t outline_polygon(OutlineObjectReading& reading) {
  reading.polygons.push_back(nullptr);
  return read_item_list(reading, enhanced_polygon_rules);
}

int16_t outline_width(OutlineObjectReading& reading) {
  return read_closed_number(reading.tokens, reading.design, reading.width);
}

constexpr ItemRule<OutlineObjectReading> outline_object_rules[] = {
    {"enhancedPolygon", outline_polygon},
    {"width", outline_width},
};

// ---- arc conversion ----

// The start angle, truncated toward zero, is a whole multiple of 90 degrees.
bool starts_on_quarter(float start_angle) {
  return std::fmod(std::trunc(static_cast<double>(start_angle)), 90.0) == 0.0;
}

bool sweeps_a_quarter(float sweep_angle) {
  return std::fabs(static_cast<double>(sweep_angle) - 90.0) < 0.001;
}

// Where a coordinate of a quarter arc's end lies: on the centre's coordinate,
// or one radius above or below it.
enum CentreOffset : int8_t { at_centre = 0, plus_radius = 1, minus_radius = -1 };

float offset_from_centre(float centre, float radius, int8_t offset) {
  if (offset == plus_radius) return centre + radius;
  if (offset == minus_radius) return centre - radius;
  return centre;
}

// The ends of a quarter arc that starts at `start` degrees; it runs
// counter-clockwise from the first end to the second.
struct QuarterRule {
  double start;
  int8_t first_x, first_y, second_x, second_y;
};

constexpr QuarterRule quarter_rules[] = {
    {0.0, plus_radius, at_centre, at_centre, plus_radius},
    {90.0, at_centre, plus_radius, minus_radius, at_centre},
    {180.0, minus_radius, at_centre, at_centre, minus_radius},
    {270.0, at_centre, minus_radius, plus_radius, at_centre},
};

constexpr double quarter_angle_tolerance = 0.0001;

// The rule for a start angle taken into [0, 360); an angle just below 360
// counts as 0. Null when no rule is near enough.
const QuarterRule* quarter_rule_for(float start_angle) {
  double angle = std::fmod(static_cast<double>(start_angle), 360.0);
  if (angle < 0.0) angle += 360.0;
  for (const QuarterRule& rule : quarter_rules)
    if (std::fabs(angle - rule.start) < quarter_angle_tolerance) return &rule;
  if (std::fabs(angle - 360.0) < quarter_angle_tolerance) return &quarter_rules[0];
  return nullptr;
}

constexpr float arc_step_degrees = 5.0f;
constexpr double full_turn_radians = 6.2831856;
constexpr float largest_sweep = 360.0f;

// The point of the arc at `angle` degrees, with every intermediate value
// rounded to a 32-bit float as the figure's points are.
Point* arc_point_at(DesignState& design, const Point& centre, float radius, float angle) {
  const float theta = static_cast<float>(static_cast<double>(angle) / 360.0 * full_turn_radians);
  const float dx =
      static_cast<float>(static_cast<double>(radius) * std::cos(static_cast<double>(theta)));
  const float dy =
      static_cast<float>(static_cast<double>(radius) * std::sin(static_cast<double>(theta)));
  return new_point(design, centre.x + dx, centre.y + dy);
}

// ---- texts ----

struct TextReading {
  TokenReader& tokens;
  DesignState& design;
  Point* anchor = nullptr;
  Point* extent = nullptr;
  float rotation = 0.0f;
  std::string justify{};
  int32_t flipped = 0;
};

// The first point is the anchor and is followed by the text string, which
// is not kept; a later point item is skipped whole.
int16_t text_point(TextReading& reading) {
  if (reading.anchor != nullptr) return skip_item(reading.tokens);
  if (read_closed_point(reading.tokens, reading.design, reading.anchor) != 0) return item_failed;
  std::string text_string;
  return next_token(reading.tokens, text_string) == 0 ? item_read : item_failed;
}

int16_t text_rotation(TextReading& reading) {
  return read_closed_real(reading.tokens, reading.rotation);
}

int16_t text_justify(TextReading& reading) {
  return read_closed_word(reading.tokens, reading.justify);
}

int16_t text_extent(TextReading& reading) {
  return read_closed_point(reading.tokens, reading.design, reading.extent);
}

int16_t text_flip(TextReading& reading) {
  return read_closed_truth(reading.tokens, reading.flipped);
}

constexpr ItemRule<TextReading> text_rules[] = {
    {"pt", text_point},        {"point", text_point},   {"rotation", text_rotation},
    {"justify", text_justify}, {"extent", text_extent}, {"isFlipped", text_flip},
};

// How far into the text box the anchor stands, along one side.
enum BoxPart : int8_t { box_start, box_middle, box_end };

float box_offset(float side, BoxPart part) {
  if (part == box_middle) return side / 2;
  if (part == box_end) return side;
  return 0.0f;
}

struct JustifyRule {
  std::string_view word;
  BoxPart across;
  BoxPart up;
};

// Any other word, and no justify item, anchors the box at its lower left.
constexpr JustifyRule justify_rules[] = {
    {"LowerLeft", box_start, box_start}, {"LowerCenter", box_middle, box_start},
    {"LowerRight", box_end, box_start},  {"Left", box_start, box_middle},
    {"Center", box_middle, box_middle},  {"Right", box_end, box_middle},
    {"UpperLeft", box_start, box_end},   {"UpperCenter", box_middle, box_end},
    {"UpperRight", box_end, box_end},
};

const JustifyRule& justify_rule_for(std::string_view word) {
  for (const JustifyRule& rule : justify_rules)
    if (equals_ignore_case(rule.word, word)) return rule;
  return justify_rules[0];
}

constexpr double text_pi = 3.141592654;

// The four corners of the text box, counter-clockwise from the lower left,
// turned by the rotation, mirrored when flipped, then moved to the anchor.
int16_t fill_text_box(DesignState& design, Shape& shape, const TextReading& text) {
  const float width = text.extent->x;
  const float height = text.extent->y;
  const JustifyRule& justify = justify_rule_for(text.justify);
  const float dx = box_offset(width, justify.across);
  const float dy = box_offset(height, justify.up);
  float xs[4] = {-dx, width - dx, width - dx, -dx};
  float ys[4] = {-dy, -dy, height - dy, height - dy};
  if (text.rotation != 0.0f) {
    const double theta = static_cast<double>(text.rotation) * text_pi / 180.0;
    const float s = static_cast<float>(std::sin(theta));
    const float c = static_cast<float>(std::cos(theta));
    for (int i = 0; i < 4; ++i) {
      const float x = xs[i];
      const float y = ys[i];
      xs[i] = x * c - y * s;
      ys[i] = x * s + y * c;
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (text.flipped) xs[i] = -xs[i];
    Point* corner = new_point(design, xs[i] + text.anchor->x, ys[i] + text.anchor->y);
    if (corner == nullptr) return 1;
    append_point(&shape, corner);
  }
  return 0;
}

// ---- plane objects ----

struct PlaneReading {
  TokenReader& tokens;
  DesignState& design;
  Report& report;
  int16_t layer;
  Shape* shape;
  float width = 0.0f;
  Net* net = nullptr;
};

int16_t plane_outline(PlaneReading& reading) {
  Shape* polygon = read_polygon(reading.tokens, reading.design, reading.report, reading.layer);
  if (polygon == nullptr) return item_failed;
  reading.shape = polygon;
  return item_read;
}

int16_t plane_width(PlaneReading& reading) {
  return read_closed_number(reading.tokens, reading.design, reading.width);
}

int16_t plane_net(PlaneReading& reading) {
  return read_closed_net(reading.tokens, reading.design, reading.net);
}

constexpr ItemRule<PlaneReading> plane_rules[] = {
    {"pcbPoly", plane_outline},
    {"width", plane_width},
    {"netNameRef", plane_net},
};

// ---- pads and vias ----

struct PadReading {
  TokenReader& tokens;
  DesignState& design;
  PadStyle* style = nullptr;
  Point* position = nullptr;
  float rotation = 0.0f;
  int32_t flipped = 0;
  Net* net = nullptr;
};

// A style reference marks the style at once: it gets a padstack, and is a
// spare via unless it is listed among the vias already.
int16_t pad_style_ref(PadReading& reading, uint16_t mask) {
  std::string_view name;
  if (next_token_view(reading.tokens, name) != 0) return item_failed;
  PadStyle* style = find_pad_style(reading.design, name, mask);
  if (style == nullptr) {
    record_undefined(reading.tokens, mask == via_style ? Reference::via_style : Reference::pad_style,
                     name);
    return item_failed;
  }
  style->flags |= padstack_wanted;
  if ((style->flags & in_via_list) == 0) style->flags |= in_spare_list;
  reading.style = style;
  return close_follows(reading.tokens) ? item_read : item_failed;
}

int16_t pad_via_style(PadReading& reading) { return pad_style_ref(reading, via_style); }

int16_t pad_pad_style(PadReading& reading) { return pad_style_ref(reading, pad_style); }

int16_t pad_position(PadReading& reading) {
  return read_closed_point(reading.tokens, reading.design, reading.position);
}

int16_t pad_rotation(PadReading& reading) {
  return read_closed_real(reading.tokens, reading.rotation);
}

int16_t pad_net(PadReading& reading) {
  return read_closed_net(reading.tokens, reading.design, reading.net);
}

int16_t pad_flip(PadReading& reading) { return read_closed_truth(reading.tokens, reading.flipped); }

constexpr ItemRule<PadReading> pad_rules[] = {
    {"viaStyleRef", pad_via_style}, {"padStyleRef", pad_pad_style}, {"pt", pad_position},
    {"point", pad_position},        {"rotation", pad_rotation},     {"netNameRef", pad_net},
    {"isFlipped", pad_flip},
};

int16_t read_pad_or_via(TokenReader& tokens, DesignState& design, int16_t kind, BoardPad*& list,
                        bool must_be_placeable) {
  PadReading reading{tokens, design};
  if (read_item_list(reading, pad_rules) != 0) return 1;
  if (must_be_placeable && reading.style == nullptr) {
    record_item_without(tokens, innermost_keyword(tokens), "padStyleRef or viaStyleRef");
    return 1;
  }
  if (must_be_placeable && reading.position == nullptr) {
    record_item_without(tokens, innermost_keyword(tokens), "pt");
    return 1;
  }
  BoardPad* pad = new_board_pad(design, list);
  if (pad == nullptr) return 1;
  pad->style = reading.style;
  pad->kind = kind;
  pad->position = reading.position;
  pad->flipped = reading.flipped;
  pad->rotation = reading.rotation;
  pad->net = reading.net;
  return 0;
}

// ---- layerContents ----

struct ContentsReading {
  TokenReader& tokens;
  DesignState& design;
  Report& report;
  PatternDef* pattern;  // null in board mode
  int16_t layer_number = 0;
  Layer* layer = nullptr;  // board mode: the layer of the latest layerNumRef
};

bool in_board_mode(const ContentsReading& reading) { return reading.pattern == nullptr; }

bool on_board_layer(const ContentsReading& reading) {
  return in_board_mode(reading) && reading.layer != nullptr &&
         reading.layer->layer_type == type_board;
}

Shape*& drawn_list(ContentsReading& reading) {
  return in_board_mode(reading) ? reading.design.wiring_shapes : reading.pattern->graphics;
}

Shape*& keepout_list(ContentsReading& reading) {
  return in_board_mode(reading) ? reading.design.keepout_shapes : reading.pattern->keepouts;
}

// On the board, a number no layer has drops the rest of the list.
int16_t contents_layer(ContentsReading& reading) {
  if (read_closed_short(reading.tokens, reading.layer_number) != 0) return item_failed;
  if (!in_board_mode(reading)) return item_read;
  reading.layer = find_layer_by_number(reading.design, reading.layer_number);
  if (reading.layer != nullptr) return item_read;
  return skip_to_close(reading.tokens) == 0 ? list_ended : item_failed;
}

// Lines and arcs of the board layer make the board outline.
Shape*& line_list(ContentsReading& reading) {
  return on_board_layer(reading) ? reading.design.outline_shapes : drawn_list(reading);
}

int16_t contents_line(ContentsReading& reading) {
  Shape* shape = nullptr;
  if (read_line_item(reading.tokens, reading.design, reading.report, reading.layer_number, shape) !=
      0)
    return item_failed;
  if (shape != nullptr) push_shape(line_list(reading), shape);
  return item_read;
}

int16_t contents_arc(ContentsReading& reading) {
  Shape* shape = nullptr;
  if (read_arc(reading.tokens, reading.design, reading.report, reading.layer_number,
               on_board_layer(reading), shape) != 0)
    return item_failed;
  if (shape != nullptr) push_shape(line_list(reading), shape);
  return item_read;
}

int16_t contents_triple_point_arc(ContentsReading& reading) {
  Shape* shape = nullptr;
  if (read_triple_point_arc(reading.tokens, reading.design, reading.report, reading.layer_number,
                            on_board_layer(reading), shape) != 0)
    return item_failed;
  if (shape != nullptr) push_shape(line_list(reading), shape);
  return item_read;
}

// Outline objects count only on the board layer; anywhere else they are
// passed over.
int16_t contents_outline_object(ContentsReading& reading) {
  if (!on_board_layer(reading)) return skip_item(reading.tokens);
  return read_board_outline_obj(reading.tokens, reading.design, reading.report,
                                reading.layer_number) == 0
             ? item_read
             : item_failed;
}

int16_t contents_keepout(ContentsReading& reading) {
  Shape* shape =
      read_poly_keep_out(reading.tokens, reading.design, reading.report, reading.layer_number);
  if (shape == nullptr) return item_failed;
  push_shape(keepout_list(reading), shape);
  return item_read;
}

int16_t contents_polygon(ContentsReading& reading) {
  Shape* shape = read_polygon(reading.tokens, reading.design, reading.report, reading.layer_number);
  if (shape == nullptr) return item_failed;
  push_shape(drawn_list(reading), shape);
  return item_read;
}

int16_t contents_text(ContentsReading& reading) {
  Shape* shape = nullptr;
  if (read_text(reading.tokens, reading.design, reading.report, reading.layer_number, shape) != 0)
    return item_failed;
  if (shape != nullptr) push_shape(keepout_list(reading), shape);
  return item_read;
}

// Plane areas belong to the board; a footprint cannot carry one.
int16_t contents_plane(ContentsReading& reading) {
  if (!in_board_mode(reading)) {
    record_failure(reading.tokens, reason_not_allowed, {"planeObj", "a pattern definition"});
    return item_failed;
  }
  Shape* shape =
      read_plane_obj(reading.tokens, reading.design, reading.report, reading.layer_number);
  if (shape == nullptr) return item_failed;
  push_shape(reading.design.plane_shapes, shape);
  return item_read;
}

// In a footprint, the attribute PackageOutlineLayer names the layer whose
// polygon outlines the package.
int16_t contents_attr(ContentsReading& reading) {
  if (in_board_mode(reading)) return skip_item(reading.tokens);
  Attribute attribute;
  if (read_attribute(reading.tokens, reading.design, reading.report, attribute) != 0)
    return item_failed;
  if (equals_ignore_case(attribute.name, "PackageOutlineLayer") && attribute.value)
    reading.pattern->outline_layer = *attribute.value;
  return item_read;
}

constexpr ItemRule<ContentsReading> contents_rules[] = {
    {"layerNumRef", contents_layer},   {"line", contents_line},      {"arc", contents_arc},
    {"polyKeepOut", contents_keepout}, {"poly", contents_polygon},   {"pcbPoly", contents_polygon},
    {"text", contents_text},           {"planeObj", contents_plane}, {"attr", contents_attr},
    {"triplePointArc", contents_triple_point_arc},
    {"boardOutlineObj", contents_outline_object},
};

int16_t read_contents_item(ContentsReading& reading, std::string_view keyword) {
  // On the board, items before the first layerNumRef have no layer.
  if (in_board_mode(reading) && reading.layer == nullptr &&
      !equals_ignore_case(keyword, "layerNumRef"))
    return skip_item(reading.tokens);
  return read_item_by_rule(reading, contents_rules, keyword);
}

// A board list read with its byte places: the span of every item that
// becomes a wiring shape, and the list's own place. Entered right after the
// keyword, the token handed out last.
int16_t read_placed_board_contents(ContentsReading& reading) {
  TokenReader& tokens = reading.tokens;
  BytePlaces& places = reading.design.places;
  ListPlace list;
  list.kind = list_layer_contents;
  list.keyword = last_token_offset(tokens);
  const int16_t status = read_item_list_at(tokens, [&](std::string_view keyword, int64_t open) {
    Shape* const newest = reading.design.wiring_shapes;
    const int16_t outcome = read_contents_item(reading, keyword);
    if (outcome == list_ended) list.takes_entries = false;
    if (outcome == item_read && reading.design.wiring_shapes != newest)
      places.shapes.push_back({reading.design.wiring_shapes, {open, last_token_offset(tokens)}});
    return outcome;
  });
  if (status != 0) return status;
  list.close = last_token_offset(tokens);
  list.layer_number = reading.layer != nullptr ? reading.layer_number : 0;
  places.lists.push_back(list);
  return 0;
}

}  // namespace

int16_t read_layer_contents(TokenReader& tokens, DesignState& design, Report& report,
                            PatternDef* pattern) {
  ContentsReading reading{tokens, design, report, pattern};
  if (in_board_mode(reading) && design.places.wanted) return read_placed_board_contents(reading);
  return read_item_list(tokens, [&](std::string_view keyword) -> int16_t {
    return read_contents_item(reading, keyword);
  });
}

int16_t read_board_pad(TokenReader& tokens, DesignState& design, Report&, int16_t kind,
                       BoardPad*& list) {
  return read_pad_or_via(tokens, design, kind, list, true);
}

int16_t read_footprint_via(TokenReader& tokens, DesignState& design, Report&, BoardPad*& list) {
  return read_pad_or_via(tokens, design, board_via, list, false);
}

Shape* read_polygon(TokenReader& tokens, DesignState& design, Report&, int16_t layer) {
  Shape* shape = new_shape(design);
  if (shape == nullptr) return nullptr;
  PolygonReading reading{tokens, design, *shape};
  if (read_item_list(reading, polygon_rules) != 0) return nullptr;
  shape->kind = shape_polygon;
  shape->layer = layer;
  return shape;
}

Shape* read_poly_keep_out(TokenReader& tokens, DesignState& design, Report& report, int16_t layer) {
  std::string token;
  const int16_t opened = next_token_is(tokens, "(", token);
  if (opened != 0) {
    if (opened == 1) record_failure(tokens, reason_expected_open, {"polyKeepOut", token});
    return nullptr;
  }
  if (next_token(tokens, token) != 0) return nullptr;
  if (!equals_ignore_case(token, "poly") && !equals_ignore_case(token, "pcbPoly")) {
    record_failure(tokens, reason_expected_polygon, {innermost_place(tokens), token});
    return nullptr;
  }
  Shape* shape = read_polygon(tokens, design, report, layer);
  if (shape == nullptr || !close_follows(tokens)) return nullptr;
  return shape;
}

int16_t read_line_item(TokenReader& tokens, DesignState& design, Report&, int16_t layer,
                       Shape*& shape) {
  shape = nullptr;
  int16_t status = 0;
  if (read_usual_wire(tokens, design, layer, shape, status)) return status;
  LineReading reading{tokens, design};
  if (read_item_list(reading, line_rules) != 0) return 1;
  if (reading.start == nullptr) return 0;
  Point* end = reading.end;
  if (end == nullptr) end = new_point(design, reading.start->x, reading.start->y);
  Shape* line = new_shape(design);
  if (end == nullptr || line == nullptr) return 1;
  line->kind = shape_path;
  line->layer = layer;
  line->width = reading.width;
  line->net = reading.net;
  append_point(line, reading.start);
  append_point(line, end);
  shape = line;
  return 0;
}

int16_t read_arc(TokenReader& tokens, DesignState& design, Report&, int16_t layer, bool outline,
                 Shape*& shape) {
  shape = nullptr;
  ArcReading reading{tokens, design};
  if (read_item_list(reading, arc_rules) != 0) return 1;
  if (reading.centre == nullptr) return 0;
  Shape* arc = new_shape(design);
  if (arc == nullptr) return 1;
  arc->layer = layer;
  arc->width = reading.width;
  arc->net = reading.net;
  if (build_arc_shape(design, *arc, *reading.centre, reading.radius, reading.start_angle,
                      reading.sweep_angle, outline) != 0)
    return 1;
  shape = arc;
  return 0;
}

int16_t read_triple_point_arc(TokenReader& tokens, DesignState& design, Report&, int16_t layer,
                              bool outline, Shape*& shape) {
  shape = nullptr;
  TriplePointArcReading reading{tokens, design};
  if (read_item_list(reading, triple_point_arc_rules) != 0) return 1;
  if (reading.end == nullptr) return 0;  // fewer than three points: dropped
  const Point& centre = *reading.centre;
  const float radius = radius_to(centre, *reading.start);
  const float start_angle = angle_seen_from(centre, *reading.start);
  const float end_angle = angle_seen_from(centre, *reading.end);
  Shape* arc = new_shape(design);
  if (arc == nullptr) return 1;
  arc->layer = layer;
  arc->width = reading.width;
  arc->net = reading.net;
  if (build_arc_shape(design, *arc, centre, radius, start_angle,
                      counter_clockwise_sweep(start_angle, end_angle), outline) != 0)
    return 1;
  shape = arc;
  return 0;
}

int16_t read_board_outline_obj(TokenReader& tokens, DesignState& design, Report&, int16_t layer) {
  OutlineObjectReading reading{tokens, design};
  if (read_item_list(reading, outline_object_rules) != 0) return 1;
  for (Shape* polygon : reading.polygons) {
    if (polygon == nullptr) continue;
    // Closed explicitly, even when the last point already meets the first.
    Point* closing = new_point(design, polygon->first_point->x, polygon->first_point->y);
    if (closing == nullptr) return 1;
    append_point(polygon, closing);
    polygon->kind = shape_path;
    polygon->layer = layer;
    polygon->width = reading.width;
    push_shape(design.outline_objects, polygon);
  }
  return 0;
}

int16_t read_text(TokenReader& tokens, DesignState& design, Report& report, int16_t layer,
                  Shape*& shape) {
  shape = nullptr;
  TextReading reading{tokens, design};
  if (read_item_list(reading, text_rules) != 0) return 1;
  if (reading.extent == nullptr) {
    report_message(report, msg_text_on_signal_layer);
    return 0;
  }
  if (reading.anchor == nullptr) return 0;
  Shape* box = new_shape(design);
  if (box == nullptr) return 1;
  box->kind = shape_polygon;
  box->layer = layer;
  if (fill_text_box(design, *box, reading) != 0) return 1;
  shape = box;
  return 0;
}

Shape* read_plane_obj(TokenReader& tokens, DesignState& design, Report& report, int16_t layer) {
  Shape* empty = new_shape(design);
  if (empty == nullptr) return nullptr;
  PlaneReading reading{tokens, design, report, layer, empty};
  if (read_item_list(reading, plane_rules) != 0) return nullptr;
  Shape* plane = reading.shape;
  plane->net = reading.net;
  plane->layer = layer;
  plane->kind = shape_plane;
  plane->width = reading.width;
  return plane;
}

int16_t read_attribute(TokenReader& tokens, DesignState&, Report&, Attribute& attribute) {
  std::string token;
  if (next_token(tokens, token) != 0) return 1;
  attribute.name = token;
  if (next_token(tokens, token) != 0) return 1;
  if (token == "(") {
    // A nested list as the value: the attribute keeps no value.
    attribute.value.reset();
    if (skip_to_close(tokens) != 0) return 1;
  } else {
    attribute.value = token;
  }
  return skip_to_close(tokens) == 0 ? 0 : 1;
}

int16_t build_arc_shape(DesignState& design, Shape& shape, const Point& centre, float radius,
                        float start_angle, float sweep_angle, bool outline) {
  // Outline arcs are always paths, whose ends the boundary chaining joins;
  // so is every arc when the design is read for an output without quarter arcs.
  if (!outline && !design.arcs_as_paths && starts_on_quarter(start_angle) &&
      sweeps_a_quarter(sweep_angle) && quarter_arc_fits(start_angle))
    return make_quarter_arc(design, shape, centre, radius, start_angle);
  return make_arc_path(design, shape, centre, radius, start_angle, sweep_angle);
}

bool quarter_arc_fits(float start_angle) { return quarter_rule_for(start_angle) != nullptr; }

int16_t make_quarter_arc(DesignState& design, Shape& shape, const Point& centre, float radius,
                         float start_angle) {
  const QuarterRule* rule = quarter_rule_for(start_angle);
  if (rule == nullptr) return 1;
  Point* first = new_point(design, offset_from_centre(centre.x, radius, rule->first_x),
                           offset_from_centre(centre.y, radius, rule->first_y));
  Point* second = new_point(design, offset_from_centre(centre.x, radius, rule->second_x),
                            offset_from_centre(centre.y, radius, rule->second_y));
  Point* centre_point = new_point(design, centre.x, centre.y);
  if (first == nullptr || second == nullptr || centre_point == nullptr) return 1;
  shape.kind = shape_qarc;
  append_point(&shape, first);
  append_point(&shape, second);
  append_point(&shape, centre_point);
  return 0;
}

int16_t make_arc_path(DesignState& design, Shape& shape, const Point& centre, float radius,
                      float start_angle, float sweep_angle) {
  shape.kind = shape_path;
  if (sweep_angle > largest_sweep) sweep_angle = largest_sweep;
  const float end_angle = start_angle + sweep_angle;
  // Stops as well when a step no longer changes a huge angle.
  for (float angle = start_angle; angle < end_angle;) {
    Point* point = arc_point_at(design, centre, radius, angle);
    if (point == nullptr) return 1;
    append_point(&shape, point);
    const float next_angle = angle + arc_step_degrees;
    if (next_angle == angle) break;
    angle = next_angle;
  }
  Point* end = arc_point_at(design, centre, radius, end_angle);
  if (end == nullptr) return 1;
  append_point(&shape, end);
  return 0;
}
