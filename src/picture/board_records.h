// The long runs of records of the picture: the wires of the signal layers,
// the components and the vias. They are most of a picture's text, so they
// are formed in chunks of consecutive records, on two threads where a second
// one can be had, and written strictly in order: the same bytes as a run in
// one thread.
#pragma once

#include <cstddef>

#include "picture/picture_geometry.h"

// Records per chunk when no other number is asked for.
constexpr size_t picture_records_per_chunk = 4096;

// Wires of the signal layers (the lower layers first), then the components
// (the back ones first), then the vias. Keeps to the calling thread when
// picture.stream.one_thread is set or no second thread can be had.
void write_board_records(Picture& picture, size_t records_per_chunk);
