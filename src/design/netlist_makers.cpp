// Component instances, nets and their nodes, net classes and class-to-class
// rules, with the case-insensitive lookups of instances and nets.
#include "design/netlist_makers.h"

#include "design/design_state.h"
#include "design/record_store.h"
#include "scan/ascii_case.h"

namespace {

// Copies the name without a null test, so callers must check the pointer first. Repeated names are
// kept as separate items.
NameItem* push_name(DesignState& design, NameItem*& list, const std::string* name) {
  NameItem* item = make_record(design, design.name_item_store,
                               [&](NameItem& record) { record.name = *name; });
  if (item != nullptr) push_front(list, item);
  return item;
}

}  // namespace

CompInst* new_comp_inst(DesignState& design, std::string_view name) {
  return new_named_record(design, design.comp_inst_store, design.comp_inst_by_key,
                          design.comp_insts, name);
}

CompInst* find_comp_inst(const DesignState& design, std::string_view name) {
  return find_in(design.comp_inst_by_key, name);
}

size_t comp_inst_name_hash(const DesignState& design, std::string_view name) {
  return design.comp_inst_by_key.hash_of(name);
}

// The address is good only for prefetching: adding an instance may grow the table and move its
// slots. The hash stays usable, as the lookup works out its start anew.
const void* comp_inst_lookup_start_at(const DesignState& design, size_t hash) {
  return design.comp_inst_by_key.lookup_start_at(hash);
}

CompInst* find_comp_inst_hashed(const DesignState& design, std::string_view name, size_t hash) {
  return design.comp_inst_by_key.find_hashed(name, hash);
}

Net* new_net(DesignState& design, std::string_view name) {
  return new_named_record(design, design.net_store, design.net_by_key, design.nets, name);
}

Net* find_net(const DesignState& design, std::string_view name) {
  return find_in(design.net_by_key, name);
}

const void* net_lookup_start_at(const DesignState& design, size_t hash) {
  return design.net_by_key.lookup_start_at(hash);
}

// The name is compared as well as the hash, so nets whose hashes collide are still told apart; the
// hash must belong to this same name.
Net* find_net_hashed(const DesignState& design, std::string_view name, size_t hash) {
  return design.net_by_key.find_hashed(name, hash);
}

// Lets callers pass on a net or name they may not have: with a null among them no node is made.
NetNode* add_net_node(DesignState& design, Net* net, const std::string* comp_ref,
                      const std::string* pin_ref) {
  if (net == nullptr || comp_ref == nullptr || pin_ref == nullptr) return nullptr;
  return add_net_node(design, *net, *comp_ref, *pin_ref);
}

// The names are stored as text and not matched against instances or earlier nodes, so a pin given
// twice makes two nodes.
NetNode* add_net_node(DesignState& design, Net& net, std::string_view comp_ref,
                      std::string_view pin_ref) {
  // Names are tokens, cut far below four gigabytes.
  NetNode* node = make_record(design, design.net_node_store, [&](NetNode& record) {
    // Both names are stored without a separator, so the sizes alone divide them: U1 and 14 lie as
    // U114 with sizes 2 and 2, and pin_ref starts at text + 2.
    record.text = design.net_node_texts.append(comp_ref, pin_ref);
    record.comp_size = static_cast<uint32_t>(comp_ref.size());
    record.pin_size = static_cast<uint32_t>(pin_ref.size());
  });
  if (node != nullptr) push_front(net.nodes, node);
  return node;
}

// Classes are only linked in a list, with no index and no check for a name already used.
NetClass* new_net_class(DesignState& design, std::string_view name) {
  NetClass* net_class = make_record(design, design.net_class_store,
                                    [&](NetClass& record) { record.name = std::string(name); });
  if (net_class != nullptr) push_front(design.net_classes, net_class);
  return net_class;
}

// Members are held by name, so the net need not exist yet.
NameItem* add_class_member(DesignState& design, NetClass* net_class, const std::string* net_name) {
  if (net_class == nullptr || net_name == nullptr) return nullptr;
  return push_name(design, net_class->member_nets, net_name);
}

// The rule starts with no classes and its clearances at -1, meaning unset; add_pair_class then
// supplies the names.
ClassPairRule* new_class_pair_rule(DesignState& design) {
  ClassPairRule* rule = make_record(design, design.class_pair_store);
  if (rule != nullptr) push_front(design.class_pair_rules, rule);
  return rule;
}

NameItem* add_pair_class(DesignState& design, ClassPairRule* rule, const std::string* class_name) {
  if (rule == nullptr || class_name == nullptr) return nullptr;
  // Names go in at the head, so adding A and then B leaves the list as B, A.
  return push_name(design, rule->class_names, class_name);
}
