// What the program asks of the operating system beyond the C and C++
// libraries: the free-memory figure and whether two names lead to one file.
// One source file per system implements it; nothing else in the program
// knows which system it runs on.
#pragma once

#include <cstdint>
#include <string>

// Bytes of memory still available to the process, capped to an unsigned
// 32-bit count. It feeds only the "bytes free" and "bytes used" lines and the
// reading-aborted message.
uint32_t available_memory();

// True when both names lead to one existing file, however they are spelled
// (another folder on the way, another case where the system ignores case).
// False when either cannot be found.
bool same_existing_file(const std::string& a, const std::string& b);
