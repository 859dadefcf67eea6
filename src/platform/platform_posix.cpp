// The platform unit on POSIX systems. The free-memory figure is MemAvailable
// of /proc/meminfo; two names are one file when they have one device and
// inode.
#include "platform/platform.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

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

bool same_existing_file(const std::string& a, const std::string& b) {
  std::error_code error;
  bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}
