// Reader of the netlist section: component instances and nets.
#include "reader/netlist.h"

int16_t read_netlist_section(TokenReader& tokens, DesignState&, Report&) {
  // Not read yet: the section is passed over whole.
  return skip_to_close(tokens) == 0 ? 0 : 1;
}
