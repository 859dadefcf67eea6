// What differs between the systems the program runs on: the free-memory
// figure, whether two names lead to one file, replacing an output file
// safely, seeing a file's bytes in memory, starting a file's way to its
// disk, and work beside the caller. One source file per system implements
// it; nothing outside this unit knows which system it is built for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Bytes of memory still available to the process, capped to an unsigned
// 32-bit count. It feeds only the "bytes free" and "bytes used" lines and the
// reading-aborted message.
uint32_t available_memory();

// True when both names lead to one existing file, however they are spelled
// (another folder on the way, another case where the system ignores case).
// False when either cannot be found.
bool same_existing_file(const std::string& a, const std::string& b);

// True when `name` exists and is not a regular file (a device such as
// /dev/full, a pipe, a folder): such an output is written in place.
bool exists_as_non_regular_file(const std::string& name);

// Creates a new, empty file with a unique name in the folder of `target`,
// open for writing (as text when `text` is set, where the system makes a
// difference), and gives its name in `temporary_name`. Null when none can be
// made.
std::FILE* create_temporary_beside(const std::string& target, bool text,
                                   std::string& temporary_name);

// Gives the closed file `temporary` the permission bits of `target` when
// that exists (else those of a newly created file), then renames it over
// `target`. False when the rename fails; the temporary is then still there.
bool replace_with_temporary(const std::string& temporary, const std::string& target);

// Removes the file; nothing happens when it does not exist.
void remove_file(const std::string& name);

// The bytes of a regular file seen in memory, read only, without copying
// them: the system brings them in as they are first touched.
struct MappedFile {
  const char* data = nullptr;
  size_t size = 0;
};

// Maps the whole named file. False, with nothing mapped, when it is no
// regular file, is empty or cannot be mapped: the caller then reads it.
bool map_file(const std::string& name, MappedFile& mapped);
// Ends a mapping made by map_file; nothing happens for none.
void unmap_file(MappedFile& mapped);

// Asks the system to start writing the named file's bytes to its disk now,
// without waiting until they are written. A file system that has a file
// renamed over another written out at the rename then finds the work begun.
// Nothing happens where the system takes no such request, or when the file
// cannot be opened.
void start_writing_to_disk(const std::string& name);

// Asks the system to start writing bytes [offset, offset + length) of an
// open file to its disk now, without waiting until they are written (the
// C stream's buffer is flushed by the caller first). Nothing happens where
// the system takes no such request.
void start_writing_range_to_disk(std::FILE* file, uint64_t offset, uint64_t length);

// A piece of work that may run beside the caller: `run(data)` is started by
// start_side_work and has certainly finished when wait_for_side_work
// returns. Where the system has threads it runs on a second one; elsewhere,
// or when no thread can be made, it runs inside wait_for_side_work. The work
// must not let an exception out.
struct SideWork {
  void (*run)(void*) = nullptr;
  void* data = nullptr;
  void* thread = nullptr;  // the system's record of the thread, when one runs
  bool finished = false;
};

void start_side_work(SideWork& work);
void wait_for_side_work(SideWork& work);

// Starts the work on a thread of its own, beside the caller, for work that
// hands results over while it runs. False when no thread can be had: the
// work is then not run at all, and waiting for it returns at once.
bool start_side_work_beside(SideWork& work);

// A count shared by two threads: raising it adds one and wakes a waiter,
// waiting takes one, waiting while it is zero. Only work that runs beside
// the caller may be waited for through it.
struct SideSignal {
  void* state = nullptr;  // the system's record of the count
};

// False when the system has no count to give.
bool open_side_signal(SideSignal& signal, unsigned initial_count);
void close_side_signal(SideSignal& signal);
void raise_side_signal(SideSignal& signal);
void wait_side_signal(SideSignal& signal);
