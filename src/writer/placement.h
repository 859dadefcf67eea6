// Writer of the placement section.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "design/design.h"
#include "base/report.h"
#include "writer/design_stream.h"

int16_t write_placement_section(DesignState& design, DesignStream& stream, Report& report);
// The same in chunks of the given number of steps (an image's head, a
// component, an image's end), on two threads where a second one can be had
// and the stream does not keep to one: the same bytes either way.
int16_t write_placement_section_in_chunks(DesignState& design, DesignStream& stream,
                                          Report& report, size_t steps_per_chunk);

// The parts of one component's entry, written from its attributes.
int16_t write_place_rules(const DesignState& design, DesignStream& stream,
                          const CompInst& instance);
int16_t write_properties(const DesignState& design, DesignStream& stream,
                         const Attribute* attributes);
int16_t write_lock(DesignStream& stream, const CompInst& instance);
// The rotation of a component's place: its own, negated on the back, as a
// whole 16-bit number truncated toward zero; 0 when it is not a number.
int16_t place_rotation(const CompInst& instance);

// Attribute values turned into the output's words and numbers; nullopt when
// the value (or its absence) gives nothing to write.
std::optional<std::string> side_word(const std::optional<std::string>& value);
int16_t on_off_value(const std::optional<std::string>& value);
std::optional<std::string> orient_list(const std::optional<std::string>& value);
std::optional<std::string> length_value(const DesignState& design,
                                        const std::optional<std::string>& value);
std::optional<std::string> power_value(const std::optional<std::string>& value);
std::optional<std::string> part_type_value(const std::optional<std::string>& value);
