// Writer of the wiring section.
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/design.h"
#include "base/report.h"
#include "writer/design_stream.h"

// A path all of whose points are one point: the basic form writes no wire
// for it, as basic routers drop such a wire silently.
bool is_path_without_length(const Shape& shape);

// Failure (1) for a shape whose layer number belongs to no layer: the
// shapes before it are written, no pad is. Unless stream.one_thread is set,
// a second thread forms part of the section where one can be had; the bytes
// are the same either way.
int16_t write_wiring(DesignState& design, DesignStream& stream, Report& report);
// The same, with the records (shapes, then board pads) taken in chunks of
// this many, the threads forming whole chunks in turn.
int16_t write_wiring_in_chunks(DesignState& design, DesignStream& stream, Report& report,
                               size_t records_per_chunk);
