// Writer of the library images. An image draws one footprint for one
// component definition: the footprint's outline, one pin per footprint pad
// named from the component definition's pin map, and the footprint's keepouts
// as via, wire and bend keepouts.
#include "writer/images.h"

#include <cmath>
#include <optional>
#include <string>

#include "writer/basic_profile.h"
#include "writer/padstacks.h"
#include "writer/shapes.h"

namespace {

// Rotations no larger than this are not written.
constexpr double rotation_tolerance = 0.0001;

// Start of the bounding box of a footprint's drawn graphics: inverted, so that
// an image without graphics has none.
constexpr Box no_graphics_box{60000.0f, 60000.0f, -60000.0f, -60000.0f};

bool widens_box(int16_t kind) {
  return kind == shape_path || kind == shape_polygon || kind == shape_qarc || kind == shape_plane;
}

// The layer number of the pattern's named outline layer, or -1.
int16_t outline_layer_number(DesignState& design, const PatternDef& pattern) {
  if (!pattern.outline_layer) return -1;
  const Layer* layer = find_layer_by_name(design, *pattern.outline_layer);
  return layer == nullptr ? int16_t{-1} : layer->layer_number;
}

void write_outline_path(DesignStream& stream, const Shape& polygon) {
  TextOut& out = stream.out;
  out.put("   (outline (path Top 10");
  for (const Point* point = polygon.first_point; point != nullptr; point = point->next) {
    out.put(point == polygon.first_point ? " " : "\n             ");
    put_number(stream, point->x);
    out.put_char(' ');
    put_number(stream, point->y);
  }
  out.put(")\n");
  out.put("   )\n");
}

void write_outline_rect(DesignStream& stream, const Box& box) {
  TextOut& out = stream.out;
  out.put("   (outline (rect Top");
  for (float value : {box.min_x, box.min_y, box.max_x, box.max_y}) {
    out.put_char(' ');
    put_number(stream, value);
  }
  out.put("))\n");
}

void write_outline(DesignState& design, DesignStream& stream, const PatternDef& pattern) {
  const ImageOutline outline = image_outline(design, pattern);
  if (outline.polygon != nullptr)
    write_outline_path(stream, *outline.polygon);
  else if (outline.box.has_area())
    write_outline_rect(stream, outline.box);
}

// One pin: padstack, pin name, position relative to the reference point and
// the rotation (negated for a flipped pad, which names the mirrored padstack).
void write_pin(DesignStream& stream, const PatternPad& pad, const std::string& pin_name,
               const Point& ref_point) {
  TextOut& out = stream.out;
  out.put("   (pin ");
  if (pad.flipped != 0) {
    write_flipped_padstack_name(stream, *pad.style);
  } else {
    out.put(quote_name(stream, pad.style->name));
  }
  out.put_char(' ');
  std::string pin_copy = pin_name;
  out.put(quote_name(stream, pin_copy));
  out.put_char(' ');
  put_number(stream, pad.position.x - ref_point.x);
  out.put_char(' ');
  put_number(stream, pad.position.y - ref_point.y);
  out.put_char(' ');
  if (const std::optional<float> rotation = pin_rotation(pad)) {
    out.put("(rotate ");
    put_number(stream, *rotation);
    out.put_char(')');
  }
  out.put(")\n");
}

// Pads without a pin map name are numbered MiscPinDes1, 2, ... in the order
// they are met. The basic form writes no pin for a pad whose style has no
// copper (it has no padstack there), but still counts it, so that the other
// pins keep their numbers.
void write_pins(DesignState& design, DesignStream& stream, const Image& image) {
  const PatternDef& pattern = *image.pattern;
  int16_t unnamed_pins = 0;
  std::string pin_name;
  for (const PatternPad* pad = pattern.pads; pad != nullptr; pad = pad->next) {
    // A pad without a style names no padstack and cannot be a pin.
    if (pad->style == nullptr) continue;
    const std::string* mapped =
        image.comp_def == nullptr ? nullptr : pin_name_for_pad(*image.comp_def, pad->pad_number);
    if (mapped != nullptr) {
      pin_name = *mapped;
    } else {
      unnamed_pins = static_cast<int16_t>(unnamed_pins + 1);
      pin_name = "MiscPinDes" + std::to_string(unnamed_pins);
    }
    if (is_basic(stream) && !style_has_copper(design, *pad->style)) continue;
    write_pin(stream, *pad, pin_name, pattern.ref_point);
  }
}

constexpr std::string_view keepout_entries[] = {
    "   (via_keepout\n",
    "   (wire_keepout\n",
    "   (bend_keepout\n",
};

void write_keepouts(DesignState& design, DesignStream& stream, const PatternDef& pattern) {
  for (const Shape* keepout = pattern.keepouts; keepout != nullptr; keepout = keepout->next) {
    if (!keepout_is_written(design, *keepout)) continue;
    for (std::string_view entry : keepout_entries) {
      stream.out.put(entry);
      write_shape(design, stream, *keepout, 0.0f, 0.0f);
      stream.out.put("\n   )\n");
    }
  }
}

void write_image(DesignState& design, DesignStream& stream, Image& image) {
  stream.out.put("  (image ");
  stream.out.put(quote_name(stream, image.name));
  stream.out.put_char('\n');
  if (image.pattern != nullptr) {
    write_outline(design, stream, *image.pattern);
    write_pins(design, stream, image);
    write_keepouts(design, stream, *image.pattern);
  }
  stream.out.put("  )\n");
}

}  // namespace

std::optional<float> pin_rotation(const PatternPad& pad) {
  if (!(static_cast<double>(pad.rotation) > rotation_tolerance)) return std::nullopt;
  return pad.flipped != 0 ? -pad.rotation : pad.rotation;
}

ImageOutline image_outline(DesignState& design, const PatternDef& pattern) {
  const int16_t outline_layer = outline_layer_number(design, pattern);
  ImageOutline outline{nullptr, no_graphics_box};
  for (const Shape* shape = pattern.graphics; shape != nullptr; shape = shape->next) {
    if (shape->kind == shape_polygon && outline_layer != -1 && shape->layer == outline_layer) {
      outline.polygon = shape;
      return outline;
    }
    if (!widens_box(shape->kind)) continue;
    for (const Point* point = shape->first_point; point != nullptr; point = point->next)
      outline.box.widen(*point);
  }
  return outline;
}

int16_t write_images(DesignState& design, DesignStream& stream, Report&) {
  for (Image* image = design.images; image != nullptr; image = image->next)
    write_image(design, stream, *image);
  return 0;
}
