// Readers of drawn objects (lines, arcs, polygons, texts, planes), of pads
// and vias placed on the board or in a footprint, of attr items, and the arc
// conversions into quarter arcs or paths of points.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "scan/token_reader.h"

// Pattern null: board mode (shapes sorted into the design's lists);
// otherwise pattern mode (shapes into the pattern's graphics and keepouts).
int16_t read_layer_contents(TokenReader& tokens, DesignState& design, Report& report,
                            PatternDef* pattern);
// A new BoardPad of `kind` (board_via or board_pad) at the head of `list`.
// A pad or via without a style reference or without a position fails.
int16_t read_board_pad(TokenReader& tokens, DesignState& design, Report& report, int16_t kind,
                       BoardPad*& list);
// A via of a footprint, at the head of `list`: it only marks its style, is
// never written, and may lack a style reference or a position.
int16_t read_footprint_via(TokenReader& tokens, DesignState& design, Report& report,
                           BoardPad*& list);
Shape* read_polygon(TokenReader& tokens, DesignState& design, Report& report, int16_t layer);
// The rest of a polyKeepOut item, entered after its keyword: the inner
// "poly" or "pcbPoly" list and the item's ")". Null on failure.
Shape* read_poly_keep_out(TokenReader& tokens, DesignState& design, Report& report, int16_t layer);
// The item readers below give status 0 with the new shape, or with null when
// the item is dropped (no point, or a text without extent); 1 on failure.
int16_t read_line_item(TokenReader& tokens, DesignState& design, Report& report, int16_t layer,
                       Shape*& shape);
int16_t read_arc(TokenReader& tokens, DesignState& design, Report& report, int16_t layer,
                 bool outline, Shape*& shape);
// An arc given by centre, start point and end direction: counter-clockwise
// from the start to the end direction (a full circle when both agree), with
// the start's distance as radius. Dropped when it has fewer than three points.
int16_t read_triple_point_arc(TokenReader& tokens, DesignState& design, Report& report,
                              int16_t layer, bool outline, Shape*& shape);
int16_t read_text(TokenReader& tokens, DesignState& design, Report& report, int16_t layer,
                  Shape*& shape);
// A board outline object: each of its polygons with a point becomes a closed
// path on `layer`, pushed at the head of the design's outline_objects.
int16_t read_board_outline_obj(TokenReader& tokens, DesignState& design, Report& report,
                               int16_t layer);
Shape* read_plane_obj(TokenReader& tokens, DesignState& design, Report& report, int16_t layer);
// Reads one attr item from its name up to and including its ")".
int16_t read_attribute(TokenReader& tokens, DesignState& design, Report& report,
                       Attribute& attribute);

// Fills an arc's shape from its centre, radius and angles (degrees): a
// quarter arc when the arc is one (and is not part of the board outline, and
// the design is not read with arcs_as_paths), otherwise a path of points.
int16_t build_arc_shape(DesignState& design, Shape& shape, const Point& centre, float radius,
                        float start_angle, float sweep_angle, bool outline);
// True when make_quarter_arc has a corner rule for this start angle.
bool quarter_arc_fits(float start_angle);
// 1 on shortage or when no corner rule fits the start angle.
int16_t make_quarter_arc(DesignState& design, Shape& shape, const Point& centre, float radius,
                         float start_angle);
int16_t make_arc_path(DesignState& design, Shape& shape, const Point& centre, float radius,
                      float start_angle, float sweep_angle);
