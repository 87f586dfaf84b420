#include "lib/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

namespace tavik {
namespace {

TEST(TaskPool, BlockingJobsDoNotHoldUpLaterOnes) {
  constexpr int kJobs = 6;
  std::latch allStarted(kJobs);
  std::atomic<int> finished = 0;
  {
    TaskPool pool;
    // Each job waits until every job runs: this only finishes when none waits for a free worker.
    for (int i = 0; i < kJobs; ++i) {
      pool.submit([&] {
        allStarted.arrive_and_wait();
        ++finished;
      });
    }
  }
  EXPECT_EQ(finished, kJobs);
}

TEST(TaskPool, RunsQueuedJobsBeforeItEnds) {
  std::atomic<int> ran = 0;
  {
    TaskPool pool;
    for (int i = 0; i < 100; ++i) pool.submit([&] { ++ran; });
  }
  EXPECT_EQ(ran, 100);
}

}  // namespace
}  // namespace tavik
