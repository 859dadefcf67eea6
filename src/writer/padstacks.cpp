// Writer of the library section: images and padstacks.
#include "writer/padstacks.h"

int16_t write_library_section(DesignState&, DesignStream&, Report&) { return 0; }
