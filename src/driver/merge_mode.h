// The run's merge mode (-session FILE): the routes of a router's session
// file carried back into the ORVEX ASCII design.
#pragma once

#include <cstdint>
#include <string>

#include "driver/run.h"

// The default name of the merged file: the input name with "_routed" put
// before its extension ("board.pcb" gives "board_routed.pcb", "board" gives
// "board_routed").
std::string routed_name(const std::string& input_name);

// The whole merge after the command line has been read and the input name is
// known: output name, refusals, banner lines, reading the design and the
// session, planning, writing the merged file, the picture and the summary.
// 0 when the merged file was written completely, 1 otherwise.
int merge_session(Run& run, uint32_t free_at_start);
