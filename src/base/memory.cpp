// The free-memory figure: the system's available memory (MemAvailable of
// /proc/meminfo) in bytes, capped to an unsigned 32-bit count. It feeds only
// the "bytes free" and "bytes used" lines and the reading-aborted message.
#include "base/memory.h"

#include <fstream>
#include <limits>
#include <string>

uint32_t available_memory() {
  constexpr uint64_t cap = std::numeric_limits<uint32_t>::max();
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  while (meminfo >> key) {
    if (key == "MemAvailable:") {
      uint64_t kilobytes = 0;
      if (!(meminfo >> kilobytes)) return 0;
      if (kilobytes > cap / 1024) return static_cast<uint32_t>(cap);
      return static_cast<uint32_t>(kilobytes * 1024);
    }
    meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}
