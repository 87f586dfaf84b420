/*
 * Runs submitted jobs on threads that are started on demand and kept until the pool is destroyed.
 * The queue, the idle count and the stop flag are shared under one mutex, which a worker drops
 * only while waiting or running a job.
 */
#include "lib/task_pool.hpp"

#include <algorithm>
#include <utility>

namespace tavik {

std::size_t TaskPool::defaultMaxWorkers() {
  // hardware_concurrency() may return 0 when the count is unknown; the floor of 16 covers that.
  return std::max<std::size_t>(16, std::size_t{4} * std::thread::hardware_concurrency());
}

TaskPool::TaskPool(std::size_t maxWorkers) : maxWorkers_(std::max<std::size_t>(1, maxWorkers)) {}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TaskPool::submit(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(job));
  // A notified worker counts as idle until it has the mutex again, so idle workers are weighed
  // against all queued jobs: with one idle and two quick submits, 1 < 2 starts another thread.
  if (idle_ >= queue_.size() || workers_.size() >= maxWorkers_) {
    wake_.notify_one();
  } else {
    workers_.emplace_back([this] { work(); });
  }
}

void TaskPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    // An empty queue here means stopping; queued jobs are still run first.
    if (queue_.empty()) return;
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace tavik
