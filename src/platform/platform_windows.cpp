// The Windows side of the platform unit. The free-memory figure is the
// available page-file figure of the system's memory status, the memory that
// can still be committed; two names are one file when they have one volume
// serial number and one file index. An output is replaced by moving a
// finished temporary file from the same folder over it. Work beside the
// caller runs on a thread of the Windows API.
#ifdef _WIN32

#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Opens an existing file or folder without asking for any access, so that
// files in use by others can be looked at too.
HANDLE open_for_query(const std::string& name) {
  return CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The identity of an existing file: its volume and its index on it.
struct FileIdentity {
  DWORD volume_serial = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
};

bool identify_file(const std::string& name, FileIdentity& identity) {
  HANDLE handle = open_for_query(name);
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

// The folder part of a name with its final separator; a bare drive ("C:")
// counts as a folder too. "" for a name without one.
std::string folder_of(const std::string& name) {
  const size_t separator = name.find_last_of("\\/");
  if (separator != std::string::npos) return name.substr(0, separator + 1);
  if (name.size() >= 2 && name[1] == ':') return name.substr(0, 2);
  return std::string();
}

std::string base_of(const std::string& name) { return name.substr(folder_of(name).size()); }

// The attributes a replaced file hands on to the one that takes its place.
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Tries so many names before giving up; old leftovers of earlier runs of
// the same process number are the only ones that can be in the way.
constexpr unsigned temporary_attempts = 1000;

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

// Folders and devices (NUL, CON, a serial port) are not regular files.
bool exists_as_non_regular_file(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return true;
  HANDLE handle = open_for_query(name);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool on_disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return !on_disk;
}

std::FILE* create_temporary_beside(const std::string& target, bool text,
                                   std::string& temporary_name) {
  const std::string stem = folder_of(target) + "." + base_of(target) + "." +
                           std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
    const std::string name = stem + std::to_string(attempt);
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return nullptr;
    }
    // From here on the C stream owns the handle and closes it.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                           _O_WRONLY | (text ? _O_TEXT : _O_BINARY));
    if (descriptor < 0) {
      CloseHandle(handle);
      DeleteFileA(name.c_str());
      return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, text ? "w" : "wb");
    if (file == nullptr) {
      _close(descriptor);
      DeleteFileA(name.c_str());
      return nullptr;
    }
    temporary_name = name;
    return file;
  }
  return nullptr;
}

bool replace_with_temporary(const std::string& temporary, const std::string& target) {
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kept_attributes) != 0)
    SetFileAttributesA(temporary.c_str(), attributes & kept_attributes);
  return MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void remove_file(const std::string& name) { DeleteFileA(name.c_str()); }

bool map_file(const std::string& name, MappedFile& mapped) {
  mapped = MappedFile{};
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  const bool mappable = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) != 0 &&
                        size.QuadPart > 0 &&
                        static_cast<uint64_t>(size.QuadPart) <= std::numeric_limits<size_t>::max();
  HANDLE mapping = mappable ? CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr)
                            : nullptr;
  void* bytes = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
  // The view keeps the file and its mapping open after their handles are gone.
  if (mapping != nullptr) CloseHandle(mapping);
  CloseHandle(file);
  if (bytes == nullptr) return false;
  mapped.data = static_cast<const char*>(bytes);
  mapped.size = static_cast<size_t>(size.QuadPart);
  return true;
}

void unmap_file(MappedFile& mapped) {
  if (mapped.data != nullptr) UnmapViewOfFile(mapped.data);
  mapped = MappedFile{};
}

// Windows writes a file's bytes out on its own schedule; there is no request
// for starting it early that suits a named file or a C stream, and replacing
// the output writes it as it does.
void start_writing_range_to_disk(std::FILE*, uint64_t, uint64_t) {}

void start_writing_to_disk(const std::string&) {}

bool open_side_signal(SideSignal& signal, unsigned initial_count) {
  HANDLE count = CreateSemaphoreA(nullptr, static_cast<LONG>(initial_count), 0x7fffffff, nullptr);
  if (count == nullptr) return false;
  signal.state = count;
  return true;
}

void close_side_signal(SideSignal& signal) {
  if (signal.state == nullptr) return;
  CloseHandle(static_cast<HANDLE>(signal.state));
  signal.state = nullptr;
}

void raise_side_signal(SideSignal& signal) {
  ReleaseSemaphore(static_cast<HANDLE>(signal.state), 1, nullptr);
}

void wait_side_signal(SideSignal& signal) {
  WaitForSingleObject(static_cast<HANDLE>(signal.state), INFINITE);
}

namespace {

DWORD WINAPI run_side_work(LPVOID record) {
  SideWork& work = *static_cast<SideWork*>(record);
  work.run(work.data);
  return 0;
}

}  // namespace

// The work runs on a thread of the system's own; when none can be made, it
// runs in the caller's thread, when it is waited for.
void start_side_work(SideWork& work) {
  work.finished = false;
  work.thread = CreateThread(nullptr, 0, run_side_work, &work, 0, nullptr);
}

bool start_side_work_beside(SideWork& work) {
  start_side_work(work);
  if (work.thread != nullptr) return true;
  work.finished = true;
  return false;
}

void wait_for_side_work(SideWork& work) {
  if (work.finished) return;
  if (work.thread != nullptr) {
    const HANDLE thread = static_cast<HANDLE>(work.thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    work.thread = nullptr;
  } else {
    work.run(work.data);
  }
  work.finished = true;
}

#endif
