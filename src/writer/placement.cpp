// Writer of the placement section.
#include "writer/placement.h"

int16_t write_placement_section(DesignState&, DesignStream&, Report&) { return 0; }
