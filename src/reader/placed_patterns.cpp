// Reader of the pcbDesign section's multiLayer list. A placed pattern names a
// component instance and a pattern definition; it gives the instance its
// place, side, rotation, lock and attributes, and the library image of the
// pairing of the instance's component definition with the pattern, found or
// created here. Free pads, vias and keepout polygons go to the board lists.
#include "reader/placed_patterns.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "reader/board_objects.h"
#include "scan/ascii_case.h"
#include "scan/numbers.h"

namespace {

// 0 when the next token is the ")" that closes the current item.
int16_t expect_close(TokenReader& tokens) {
  std::string text;
  return next_token_is(tokens, ")", text) == 0 ? 0 : 1;
}

int16_t skip_item(TokenReader& tokens) { return skip_to_close(tokens) == 0 ? 0 : 1; }

// The items of one placed pattern, gathered before the instance is touched.
struct PlacedPattern {
  std::optional<std::string> ref_des;
  Point* position = nullptr;
  PatternDef* pattern = nullptr;
  float rotation = 0.0f;
  int32_t flipped = 0;
  int32_t fixed = 0;
  Attribute* attrs = nullptr;  // newest first
};

using PatternItemReader = int16_t (*)(TokenReader&, DesignState&, Report&, PlacedPattern&);

struct PatternItem {
  std::string_view keyword;
  PatternItemReader read;
};

// The package outline layer of a pattern comes from the first placed pattern
// whose attr names it after its patternRef; a layer the pattern already has
// is kept.
void take_package_outline_layer(PlacedPattern& placed, const Attribute& attribute) {
  if (placed.pattern == nullptr || !attribute.value) return;
  if (!equals_ignore_case(attribute.name, "PackageOutlineLayer")) return;
  if (placed.pattern->outline_layer) return;
  placed.pattern->outline_layer = *attribute.value;
}

// One attr item, from its name up to its ")": a new attribute at the head of
// the placed pattern's list. Every attr of a placed pattern, wherever it
// stands, is read here.
int16_t read_pattern_attr(TokenReader& tokens, DesignState& design, Report& report,
                          PlacedPattern& placed) {
  Attribute* attribute = new_attribute(design, placed.attrs);
  if (attribute == nullptr) return 1;
  if (read_attribute(tokens, design, report, *attribute) != 0) return 1;
  take_package_outline_layer(placed, *attribute);
  return 0;
}

int16_t read_ref_des(TokenReader& tokens, DesignState&, Report&, PlacedPattern& placed) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  placed.ref_des = std::move(name);
  return expect_close(tokens);
}

int16_t read_position(TokenReader& tokens, DesignState& design, Report&, PlacedPattern& placed) {
  placed.position = read_point(tokens, design);
  if (placed.position == nullptr) return 1;
  return expect_close(tokens);
}

int16_t read_pattern_ref(TokenReader& tokens, DesignState& design, Report&,
                         PlacedPattern& placed) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  placed.pattern = find_pattern_def(design, name);
  if (placed.pattern == nullptr) return 1;
  return expect_close(tokens);
}

int16_t read_rotation(TokenReader& tokens, DesignState&, Report&, PlacedPattern& placed) {
  if (read_real(tokens, placed.rotation) != 0) return 1;
  return expect_close(tokens);
}

int16_t read_true_word(TokenReader& tokens, int32_t& flag) {
  std::string word;
  if (next_token(tokens, word) != 0) return 1;
  if (equals_ignore_case(word, "True")) flag = 1;
  return expect_close(tokens);
}

int16_t read_flipped(TokenReader& tokens, DesignState&, Report&, PlacedPattern& placed) {
  return read_true_word(tokens, placed.flipped);
}

int16_t read_fixed(TokenReader& tokens, DesignState&, Report&, PlacedPattern& placed) {
  return read_true_word(tokens, placed.fixed);
}

// The newer writer's patternGraphicsRef list: its attr items join the placed
// pattern's attributes as if they stood in the pattern list itself; its other
// items are skipped.
int16_t read_pattern_graphics_ref(TokenReader& tokens, DesignState& design, Report& report,
                                  PlacedPattern& placed) {
  std::string text;
  int16_t walk;
  while ((walk = next_token_is(tokens, "(", text)) == 0) {
    if (next_token(tokens, text) != 0) return 1;
    int16_t status = equals_ignore_case(text, "attr")
                         ? read_pattern_attr(tokens, design, report, placed)
                         : skip_item(tokens);
    if (status != 0) return 1;
  }
  return (walk == 1 && text == ")") ? 0 : 1;
}

constexpr PatternItem pattern_items[] = {
    {"refDesRef", read_ref_des},
    {"pt", read_position},
    {"point", read_position},
    {"patternRef", read_pattern_ref},
    {"rotation", read_rotation},
    {"isFlipped", read_flipped},
    {"isFixed", read_fixed},
    {"attr", read_pattern_attr},
    {"patternGraphicsRef", read_pattern_graphics_ref},
};

int16_t read_pattern_item(TokenReader& tokens, DesignState& design, Report& report,
                          PlacedPattern& placed, std::string_view keyword) {
  for (const PatternItem& row : pattern_items)
    if (equals_ignore_case(keyword, row.keyword)) return row.read(tokens, design, report, placed);
  return skip_item(tokens);
}

// The image of the pairing of the instance's component definition with the
// pattern: the one the instance's originalName names when it draws this
// pairing, else the pairing's image under any name, else a new image named
// after the originalName. Null when none can be found or made.
Image* image_for_pairing(DesignState& design, const CompInst& instance, PatternDef* pattern) {
  const std::optional<std::string>& original_name = instance.original_name;
  if (original_name) {
    Image* named = find_image_by_name(design, *original_name);
    if (named != nullptr && named->comp_def == instance.comp_def && named->pattern == pattern)
      return named;
  }
  if (Image* shared = find_image(design, instance.comp_def, pattern)) return shared;
  if (!original_name) return nullptr;  // no image yet, and nothing to name one after
  return new_image(design, *original_name, instance.comp_def, pattern);
}

// Completes the named instance from the gathered items.
int16_t place_instance(DesignState& design, const PlacedPattern& placed) {
  // Without a pattern or a place the instance could be neither drawn nor placed.
  if (!placed.ref_des || placed.pattern == nullptr || placed.position == nullptr) return 1;
  CompInst* instance = find_comp_inst(design, *placed.ref_des);
  if (instance == nullptr) return 1;
  instance->placed = 1;
  instance->flipped = placed.flipped;
  instance->fixed = placed.fixed;
  instance->rotation = placed.rotation;
  instance->location.x = placed.position->x;
  instance->location.y = placed.position->y;
  instance->attrs = placed.attrs;
  if (instance->comp_def == nullptr) return 1;
  Image* image = image_for_pairing(design, *instance, placed.pattern);
  if (image == nullptr) return 1;
  instance->image = image;
  return 0;
}

// --- the multiLayer list --------------------------------------------------

// A free pad or via must name its style and stand somewhere to be written.
int16_t read_free_board_pad(TokenReader& tokens, DesignState& design, Report& report,
                            int16_t kind) {
  if (read_board_pad(tokens, design, report, kind, design.board_pads) != 0) return 1;
  const BoardPad* pad = design.board_pads;
  return (pad != nullptr && pad->style != nullptr && pad->position != nullptr) ? 0 : 1;
}

int16_t read_free_via(TokenReader& tokens, DesignState& design, Report& report) {
  return read_free_board_pad(tokens, design, report, board_via);
}

int16_t read_free_pad(TokenReader& tokens, DesignState& design, Report& report) {
  return read_free_board_pad(tokens, design, report, board_pad);
}

// polyKeepOut ( poly|pcbPoly ... ) ): a keepout polygon on every signal layer.
int16_t read_board_keepout(TokenReader& tokens, DesignState& design, Report& report) {
  std::string text;
  if (next_token_is(tokens, "(", text) != 0) return 1;
  if (next_token(tokens, text) != 0) return 1;
  if (!equals_ignore_case(text, "poly") && !equals_ignore_case(text, "pcbPoly")) return 1;
  Shape* polygon = read_polygon(tokens, design, report, all_signal_layers);
  if (polygon == nullptr) return 1;
  push_shape(design.keepout_shapes, polygon);
  return expect_close(tokens);
}

using EntryReader = int16_t (*)(TokenReader&, DesignState&, Report&);

struct MultiLayerEntry {
  std::string_view keyword;
  EntryReader read;
};

constexpr MultiLayerEntry multi_layer_entries[] = {
    {"pattern", read_placed_pattern},
    {"via", read_free_via},
    {"pad", read_free_pad},
    {"polyKeepOut", read_board_keepout},
};

int16_t read_multi_layer_entry(TokenReader& tokens, DesignState& design, Report& report,
                               std::string_view keyword) {
  for (const MultiLayerEntry& row : multi_layer_entries)
    if (equals_ignore_case(keyword, row.keyword)) return row.read(tokens, design, report);
  return skip_item(tokens);
}

}  // namespace

int16_t read_placed_pattern(TokenReader& tokens, DesignState& design, Report& report) {
  PlacedPattern placed;
  std::string text;
  int16_t walk;
  while ((walk = next_token_is(tokens, "(", text)) == 0) {
    if (next_token(tokens, text) != 0) return 1;
    if (read_pattern_item(tokens, design, report, placed, text) != 0) return 1;
  }
  if (walk != 1 || text != ")") return 1;
  return place_instance(design, placed);
}

int16_t read_multi_layer(TokenReader& tokens, DesignState& design, Report& report) {
  std::string text;
  int16_t walk;
  while ((walk = next_token_is(tokens, "(", text)) == 0) {
    if (next_token(tokens, text) != 0) return 1;
    if (read_multi_layer_entry(tokens, design, report, text) != 0) return 1;
  }
  return (walk == 1 && text == ")") ? 0 : 1;
}
