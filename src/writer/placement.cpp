// Writer of the placement section: for every library image the components
// drawn with it, each with its place, the place rules, properties and lock
// that the attributes of its placed pattern ask for, and the converters that
// turn attribute values into the output's words and numbers.
//
// The section is written as a run of steps (an image's head, one component,
// an image's end) cut into chunks, formed on two threads where a second one
// can be had (writer/section_chunks.h). Each image and component is formed
// by one thread; the design is only read.
#include "writer/placement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/blank_separated.h"
#include "scan/ascii_case.h"
#include "scan/float_narrowing.h"
#include "scan/numbers.h"
#include "writer/basic_profile.h"
#include "writer/section_chunks.h"

namespace {

// The size test comes first so a text shorter than the prefix fails at once instead of being
// compared as a shortened piece. An empty text therefore matches none of the prefixes used below.
bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignore_case(text.substr(0, prefix.size()), prefix);
}

// The leading number of a text, read by the standard conversion of text to
// a floating-point number (leading white space, a sign, digits, fraction,
// exponent); 0 when the text does not begin with a number. The program never
// changes the C locale, so the decimal point is always ".".
double leading_real(std::string_view text) {
  // The view need not end in a zero byte, which strtod relies on to stop, so the text is copied
  // into a string first.
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

// "%.*f" of a float widened to double.
std::string fixed_text(float value, int decimals) {
  // Sized for the widest result: the largest finite float has 39 digits before the point, and the
  // callers here ask for at most 4 decimals. The conversion result is not tested for overflow, so
  // a caller wanting far more decimals would need a larger buffer.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value),
                              std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

// Decimals of a spacing or height in the file units.
int length_decimals(const DesignState& design) {
  // Finer units get fewer decimals: 25 is written "25.0" in a mil file, "25.00" in a mm file and
  // "25.0000" in any other.
  std::string_view units = effective_file_units(design);
  if (equals_ignore_case(units, "mil")) return 1;
  if (equals_ignore_case(units, "mm")) return 2;
  return 4;
}

// ---------------------------------------------------------------------------
// Place rules.

enum class RuleForm { permit_side, opposite_side, permit_orient, spacing };

// One row ties an attribute name to the shape of its output. A new rule of an existing shape needs
// only a new row in the table; a new shape also needs a case in write_place_rule.
struct PlaceRule {
  std::string_view attribute;
  RuleForm form;
  std::string_view detail;  // side of an orientation, type and side of a spacing
};

// The front area-to-area name has 20 characters, like the longest others:
// the attribute names are matched whole, so the 21-character spelling does not match.
constexpr PlaceRule place_rules[] = {
    {"PERMIT_SIDE", RuleForm::permit_side, ""},
    {"OPPOSITE_SIDE", RuleForm::opposite_side, ""},
    {"PERMIT_ORIENT_FRONT", RuleForm::permit_orient, "front"},
    {"PERMIT_ORIENT_BACK", RuleForm::permit_orient, "back"},
    {"SPACE_PIN_PIN_FRONT", RuleForm::spacing, "(type pin_pin) (side front)"},
    {"SPACE_PIN_PIN_BACK", RuleForm::spacing, "(type pin_pin) (side back)"},
    {"SPACE_PIN_SMD_FRONT", RuleForm::spacing, "(type pin_smd) (side front)"},
    {"SPACE_PIN_SMD_BACK", RuleForm::spacing, "(type pin_smd) (side back)"},
    {"SPACE_PIN_AREA_FRONT", RuleForm::spacing, "(type pin_area) (side front)"},
    {"SPACE_PIN_AREA_BACK", RuleForm::spacing, "(type pin_area) (side back)"},
    {"SPACE_SMD_SMD_FRONT", RuleForm::spacing, "(type smd_smd) (side front)"},
    {"SPACE_SMD_SMD_BACK", RuleForm::spacing, "(type smd_smd) (side back)"},
    {"SPACE_SMD_AREA_FRONT", RuleForm::spacing, "(type smd_area) (side front)"},
    {"SPACE_SMD_AREA_BACK", RuleForm::spacing, "(type smd_area) (side back)"},
    {"SPACE_AREA_AREA_FRON", RuleForm::spacing, "(type area_area) (side front)"},
    {"SPACE_AREA_AREA_BACK", RuleForm::spacing, "(type area_area) (side back)"},
};

// Null marks an attribute that is no place rule. Callers rely on it to pass over the other
// attributes of an instance without opening a block.
const PlaceRule* place_rule_named(std::string_view name) {
  for (const PlaceRule& rule : place_rules)
    if (equals_ignore_case(name, rule.attribute)) return &rule;
  return nullptr;
}

// Writes one rule inside a block the caller has already opened. Except for opposite_side, a value
// its converter refuses leaves no text at all, so a bad attribute value drops that rule and not
// the component.
void write_place_rule(const DesignState& design, DesignStream& stream, const PlaceRule& rule,
                      const std::optional<std::string>& value) {
  TextOut& out = stream.out;
  switch (rule.form) {
    case RuleForm::permit_side:
      if (auto side = side_word(value)) {
        out.put("     (permit_side ");
        out.put(*side);
        out.put(")\n");
      }
      break;
    case RuleForm::opposite_side:
      // Both outcomes write an entry, since on_off_value has an answer for every input, and a
      // missing value counts as on.
      if (on_off_value(value) != 0)
        out.put("     (opposite_side on)\n");
      else
        out.put("     (opposite_side off\n      (type large_large large_small small_small)\n     )\n");
      break;
    case RuleForm::permit_orient:
      if (auto orients = orient_list(value)) {
        out.put("     (permit_orient ");
        out.put(*orients);
        out.put(" (side ");
        out.put(rule.detail);
        out.put("))\n");
      }
      break;
    case RuleForm::spacing:
      // With mil file units, SPACE_PIN_SMD_BACK holding "25 mil" becomes "(spacing 25.0" followed
      // by a line with "(type pin_smd) (side back)" taken from the table row.
      if (auto spacing = length_value(design, value)) {
        out.put("     (spacing ");
        out.put(*spacing);
        out.put("\n      ");
        out.put(rule.detail);
        out.put("\n     )\n");
      }
      break;
  }
}

// ---------------------------------------------------------------------------
// Properties.

enum class PropertyForm { height_a, height_b, power, part_type };

struct PropertyAttribute {
  std::string_view attribute;
  PropertyForm form;
};

// The two height names have separate forms because write_properties ranks one above the other when
// a component carries both.
constexpr PropertyAttribute property_attributes[] = {
    {"ComponentHeight", PropertyForm::height_a},
    {"COMPONENT_HEIGHT", PropertyForm::height_b},
    {"PROPERTY_POWER_DIS", PropertyForm::power},
    {"PROPERTY_TYPE", PropertyForm::part_type},
};

const PropertyAttribute* property_named(std::string_view name) {
  for (const PropertyAttribute& row : property_attributes)
    if (equals_ignore_case(name, row.attribute)) return &row;
  return nullptr;
}

// Writes the block head once, the first time it is asked for.
struct Block {
  // Holds a reference to the stream, so a block must not outlive it. There is no destructor that
  // closes it: the user has to call close() on every path that should end the block.
  DesignStream& stream;
  std::string_view head;
  bool open = false;

  // Safe to call before each entry; only the first call writes. This keeps a component without
  // matching attributes free of an empty block.
  void ensure_open() {
    if (open) return;
    stream.out.put(head);
    open = true;
  }
  // Writes the closing parenthesis only if the head was written, which keeps the parentheses
  // balanced.
  void close() {
    if (open) stream.out.put("    )\n");
  }
};

void put_entry(TextOut& out, std::string_view head, const std::string& value) {
  out.put(head);
  out.put(value);
  out.put(")\n");
}

// ---------------------------------------------------------------------------
// Places.

void write_place(DesignStream& stream, CompInst& instance) {
  TextOut& out = stream.out;
  out.put("   (place ");
  out.put(quote_name(stream, instance.name));
  out.put(" ");
  // An unplaced component gets its name only, with no location, side, rotation or line end. The
  // parenthesis opened above stays open here as it does for a placed one, and write_component
  // closes it.
  if (instance.placed == 0) return;
  put_number(stream, instance.location.x);
  out.put(" ");
  put_number(stream, instance.location.y);
  out.put(" ");
  out.put(instance.flipped != 0 ? "back " : "front ");
  out.put_int(place_rotation(instance));
  out.put(" \n");
}

using InstancesByImage = std::unordered_map<const Image*, std::vector<CompInst*>>;

// The instances of each image, in the order a walk of comp_insts meets them.
InstancesByImage instances_by_image(const DesignState& design) {
  // Grouping in one walk saves searching the whole instance list again for each image. Instances
  // without an image are left out and so never reach the section. The map's own order is
  // unspecified, so it should be used for lookup only, not to decide output order.
  InstancesByImage groups;
  for (CompInst* instance = design.comp_insts; instance != nullptr; instance = instance->next)
    if (instance->image != nullptr) groups[instance->image].push_back(instance);
  return groups;
}

// The order of calls is the order of the output. write_place leaves its parenthesis open so that
// the rules, properties and lock nest inside the place, and the last line here closes it. A
// nonzero result from a part ends the component early.
int16_t write_component(DesignState& design, DesignStream& stream, CompInst& instance) {
  write_place(stream, instance);
  if (write_place_rules(design, stream, instance) != 0) return 1;
  if (write_properties(design, stream, instance.attrs) != 0) return 1;
  if (write_lock(stream, instance) != 0) return 1;
  stream.out.put("   )\n");
  return 0;
}

}  // namespace

// Matches by prefix, so "Topside" gives "front" and "BOTTOM" gives "back". No result, whether from
// a missing or an unknown value, means the caller writes no permit_side entry.
std::optional<std::string> side_word(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string_view text = *value;
  if (starts_with_ignore_case(text, "front") || starts_with_ignore_case(text, "top") ||
      starts_with_ignore_case(text, "upper"))
    return "front";
  if (starts_with_ignore_case(text, "back") || starts_with_ignore_case(text, "bottom"))
    return "back";
  if (starts_with_ignore_case(text, "both")) return "both";
  return std::nullopt;
}

// Anything not recognised as off is on, including a missing or empty value. A single letter is
// enough: "No" and "FALSE" are off through "n" and "f", while "on" matches none of the prefixes.
int16_t on_off_value(const std::optional<std::string>& value) {
  if (!value) return 1;
  std::string_view text = *value;
  for (std::string_view off : {"n", "f", "off", "0"})
    if (starts_with_ignore_case(text, off)) return 0;
  return 1;
}

std::optional<std::string> orient_list(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  // Counts the separating blanks too. All four right angles, "0 90 180 270", take 12 characters,
  // and since repeats are kept, "0 90 180 270 90" just fits at 15.
  constexpr size_t longest_list = 15;
  std::string list;
  for (std::string_view token : blank_separated(*value)) {
    // A word for horizontal or vertical, or a "-1", settles the answer on the spot and discards
    // angles gathered before it. "90 h" gives "horizontal".
    if (starts_with_ignore_case(token, "h")) return "horizontal";
    if (starts_with_ignore_case(token, "v")) return "vertical";
    if (token == "-1") return "-1";
    int32_t angle = integer_prefix(token);
    // One angle outside 0 to 270 in steps of 90 rejects the whole list, not just that token: "0 45
    // 90" yields nothing rather than "0 90".
    if (angle < 0 || angle > 359 || angle % 90 != 0) return std::nullopt;
    std::string number = std::to_string(angle);
    // The length is worked out before appending, so a list that would grow too long is refused as
    // a whole and never cut short.
    size_t grown = list.size() + (list.empty() ? 0 : 1) + number.size();
    if (grown > longest_list) return std::nullopt;
    if (!list.empty()) list += ' ';
    list += number;
  }
  if (list.empty()) return std::nullopt;
  return list;
}

std::optional<std::string> length_value(const DesignState& design,
                                        const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::vector<std::string_view> tokens = blank_separated(*value);
  if (tokens.empty()) return std::nullopt;
  // The exact text "-1" passes through as it stands, without decimals or unit conversion. It must
  // be tested before the sign check below, which would refuse it.
  if (tokens[0] == "-1") return "-1";
  float length = narrow_to_float(leading_real(tokens[0]));
  if (length <= 0.0f) return std::nullopt;
  // Without a second token that is a unit word, the number is taken to be in the file's units
  // already. The same holds when the named unit equals the file's, which skips a needless
  // conversion.
  if (tokens.size() > 1 && is_unit_word(tokens[1]) &&
      !equals_ignore_case(tokens[1], effective_file_units(design)))
    convert_to_file_units(design, tokens[1], length);
  return fixed_text(length, length_decimals(design));
}

std::optional<std::string> power_value(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::vector<std::string_view> tokens = blank_separated(*value);
  if (tokens.empty()) return std::nullopt;
  float power = narrow_to_float(leading_real(tokens[0]));
  // Compared as a number, so "-1.0" also gives "-1", unlike in length_value, where only the exact
  // text does. Zero and the other negative values give no result.
  if (power == -1.0f) return "-1";
  if (power <= 0.0f) return std::nullopt;
  // The way the value was typed decides its decimals: "2" is written as "2" and "2.5" as "2.5000".
  bool has_point = tokens[0].find('.') != std::string_view::npos;
  return fixed_text(power, has_point ? 4 : 0);
}

std::optional<std::string> part_type_value(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string_view text = *value;
  // The two sizes must match in full, while the two part kinds below need only their first three
  // letters, so "CAP_0603" gives "capacitor" but "larger" gives nothing.
  if (equals_ignore_case(text, "large")) return "large";
  if (equals_ignore_case(text, "small")) return "small";
  if (starts_with_ignore_case(text, "dis")) return "discrete";
  if (starts_with_ignore_case(text, "cap")) return "capacitor";
  return std::nullopt;
}

// As "%hd" writes it: truncated toward zero, clamped to the signed 32-bit
// range and cut to its low 16 bits.
int16_t place_rotation(const CompInst& instance) {
  // A component on the back has its angle negated before truncation, so 90.7 is written as 90 on
  // the front and as -90 on the back.
  const float rotation = instance.flipped != 0 ? -instance.rotation : instance.rotation;
  return static_cast<int16_t>(clamp_to_int32(std::trunc(static_cast<double>(rotation))));
}

// Entries follow the order of the attribute list, and a repeated attribute is written each time it
// occurs. The result is always 0; it is there for the caller's common check.
int16_t write_place_rules(const DesignState& design, DesignStream& stream,
                          const CompInst& instance) {
  Block block{stream, "    (place_rule \n"};
  for (const Attribute* attribute = instance.attrs; attribute != nullptr;
       attribute = attribute->next) {
    const PlaceRule* rule = place_rule_named(attribute->name);
    if (rule == nullptr) continue;
    // Opened before the value is converted, so a known attribute with an unusable value still
    // produces the block, possibly with no entry in it.
    block.ensure_open();
    write_place_rule(design, stream, *rule, attribute->value);
  }
  block.close();
  return 0;
}

int16_t write_properties(const DesignState& design, DesignStream& stream,
                         const Attribute* attributes) {
  Block block{stream, "    (property \n"};
  std::optional<std::string> height_a;
  std::optional<std::string> height_b;
  for (const Attribute* attribute = attributes; attribute != nullptr; attribute = attribute->next) {
    const PropertyAttribute* property = property_named(attribute->name);
    if (property == nullptr) continue;
    switch (property->form) {
      case PropertyForm::height_a:
        // Heights are kept until the list has been read, because either name may come first. A
        // repeated name overwrites the earlier result, even when the later value converts to
        // nothing.
        height_a = length_value(design, attribute->value);
        break;
      case PropertyForm::height_b:
        height_b = length_value(design, attribute->value);
        break;
      case PropertyForm::power:
        // As with place rules, the attribute's presence opens the block even if its value is
        // refused. Height differs: it opens the block only when there is a usable value.
        block.ensure_open();
        if (auto power = power_value(attribute->value))
          put_entry(stream.out, "     (power_dissipation ", *power);
        break;
      case PropertyForm::part_type:
        block.ensure_open();
        if (auto type = part_type_value(attribute->value)) put_entry(stream.out, "     (type ", *type);
        break;
    }
  }
  // COMPONENT_HEIGHT wins over ComponentHeight whichever comes first, and the latter serves only
  // when the former gave no usable value. In a mm file, ComponentHeight "3" with COMPONENT_HEIGHT
  // "5" gives one entry, "(height 5.00)", after the other properties.
  const std::optional<std::string>& height = height_b ? height_b : height_a;
  if (height) {
    block.ensure_open();
    put_entry(stream.out, "     (height ", *height);
  }
  block.close();
  return 0;
}

int16_t write_lock(DesignStream& stream, const CompInst& instance) {
  // The instance's own flag is just the default. A LOCK_POSITION attribute overrides it in both
  // directions, so "no" unlocks a fixed component and an attribute without a value locks a free
  // one.
  int16_t locked = instance.fixed != 0 ? 1 : 0;
  for (const Attribute* attribute = instance.attrs; attribute != nullptr;
       attribute = attribute->next)
    if (equals_ignore_case(attribute->name, "LOCK_POSITION")) {
      locked = on_off_value(attribute->value);
      // The first LOCK_POSITION decides and later ones are ignored, the opposite of repeated
      // heights, where the last one counts.
      break;
    }
  if (locked != 0) stream.out.put("    (lock_type position)\n");
  return 0;
}

namespace {

// One step of the section: the head of an image's component list (its
// instance is null), one component, or the end of the list (both null).
struct PlacementStep {
  Image* image = nullptr;
  CompInst* instance = nullptr;
};

// Output follows the design's image list, and within an image the instance list, so it does not
// depend on the map's order. An image without components still gets its head and end: two images
// with two and zero components make 4 + 2 = 6 steps.
std::vector<PlacementStep> placement_steps(const DesignState& design) {
  InstancesByImage groups = instances_by_image(design);
  std::vector<PlacementStep> steps;
  for (Image* image = design.images; image != nullptr; image = image->next) {
    steps.push_back({image, nullptr});
    auto group = groups.find(image);
    if (group != groups.end())
      for (CompInst* instance : group->second) steps.push_back({nullptr, instance});
    steps.push_back({nullptr, nullptr});
  }
  return steps;
}

// Each step writes its text without relying on what an earlier step left behind. That is what lets
// a chunk boundary fall between an image's head, its components and its end.
int16_t write_step(DesignState& design, DesignStream& stream, const PlacementStep& step) {
  if (step.instance != nullptr) return write_component(design, stream, *step.instance);
  if (step.image != nullptr) {
    stream.out.put("  (component ");
    stream.out.put(quote_name(stream, step.image->name));
    stream.out.put("\n");
  } else {
    stream.out.put("  )\n");
  }
  return 0;
}

// Steps [first, first + count) of the section.
struct PlacementChunk {
  size_t first = 0;
  size_t count = 0;
};

constexpr size_t default_steps_per_chunk = 2048;

// The last chunk takes the remainder: 5000 steps at 2048 each give chunks of 2048, 2048 and 904.
// No steps give no chunks. The chunk size must be above zero, because it is also the loop's
// stride.
std::vector<PlacementChunk> placement_chunks(size_t steps, size_t steps_per_chunk) {
  std::vector<PlacementChunk> chunks;
  for (size_t first = 0; first < steps; first += steps_per_chunk)
    chunks.push_back({first, std::min(steps_per_chunk, steps - first)});
  return chunks;
}

int16_t write_placement_chunk(DesignState& design, DesignStream& stream,
                              const std::vector<PlacementStep>& steps,
                              const PlacementChunk& chunk) {
  for (size_t step = chunk.first; step < chunk.first + chunk.count; ++step)
    if (write_step(design, stream, steps[step]) != 0) return 1;
  return 0;
}

}  // namespace

int16_t write_placement_section_in_chunks(DesignState& design, DesignStream& stream,
                                          Report& report, size_t steps_per_chunk) {
  report_text(report, "# Writing placement section.\n");
  stream.out.put(" (placement \n");
  // The steps and chunks are complete and constant before any forming starts, so the threads can
  // read them together without locking.
  const std::vector<PlacementStep> steps = placement_steps(design);
  const std::vector<PlacementChunk> chunks = placement_chunks(steps.size(), steps_per_chunk);
  // Captures by reference, so the design, steps and chunks must stay alive until
  // form_section_chunks returns. It writes to the stream it is handed, not to the section's own
  // stream, which keeps chunks formed at the same time apart.
  auto form = [&](DesignStream& out, size_t chunk, int) {
    return write_placement_chunk(design, out, steps, chunks[chunk]);
  };
  // On failure the section's closing parenthesis is not written, so the caller must treat the
  // output as incomplete.
  if (form_section_chunks(stream, chunks.size(), form) != 0) return 1;
  stream.out.put(" )\n");
  return 0;
}

int16_t write_placement_section(DesignState& design, DesignStream& stream, Report& report) {
  return write_placement_section_in_chunks(design, stream, report, default_steps_per_chunk);
}
