// The usual wire line read in one look, as reading it item by item would
// read it.
#pragma once

#include <cstdint>

#include "design/design.h"
#include "scan/token_reader.h"

// Entered right after a line item's keyword: when the item is the usual
// wire, `(pt X Y) (pt X Y) (width W) (netNameRef NAME))` of a known net with
// plain numbers, whole on the current line, reads it up to and including its
// ")" and gives true, with `status` 0 and the new path in `shape`, or 1 when
// memory ran out (the reader then stands where reading item by item would
// have stopped). False, with nothing read, for any other item.
bool read_usual_wire(TokenReader& tokens, DesignState& design, int16_t layer, Shape*& shape,
                     int16_t& status);
