// Reader of the library section and of its pad and via styles.
#include "reader/styles.h"

int16_t read_library_section(TokenReader& tokens, DesignState&, Report&) {
  // Not read yet: the section is passed over whole.
  return skip_to_close(tokens) == 0 ? 0 : 1;
}
