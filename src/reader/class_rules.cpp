// Class-to-class rules: the classToClassRules entry read into a ClassPairRule
// with its class names and its clearance and coupling attributes.
#include "reader/class_rules.h"

#include <array>
#include <string>

#include "reader/rule_attributes.h"

namespace {

using PairContext = EntryContext<ClassPairRule>;

// The class joins the rule only after its ")" was read, so a malformed classNameRef adds none. A
// null from add_pair_class fails the entry too.
int16_t read_pair_class(TokenReader& tokens, PairContext& context) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  if (expect_close(tokens) != 0) return 1;
  return add_pair_class(context.design, context.record, &name) != nullptr ? 0 : 1;
}

// The value token is passed on to finish_attr_entry as well, which needs it to end the entry
// properly when the value was itself a "(".
int16_t read_pair_attr(TokenReader& tokens, PairContext& context) {
  std::string name;
  std::string value;
  if (read_attr_entry(tokens, name, value) != 0) return 1;
  apply_pair_attr(context.design, *context.record, name, value);
  return finish_attr_entry(tokens, value);
}

constexpr std::array<EntryRow<ClassPairRule>, 2> pair_entries = {{
    {"classNameRef", read_pair_class},
    {"attr", read_pair_attr},
}};

}  // namespace

void apply_pair_attr(const DesignState& design, ClassPairRule& rule, std::string_view attr_name,
                     std::string_view value) {
  // A name taken as a clearance attribute ends here; only the others are tried as coupling
  // attributes.
  if (apply_clearance_attr(design, rule.clearance, attr_name, value)) return;
  apply_coupling_attr(design, rule, attr_name, value);
}

int16_t read_class_to_class_rules(TokenReader& tokens, DesignState& design, Report& report) {
  // The rule must exist before the list is read, since both item readers fill it through
  // context.record. Nothing here takes it back when the list fails.
  ClassPairRule* rule = new_class_pair_rule(design);
  if (rule == nullptr) return 1;
  PairContext context{design, report, rule};
  return read_entry_list(tokens, context, pair_entries);
}
