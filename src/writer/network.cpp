// Writer of the network section.
#include "writer/network.h"

int16_t write_network_section(DesignState&, DesignStream&, Report&) { return 0; }
