// The POSIX side of the platform unit. The free-memory figure is
// MemAvailable of /proc/meminfo; two names are one file when they have one
// device and inode; work beside the caller runs on a POSIX thread.
#ifndef _WIN32

#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder part of a name, with its final separator ("" for none).
std::string folder_of(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string base_of(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The bits a newly created file gets: 0666 less the process's mask.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// The file a name finally stands for: a symbolic link is followed, so that
// replacing the output replaces the file it points to and keeps the link.
std::string final_target(const std::string& name) {
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
  char* resolved = realpath(name.c_str(), nullptr);
  if (resolved == nullptr) return name;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

}  // namespace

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

bool exists_as_non_regular_file(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) return false;
  return !S_ISREG(info.st_mode);
}

std::FILE* create_temporary_beside(const std::string& name, bool /*text*/,
                                   std::string& temporary_name) {
  const std::string target = final_target(name);
  std::string pattern = folder_of(target) + "." + base_of(target) + ".XXXXXX";
  std::vector<char> unique(pattern.begin(), pattern.end());
  unique.push_back('\0');
  const int descriptor = mkstemp(unique.data());
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    close(descriptor);
    unlink(unique.data());
    return nullptr;
  }
  temporary_name.assign(unique.data());
  return file;
}

bool replace_with_temporary(const std::string& temporary, const std::string& name) {
  const std::string target = final_target(name);
  struct stat info {};
  const mode_t mode = stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : new_file_mode();
  chmod(temporary.c_str(), mode);
  return std::rename(temporary.c_str(), target.c_str()) == 0;
}

void remove_file(const std::string& name) { unlink(name.c_str()); }

bool map_file(const std::string& name, MappedFile& mapped) {
  mapped = MappedFile{};
  const int descriptor = open(name.c_str(), O_RDONLY);
  if (descriptor < 0) return false;
  struct stat info {};
  const bool mappable = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                        info.st_size > 0 &&
                        static_cast<uintmax_t>(info.st_size) <= std::numeric_limits<size_t>::max();
  void* bytes = MAP_FAILED;
  if (mappable)
    bytes = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
  // The mapping keeps the file's bytes at hand after the descriptor is gone.
  close(descriptor);
  if (bytes == MAP_FAILED) return false;
  // The bytes are read once, from the first to the last.
  madvise(bytes, static_cast<size_t>(info.st_size), MADV_SEQUENTIAL);
  mapped.data = static_cast<const char*>(bytes);
  mapped.size = static_cast<size_t>(info.st_size);
  return true;
}

void unmap_file(MappedFile& mapped) {
  if (mapped.data != nullptr) munmap(const_cast<char*>(mapped.data), mapped.size);
  mapped = MappedFile{};
}

namespace {

// Starts the writing of the dirty pages of a range of an open file (length 0:
// to its end) and returns without waiting for it; a failure only means the
// bytes are written later, as usual.
void start_writing_descriptor_range(int descriptor, uint64_t offset, uint64_t length) {
#ifdef __linux__
  constexpr auto largest = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  if (descriptor < 0 || offset > largest || length > largest) return;
  sync_file_range(descriptor, static_cast<off_t>(offset), static_cast<off_t>(length),
                  SYNC_FILE_RANGE_WRITE);
#else
  (void)descriptor;
  (void)offset;
  (void)length;
#endif
}

}  // namespace

void start_writing_range_to_disk(std::FILE* file, uint64_t offset, uint64_t length) {
  start_writing_descriptor_range(fileno(file), offset, length);
}

void start_writing_to_disk(const std::string& name) {
  const int descriptor = open(name.c_str(), O_RDONLY);
  if (descriptor < 0) return;
  start_writing_descriptor_range(descriptor, 0, 0);
  close(descriptor);
}

#endif

namespace {

void* run_side_work(void* record) {
  SideWork& work = *static_cast<SideWork*>(record);
  work.run(work.data);
  return nullptr;
}

}  // namespace

void start_side_work(SideWork& work) {
  work.finished = false;
  auto* thread = new (std::nothrow) pthread_t;
  if (thread == nullptr) return;
  if (pthread_create(thread, nullptr, run_side_work, &work) != 0) {
    delete thread;
    return;
  }
  work.thread = thread;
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
    auto* thread = static_cast<pthread_t*>(work.thread);
    pthread_join(*thread, nullptr);
    delete thread;
    work.thread = nullptr;
  } else {
    work.run(work.data);
  }
  work.finished = true;
}

bool open_side_signal(SideSignal& signal, unsigned initial_count) {
  auto* count = new (std::nothrow) sem_t;
  if (count == nullptr) return false;
  if (sem_init(count, 0, initial_count) != 0) {
    delete count;
    return false;
  }
  signal.state = count;
  return true;
}

void close_side_signal(SideSignal& signal) {
  if (signal.state == nullptr) return;
  auto* count = static_cast<sem_t*>(signal.state);
  sem_destroy(count);
  delete count;
  signal.state = nullptr;
}

void raise_side_signal(SideSignal& signal) { sem_post(static_cast<sem_t*>(signal.state)); }

void wait_side_signal(SideSignal& signal) {
  auto* count = static_cast<sem_t*>(signal.state);
  // A wait cut short by a signal handler is taken up again.
  while (sem_wait(count) != 0) {
  }
}
