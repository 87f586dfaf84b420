#pragma once
// Worker threads for commands that must not block the event loop. A job that blocks for minutes
// (a command-line tool run) must not hold up the others, so a new worker starts whenever none is idle,
// up to a bound of a few per core; past it, jobs wait for the first worker to come free.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavik {

class TaskPool {
 public:
  // Four workers per core, and never fewer than 16.
  static std::size_t defaultMaxWorkers();

  explicit TaskPool(std::size_t maxWorkers = defaultMaxWorkers());
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  // Runs the jobs already submitted, then joins every worker.
  ~TaskPool();

  void submit(std::function<void()> job);

 private:
  void work();

  const std::size_t maxWorkers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace tavik
