// Reader of the pcbDesign section: layers and layer state.
#include "reader/layers.h"

int16_t read_pcb_design(TokenReader& tokens, DesignState&, Report&) {
  // Not read yet: the section is passed over whole.
  return skip_to_close(tokens) == 0 ? 0 : 1;
}
