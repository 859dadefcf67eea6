// The unit test program: GoogleTest's own main, with each test's scratch
// folder removed when the test ends.
#include <gtest/gtest.h>

#include "test_support.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  remove_scratch_folders_after_each_test();
  return RUN_ALL_TESTS();
}
