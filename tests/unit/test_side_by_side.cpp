// Tests of running two pieces of work side by side: both finish before the
// call returns, each writes its own results, and a memory shortage in
// either reaches the caller only once both have ended.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "merge/side_by_side.h"

namespace {

TEST(SideBySide, BothPiecesRunInEitherMode) {
  for (const bool one_thread : {false, true}) {
    std::vector<int> here(1000);
    std::vector<int> beside(1000);
    run_side_by_side(
        one_thread, [&] { for (size_t i = 0; i < here.size(); ++i) here[i] = static_cast<int>(i); },
        [&] { for (size_t i = 0; i < beside.size(); ++i) beside[i] = static_cast<int>(2 * i); });
    EXPECT_EQ(here.back(), 999) << one_thread;
    EXPECT_EQ(beside.back(), 1998) << one_thread;
  }
}

TEST(SideBySide, AShortageReachesTheCallerAfterBothEnded) {
  for (const bool one_thread : {false, true}) {
    bool here_ended = false;
    EXPECT_THROW(run_side_by_side(
                     one_thread, [&] { here_ended = true; }, [] { throw std::bad_alloc(); }),
                 std::bad_alloc)
        << one_thread;
    EXPECT_TRUE(here_ended) << one_thread;

    bool beside_ended = false;
    EXPECT_THROW(run_side_by_side(
                     one_thread, [] { throw std::bad_alloc(); }, [&] { beside_ended = true; }),
                 std::bad_alloc)
        << one_thread;
    // In two threads the side piece has run to its end before the shortage
    // leaves; in one thread it never started.
    EXPECT_EQ(beside_ended, !one_thread) << one_thread;
  }
}

}  // namespace
