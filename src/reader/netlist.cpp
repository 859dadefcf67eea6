// Reader of the netlist section: design-wide globalAttrs values, component
// instances, nets with their nodes and rule attributes; net classes and
// class-to-class rules are handed to their own readers.
#include "reader/netlist.h"

#include <array>
#include <string>

#include "reader/class_rules.h"
#include "reader/item_lists.h"
#include "reader/rule_attributes.h"
#include "scan/numbers.h"

namespace {

// ---- globalAttrs ----

struct GlobalAttrRow {
  std::string_view name;
  float DesignState::*field;
};

constexpr std::array<GlobalAttrRow, 2> global_attr_rows = {{
    {"BOARDEDGECLEARANCE", &DesignState::board_edge_clearance},
    {"WIDTH", &DesignState::default_width},
}};

using GlobalContext = EntryContext<void>;

int16_t read_global_attr(TokenReader& tokens, GlobalContext& context) {
  std::string name;
  std::string value;
  if (read_attr_entry(tokens, name, value) != 0) return 1;
  for (const GlobalAttrRow& row : global_attr_rows) {
    if (equals_ignore_case(name, row.name)) {
      context.design.*row.field = dimension_value(context.design, value);
      break;
    }
  }
  return finish_attr_entry(tokens, value);
}

constexpr std::array<EntryRow<void>, 1> global_attr_entries = {{
    {"attr", read_global_attr},
}};

// ---- compInst ----

using InstContext = EntryContext<CompInst>;

int16_t read_comp_ref(TokenReader& tokens, InstContext& context) {
  std::string_view name;
  if (next_token_view(tokens, name) != 0) return 1;
  CompDef* comp_def = find_comp_def(context.design, name);
  if (comp_def == nullptr) {
    record_undefined(tokens, Reference::comp_def, name);
    return 1;
  }
  context.record->comp_def = comp_def;
  return expect_close(tokens);
}

int16_t read_original_name(TokenReader& tokens, InstContext& context) {
  std::string name;
  if (next_token(tokens, name) != 0) return 1;
  context.record->original_name = std::move(name);
  return expect_close(tokens);
}

constexpr std::array<EntryRow<CompInst>, 2> comp_inst_entries = {{
    {"compRef", read_comp_ref},
    {"originalName", read_original_name},
}};

// ---- net ----

using NetContext = EntryContext<Net>;

// True when the current line has no token left: the next token loads a new
// line, which the views of this line's tokens do not outlive.
bool line_used_up(const TokenReader& tokens) { return tokens.token_index >= tokens.token_count; }

// Makes `text` a view of its copy in `held`.
void hold(std::string_view& text, std::string& held) {
  held.assign(text);
  text = held;
}

// The two names stay views of the line unless a line ends inside the item.
int16_t read_net_node(TokenReader& tokens, NetContext& context) {
  std::string held_comp;
  std::string held_pin;
  std::string_view comp_ref;
  std::string_view pin_ref;
  if (next_token_view(tokens, comp_ref) != 0) return 1;
  const bool comp_held = line_used_up(tokens);
  if (comp_held) hold(comp_ref, held_comp);
  if (next_token_view(tokens, pin_ref) != 0) return 1;
  if (line_used_up(tokens)) {
    if (!comp_held) hold(comp_ref, held_comp);
    hold(pin_ref, held_pin);
  }
  if (expect_close(tokens) != 0) return 1;
  return add_net_node(context.design, *context.record, comp_ref, pin_ref) != nullptr ? 0 : 1;
}

int16_t read_net_attr(TokenReader& tokens, NetContext& context) {
  std::string name;
  std::string value;
  if (read_attr_entry(tokens, name, value) != 0) return 1;
  Net& net = *context.record;
  if (apply_rule_attr(context.design, context.report, net.rules, net.name, name, value) != 0)
    return record_rule_attr_failure(tokens, value);
  return finish_attr_entry(tokens, value);
}

constexpr std::array<EntryRow<Net>, 2> net_entries = {{
    {"node", read_net_node},
    {"attr", read_net_attr},
}};

// The usual node entry, `COMP PIN)` after its "(" and keyword on the rest of
// the current line, read in one look: the node made as read_net_node makes
// it, with the entry open, and the reader left where reading token by token
// would leave it.
struct UsualNode {
  bool operator()(TokenReader& tokens, NetContext& context, int16_t& status) const {
    const int32_t at = tokens.token_index;
    if (tokens.token_count - at < 4) return false;
    const Token* const entry = tokens.line_tokens + at;
    if (!equals_ignore_case(token_text(entry[0]), net_entries[0].keyword) ||
        token_text(entry[3]) != ")")
      return false;
    hand_out_up_to(tokens, at + 4);
    ItemScope open(tokens, net_entries[0].keyword);
    status = add_net_node(context.design, *context.record, token_text(entry[1]),
                          token_text(entry[2])) != nullptr
                 ? 0
                 : 1;
    return true;
  }
};

// ---- section entries ----

using SectionContext = EntryContext<void>;

int16_t read_global_attrs(TokenReader& tokens, SectionContext& context) {
  return read_entry_list(tokens, context, global_attr_entries);
}

int16_t read_comp_inst(TokenReader& tokens, SectionContext& context) {
  std::string_view name;
  if (next_token_view(tokens, name) != 0) return 1;
  CompInst* inst = new_comp_inst(context.design, name);
  if (inst == nullptr) return 1;
  InstContext inst_context{context.design, context.report, inst};
  return read_entry_list(tokens, inst_context, comp_inst_entries);
}

int16_t read_net(TokenReader& tokens, SectionContext& context) {
  std::string_view name;
  if (next_token_view(tokens, name) != 0) return 1;
  Net* net = new_net(context.design, name);
  if (net == nullptr) return 1;
  NetContext net_context{context.design, context.report, net};
  return read_entry_list(tokens, net_context, net_entries, UsualNode{});
}

int16_t read_net_class_entry(TokenReader& tokens, SectionContext& context) {
  return read_net_class(tokens, context.design, context.report);
}

int16_t read_class_rules_entry(TokenReader& tokens, SectionContext& context) {
  return read_class_to_class_rules(tokens, context.design, context.report);
}

constexpr std::array<EntryRow<void>, 5> section_entries = {{
    {"globalAttrs", read_global_attrs},
    {"compInst", read_comp_inst},
    {"net", read_net},
    {"netclass", read_net_class_entry},
    {"classToClassRules", read_class_rules_entry},
}};

}  // namespace

int16_t read_netlist_section(TokenReader& tokens, DesignState& design, Report& report) {
  std::string netlist_name;
  if (next_token(tokens, netlist_name) != 0) return 1;
  SectionContext context{design, report, nullptr};
  return read_entry_list(tokens, context, section_entries);
}
