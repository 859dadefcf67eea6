// Class-to-class rules of the netlist section: clearance and coupling rules
// between the nets of two or more net classes.
#pragma once

#include <cstdint>
#include <string_view>

#include "design/design.h"
#include "base/report.h"
#include "scan/token_reader.h"

// Entered right after the keyword "classToClassRules"; adds one ClassPairRule.
int16_t read_class_to_class_rules(TokenReader& tokens, DesignState& design, Report& report);
// Applies a clearance or coupling attribute to the rule; every other name
// (the general net attributes among them) is ignored.
void apply_pair_attr(const DesignState& design, ClassPairRule& rule, std::string_view attr_name,
                     std::string_view value);
