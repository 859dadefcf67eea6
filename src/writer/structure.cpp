// Writer of the structure section.
#include "writer/structure.h"

int16_t write_structure(DesignState&, DesignStream&, Report&) { return 0; }
