// The platform unit: the free-memory figure and the same-file test.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(SameExistingFile, ComparesFilesNotTexts) {
  ScratchDir scratch("same");
  const fs::path& dir = scratch.dir;
  fs::path a = dir / "a.pcb";
  write_file(a, "x");
  EXPECT_TRUE(same_existing_file(a.string(), (dir / "." / "a.pcb").string()));
  EXPECT_FALSE(same_existing_file(a.string(), (dir / "b.pcb").string()));
  EXPECT_FALSE(same_existing_file((dir / "b.pcb").string(), (dir / "b.pcb").string()));
}

TEST(AvailableMemory, GivesAFigureOnThisSystem) {
  if (!fs::exists("/proc/meminfo")) GTEST_SKIP() << "no memory figures here";
  EXPECT_GT(available_memory(), 0u);
}

}  // namespace
