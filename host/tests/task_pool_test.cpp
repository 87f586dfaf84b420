#include "lib/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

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

TEST(TaskPool, StartsNoMoreWorkersThanItsBoundAndQueuesTheRest) {
  std::mutex mutex;
  std::set<std::thread::id> workers;
  std::atomic<int> running = 0;
  std::atomic<int> mostAtOnce = 0;
  std::latch firstTwoStarted(2);
  {
    TaskPool pool(2);
    for (int i = 0; i < 50; ++i) {
      pool.submit([&, i] {
        const int now = ++running;
        for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
        }
        {
          std::lock_guard lock(mutex);
          workers.insert(std::this_thread::get_id());
        }
        // The first two block until both run: a third worker would be one too many.
        if (i < 2) firstTwoStarted.arrive_and_wait();
        --running;
      });
    }
  }
  EXPECT_EQ(workers.size(), 2u);
  EXPECT_EQ(mostAtOnce, 2);
  EXPECT_GE(TaskPool::defaultMaxWorkers(), 16u);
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
