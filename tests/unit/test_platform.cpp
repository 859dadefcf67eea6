// Platform unit: the free-memory figure, the same-file test, replacing an
// output through a temporary file beside it, mapping a file's bytes, and the
// ring of slots two threads hand work through.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/slot_ring.h"
#include "platform/platform.h"
#include "test_support.h"

// Runs the platform helpers against real files in a scratch directory, and the slot ring against a
// second thread. Output goes through two calls, one that opens a temporary and gives its name and
// one that moves that name onto the target, with the file written and closed in between. In the
// ring test fill_counts is the filling side and the test body the taking side, and both work on
// one CountingFill.
TEST(Platform, TemporaryReplacesTheTargetAndKeepsItsPermissionBits) {
  ScratchDir dir("platform");
  const std::string target = (dir.dir / "out.dsn").string();
  ASSERT_TRUE(write_file(target, "old"));
  chmod(target.c_str(), 0640);
  std::string temporary;
  std::FILE* file = create_temporary_beside(target, true, temporary);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::filesystem::path(temporary).parent_path(), dir.dir);
  std::fputs("new", file);
  std::fclose(file);
  // The new text is complete in the temporary, yet the target keeps the old one until the replace
  // call.
  EXPECT_EQ(read_file(target), "old");
  ASSERT_TRUE(replace_with_temporary(temporary, target));
  EXPECT_EQ(read_file(target), "new");
  EXPECT_FALSE(std::filesystem::exists(temporary));
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(Platform, KindsOfExistingNames) {
  ScratchDir dir("platform_kinds");
  const std::string file = (dir.dir / "f").string();
  ASSERT_TRUE(write_file(file, "x"));
  EXPECT_FALSE(exists_as_non_regular_file(file));
  EXPECT_FALSE(exists_as_non_regular_file((dir.dir / "missing").string()));
  EXPECT_TRUE(exists_as_non_regular_file(dir.dir.string()));
  EXPECT_TRUE(exists_as_non_regular_file("/dev/null"));
  remove_file(file);
  EXPECT_FALSE(std::filesystem::exists(file));
  remove_file(file);
}

TEST(Platform, MapsTheBytesOfARegularFileOnly) {
  ScratchDir dir("platform_map");
  const std::string file = (dir.dir / "f").string();
  // The explicit length 5 keeps the zero byte, which would otherwise end the literal after "a".
  // With the 70000 bytes that follow, the mapping must show 70005 bytes, line ends unchanged.
  const std::string bytes = std::string("a\0b\r\n", 5) + std::string(70000, '\xE9');
  ASSERT_TRUE(write_file(file, bytes));
  MappedFile mapped;
  ASSERT_TRUE(map_file(file, mapped));
  EXPECT_EQ(std::string(mapped.data, mapped.size), bytes);
  unmap_file(mapped);
  EXPECT_EQ(mapped.data, nullptr);
  unmap_file(mapped);
  // Where nothing can be mapped the caller reads the file its own way.
  const std::string empty = (dir.dir / "empty").string();
  ASSERT_TRUE(write_file(empty, ""));
  for (const std::string& name : {empty, (dir.dir / "missing").string(), dir.dir.string()}) {
    EXPECT_FALSE(map_file(name, mapped)) << name;
    EXPECT_EQ(mapped.data, nullptr) << name;
  }
}

TEST(SameExistingFile, ComparesFilesNotTexts) {
  ScratchDir scratch("same");
  const std::filesystem::path& dir = scratch.dir;
  std::filesystem::path a = dir / "a.pcb";
  write_file(a, "x");
  EXPECT_TRUE(same_existing_file(a.string(), (dir / "." / "a.pcb").string()));
  EXPECT_FALSE(same_existing_file(a.string(), (dir / "b.pcb").string()));
  // Equal texts are not enough: b.pcb does not exist, so it does not count as the same file as
  // itself.
  EXPECT_FALSE(same_existing_file((dir / "b.pcb").string(), (dir / "b.pcb").string()));
}

TEST(AvailableMemory, GivesAFigureOnThisSystem) {
  if (!std::filesystem::exists("/proc/meminfo")) GTEST_SKIP() << "no memory figures here";
  EXPECT_GT(available_memory(), 0u);
}

TEST(Platform, AnOutputThatIsALinkReplacesTheFileItPointsTo) {
  ScratchDir dir("platform_link");
  const std::string real = (dir.dir / "real.dsn").string();
  const std::string link = (dir.dir / "link.dsn").string();
  ASSERT_TRUE(write_file(real, "old"));
  // The link's text is relative, so it resolves from the link's own directory and not from the
  // working directory.
  std::filesystem::create_symlink("real.dsn", link);
  std::string temporary;
  std::FILE* file = create_temporary_beside(link, true, temporary);
  ASSERT_NE(file, nullptr);
  std::fputs("new", file);
  std::fclose(file);
  ASSERT_TRUE(replace_with_temporary(temporary, link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file(real), "new");
}

namespace {

// Fills slots with the numbers 0 to `last` until the taking side stops it.
struct CountingFill {
  SlotRing<int> ring;
  int last = 0;
  int filled = 0;
};

void fill_counts(void* record) {
  CountingFill& fill = *static_cast<CountingFill*>(record);
  for (int value = 0; value <= fill.last; ++value) {
    int& slot = wait_for_empty_slot(fill.ring);
    // Tested after the wait and before the write, so once a stop is seen the slot is neither
    // written nor counted.
    if (slot_ring_stopped(fill.ring)) return;
    slot = value;
    ++fill.filled;
    pass_filled_slot(fill.ring);
  }
}

}  // namespace

TEST(SlotRing, HandsSlotsOverInOrderAndStopsWhenAsked) {
  // -1 never equals taken, so all 1000 values pass; 0 stops before the first take; 5 takes the
  // values 0 to 4 and allows at most 5 + 3 = 8 fills.
  for (const int stop_after : {-1, 0, 5}) {
    CountingFill fill;
    fill.last = 999;
    ASSERT_TRUE(open_slot_ring(fill.ring, 3));
    SideWork work;
    work.run = fill_counts;
    work.data = &fill;
    if (!start_side_work_beside(work)) {
      GTEST_SKIP() << "no threads here";
    }
    int taken = 0;
    for (; taken <= fill.last; ++taken) {
      if (taken == stop_after) break;
      EXPECT_EQ(wait_for_filled_slot(fill.ring), taken);
      give_back_slot(fill.ring);
    }
    // After a full run taken is 1000, past last, and the filler ends by itself. After an early
    // break it may be waiting on a full ring, so the stop must come before the wait for its end.
    if (taken <= fill.last) stop_slot_ring(fill.ring);
    wait_for_side_work(work);
    // A stopped filler fills at most the slots it could take before it saw
    // the stop.
    EXPECT_EQ(fill.filled, stop_after < 0 ? 1000 : std::min(fill.filled, stop_after + 3));
  }
}
