// Helpers the unit tests share: files in the test temporary folder, named
// after the running test so that tests running side by side never meet, and
// reading a file back.
#pragma once

#include <filesystem>
#include <string>

// The whole content of a file, byte for byte; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// The same, then the file is removed.
std::string read_and_remove(const std::filesystem::path& path);
// Creates (or truncates) the file with exactly this content; false when it
// cannot be written.
bool write_file(const std::filesystem::path& path, const std::string& content);

// A path in the test temporary folder that no other test, nor the same test
// in another process, uses: the process, the suite and test names and the tag.
std::string test_temp_path(const std::string& tag);
// Writes the content into the file test_temp_path(tag) and gives its path.
std::string write_temp_file(const std::string& tag, const std::string& content);
