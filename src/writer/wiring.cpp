// Writer of the wiring section.
#include "writer/wiring.h"

int16_t write_wiring(DesignState&, DesignStream&, Report&) { return 0; }
