// Readers of drawn objects (lines, arcs, polygons, texts, planes), of pads
// and vias placed on the board or in a footprint, of attr items, and the arc
// conversions into quarter arcs or paths of points.
#pragma once

#include <cstdint>

#include "design/design_state.h"
#include "driver/report.h"
#include "scan/token_reader.h"

// Pattern null: board mode (shapes sorted into the design's lists);
// otherwise pattern mode (shapes into the pattern's graphics and keepouts).
int16_t read_layer_contents(TokenReader& tokens, DesignState& design, Report& report,
                            PatternDef* pattern);
// A new BoardPad of `kind` (board_via or board_pad) at the head of `list`.
int16_t read_board_pad(TokenReader& tokens, DesignState& design, Report& report, int16_t kind,
                       BoardPad*& list);
Shape* read_polygon(TokenReader& tokens, DesignState& design, Report& report, int16_t layer);
Shape* read_line_item(TokenReader& tokens, DesignState& design, Report& report, int16_t layer);
Shape* read_arc(TokenReader& tokens, DesignState& design, Report& report, int16_t layer,
                bool outline);
Shape* read_text(TokenReader& tokens, DesignState& design, Report& report, int16_t layer);
Shape* read_plane_obj(TokenReader& tokens, DesignState& design, Report& report, int16_t layer);
// Reads one attr item from its name up to and including its ")".
int16_t read_attribute(TokenReader& tokens, DesignState& design, Report& report,
                       Attribute& attribute);
int16_t make_quarter_arc(DesignState& design, Shape& shape, const Point& centre, float radius,
                         float start_angle);
int16_t make_arc_path(DesignState& design, Shape& shape, const Point& centre, float radius,
                      float start_angle, float sweep_angle);
