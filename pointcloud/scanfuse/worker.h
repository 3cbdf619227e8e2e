// One thread that runs one task at a time for its owner, so that the next
// piece of work (reading a cell's points, decoding a batch of the scan) is
// under way while the owner does the current one.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Orvane::PointCloudEngine {

class Worker {
 public:
  Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  // Waits for the task under way; what it threw is dropped.
  ~Worker();

  // Starts a task; one under way is waited for first (and its failure thrown).
  void post(std::function<void()> task);
  // Returns when no task is under way; throws what the last task threw.
  void wait();
  bool busy();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;
  bool busy_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

// Threads that run posted tasks in the order posted, as many at a time as
// there are threads. A task handles its own failures.
class TaskPool {
 public:
  explicit TaskPool(unsigned threads);
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  // Tasks under way are waited for; those not started are dropped.
  ~TaskPool();

  void post(std::function<void()> task);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace Orvane::PointCloudEngine
