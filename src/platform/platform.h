// What differs between the systems the program runs on: replacing an output
// file safely. Nothing outside this unit knows which system it is built for.
#pragma once

#include <cstdio>
#include <string>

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
