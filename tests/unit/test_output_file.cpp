// Outputs written whole or not at all: a completed output replaces the
// earlier file and keeps its permission bits; an abandoned one, or one that
// runs out of room, leaves the earlier file as it was and nothing else
// behind; a device is written in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base/output_file.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplacingOutput, CompletedReplacesAndAbandonedLeavesTheEarlierFile) {
  ScratchDir dir("replacing");
  const std::string target = (dir.dir / "out.dsn").string();
  for (bool complete : {false, true}) {
    ASSERT_TRUE(write_file(target, "earlier\n"));
#ifndef _WIN32
    chmod(target.c_str(), 0640);
#endif
    TextOut out;
    ReplacingOutput output;
    ASSERT_TRUE(open_replacing_output(out, output, target, true));
    out.put("new text\n");
    if (complete) {
      EXPECT_TRUE(commit_replacing_output(out, output));
    } else {
      abandon_replacing_output(out, output);
    }
    EXPECT_EQ(read_file(target), complete ? "new text\n" : "earlier\n");
    EXPECT_EQ(files_in(dir.dir), std::vector<std::string>{"out.dsn"});
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
#endif
  }
}

TEST(ReplacingOutput, NothingIsLeftWhenNoEarlierFileExisted) {
  ScratchDir dir("replacing_new");
  const std::string target = (dir.dir / "out.dsn").string();
  {
    TextOut out;
    ReplacingOutput output;
    ASSERT_TRUE(open_replacing_output(out, output, target, true));
    out.put("half");
    // Ends without commit, as a run cut short does.
  }
  EXPECT_TRUE(files_in(dir.dir).empty());
  TextOut out;
  ReplacingOutput output;
  EXPECT_FALSE(open_replacing_output(out, output, (dir.dir / "no" / "out.dsn").string(), true));
  EXPECT_TRUE(files_in(dir.dir).empty());
}

TEST(ReplacingOutput, ADeviceIsWrittenInPlace) {
  if (!fs::exists("/dev/null")) GTEST_SKIP() << "no null device";
  TextOut out;
  ReplacingOutput output;
  ASSERT_TRUE(open_replacing_output(out, output, "/dev/null", true));
  EXPECT_TRUE(output.temporary.empty());
  out.put("text\n");
  EXPECT_TRUE(commit_replacing_output(out, output));
}

#ifndef _WIN32
// A disk that fills up while the output is written: the file-size limit of
// a child process makes the writes fail as a full disk does.
TEST(ReplacingOutput, AFullDiskLeavesTheEarlierFileAndNoOther) {
  ScratchDir dir("replacing_full");
  const std::string target = (dir.dir / "out.dsn").string();
  ASSERT_TRUE(write_file(target, "earlier\n"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    TextOut out;
    ReplacingOutput output;
    if (!open_replacing_output(out, output, target, true)) _exit(2);
    for (int i = 0; i < 10000; ++i) out.put("(wire (path Top 10 0 0 100 100))\n");
    _exit(commit_replacing_output(out, output) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the commit did not fail";
  EXPECT_EQ(read_file(target), "earlier\n");
  EXPECT_EQ(files_in(dir.dir), std::vector<std::string>{"out.dsn"});
}
#endif

}  // namespace
