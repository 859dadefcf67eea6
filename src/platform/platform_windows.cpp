// The platform unit on Windows. The free-memory figure is the available
// page-file figure of the system's memory status, the memory that can still
// be committed; two names are one file when they have one volume serial
// number and one file index.
#include "platform/platform.h"

#include <windows.h>

#include <limits>
#include <string>

namespace {

// The identity of an existing file or folder, opened without asking for
// any access so that files in use by others can be compared too.
struct FileIdentity {
  DWORD volume_serial = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
};

bool identify_file(const std::string& name, FileIdentity& identity) {
  HANDLE handle = CreateFileA(name.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) return false;
  identity.volume_serial = information.dwVolumeSerialNumber;
  identity.index_high = information.nFileIndexHigh;
  identity.index_low = information.nFileIndexLow;
  return true;
}

}  // namespace

uint32_t available_memory() {
  constexpr uint64_t cap = std::numeric_limits<uint32_t>::max();
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  const uint64_t available = status.dwAvailPageFile;
  return static_cast<uint32_t>(available > cap ? cap : available);
}

bool same_existing_file(const std::string& a, const std::string& b) {
  FileIdentity first;
  FileIdentity second;
  if (!identify_file(a, first) || !identify_file(b, second)) return false;
  return first.volume_serial == second.volume_serial && first.index_high == second.index_high &&
         first.index_low == second.index_low;
}
