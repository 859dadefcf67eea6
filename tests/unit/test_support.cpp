// Helpers the unit tests share (test_support.h).
#include "test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string read_and_remove(const fs::path& path) {
  std::string text = read_file(path);
  std::error_code ignored;
  fs::remove(path, ignored);
  return text;
}

bool write_file(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  out.close();
  return !out.fail();
}

std::string test_temp_path(const std::string& tag) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "boardxlate_" + std::to_string(getpid()) + "_";
  if (info != nullptr) name += std::string(info->test_suite_name()) + "_" + info->name() + "_";
  name += tag;
  for (char& c : name)
    if (c == '/') c = '_';
  return (fs::path(testing::TempDir()) / name).string();
}

std::string write_temp_file(const std::string& tag, const std::string& content) {
  const std::string path = test_temp_path(tag);
  EXPECT_TRUE(write_file(path, content)) << path;
  return path;
}
