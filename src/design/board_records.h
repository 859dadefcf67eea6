// Board-side records: layers, points, shapes (the one geometric record) and
// pads or vias placed directly on the board or in a footprint.
#pragma once

#include <cstdint>
#include <string>

struct Net;
struct PadStyle;

constexpr int16_t all_signal_layers = 10000;
constexpr int16_t all_plane_layers = 10001;

enum LayerType : int16_t {
  type_other = 0,
  type_signal = 10000,
  type_plane = 10001,
  type_board = 10002,
};

enum Direction : int16_t {
  direction_none = 0,
  direction_horizontal = 1,
  direction_vertical = 2,
  direction_off = 3,
};

enum ShapeKind : int16_t {
  shape_none = -1,
  shape_oval = 1,
  shape_rect = 2,
  shape_circle = 3,
  shape_path = 4,
  shape_polygon = 5,
  shape_qarc = 6,
  shape_plane = 7,
};

enum BoardPadKind : int16_t {
  board_via = 1,
  board_pad = 2,
};

struct Layer {
  std::string name;
  int16_t layer_number = 0;
  int16_t direction = direction_none;
  int16_t layer_type = type_other;
  float width = 0.0f;
  float pad_to_line_clearance = 0.0f;
  float pad_to_pad_clearance = 0.0f;
  float line_to_line_clearance = 0.0f;
  float via_to_pad_clearance = 0.0f;
  float via_to_line_clearance = 0.0f;
  float via_to_via_clearance = 0.0f;
  Net* plane_net = nullptr;
  Layer* next = nullptr;
  std::string lookup_key;  // the name as read, which lookups compare
};

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  Point* next = nullptr;
};

// The two flags are set by the writers only (0 or 1); with the small fields
// packed first a shape takes 48 bytes, and a board holds many.
struct Shape {
  int16_t layer = 0;
  int16_t kind = 0;
  int16_t mirrored = 0;
  int16_t chained = 0;
  Point* first_point = nullptr;
  Point* last_point = nullptr;
  float width = 0.0f;
  float height = 0.0f;
  Net* net = nullptr;
  Shape* next = nullptr;
};

// The flag is 0 or 1; with the small fields packed after the links a board
// pad takes 40 bytes, and a board holds one per via.
struct BoardPad {
  Point* position = nullptr;
  Net* net = nullptr;
  PadStyle* style = nullptr;
  BoardPad* next = nullptr;
  float rotation = 0.0f;
  int16_t kind = 0;
  int16_t flipped = 0;
};
