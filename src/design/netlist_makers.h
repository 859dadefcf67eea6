// Making and finding netlist records in the design: component instances,
// nets and their nodes, net classes and class-to-class rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "design/netlist_records.h"

struct DesignState;

CompInst* new_comp_inst(DesignState& design, std::string_view name);
// Newest instance whose name equals `name` ignoring ASCII case.
CompInst* find_comp_inst(const DesignState& design, std::string_view name);
// The same lookup in two passes with one hashing of the name: the hash,
// where the lookup of that hash starts (to prefetch), and the lookup itself.
size_t comp_inst_name_hash(const DesignState& design, std::string_view name);
const void* comp_inst_lookup_start_at(const DesignState& design, size_t hash);
CompInst* find_comp_inst_hashed(const DesignState& design, std::string_view name, size_t hash);
Net* new_net(DesignState& design, std::string_view name);
Net* find_net(const DesignState& design, std::string_view name);
// The same for a name whose FoldedHash is known: where its lookup starts
// reading (null when there is nothing to find), for a caller that wants to
// prefetch it, and the lookup itself.
const void* net_lookup_start_at(const DesignState& design, size_t hash);
Net* find_net_hashed(const DesignState& design, std::string_view name, size_t hash);
NetNode* add_net_node(DesignState& design, Net* net, const std::string* comp_ref,
                      const std::string* pin_ref);
// The same for names given as views, copied into the design's node texts.
NetNode* add_net_node(DesignState& design, Net& net, std::string_view comp_ref,
                      std::string_view pin_ref);
NetClass* new_net_class(DesignState& design, std::string_view name);
NameItem* add_class_member(DesignState& design, NetClass* net_class, const std::string* net_name);
ClassPairRule* new_class_pair_rule(DesignState& design);
NameItem* add_pair_class(DesignState& design, ClassPairRule* rule, const std::string* class_name);
