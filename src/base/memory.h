// The free-memory figure printed in the banner, the summary and message 16.
#pragma once

#include <cstdint>

// Bytes of memory still available to the process, capped to 32 bits.
uint32_t available_memory();
