// Routing rules of the network section: the rule and circuit lines of a net or
// a net class, the clearance and coupling lines, the class entries with their
// member nets and the class_class entries of class-to-class rules.
#pragma once

#include <cstdint>
#include <string_view>

#include "design/design.h"
#include "writer/design_stream.h"

// Whose rule set is written: a net entry also gets the "(type fix)" line.
enum class RuleOwner { net, net_class };

// The rule and circuit lines of one rule set, in their fixed order.
void write_rule_lines(DesignState& design, DesignStream& stream, const RuleSet& rules,
                      RuleOwner owner);
// One clearance line per given slot of the table, in slot order.
void write_clearance_lines(DesignStream& stream, const ClearanceTable& clearance);
// `rule_word` is "parallel_noise" or "tandem_noise". Nothing unless the checks
// flag is set and the gap given; then the off line and the value line.
void write_noise_lines(DesignStream& stream, std::string_view rule_word, int32_t checks,
                       float gap, float threshold, int32_t weight);
// `rule_word` is "parallel_segment" or "tandem_segment"; same condition as
// the noise lines.
void write_segment_lines(DesignStream& stream, std::string_view rule_word, int32_t checks,
                         float gap, float limit);
// One class entry per net class, newest first.
void write_class_entries(DesignState& design, DesignStream& stream);
// One class_class entry per class-to-class rule, newest first.
void write_class_pair_entries(DesignState& design, DesignStream& stream);
