// The design as the readers and writers use it: the design state with every
// record kind, and the functions that make, link and find the records.
#pragma once

#include "design/board_makers.h"
#include "design/design_state.h"
#include "design/library_makers.h"
#include "design/netlist_makers.h"
