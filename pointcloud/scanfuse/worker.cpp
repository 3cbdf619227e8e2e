/*
 * Runs posted tasks on background threads, with a mutex and a condition variable guarding the
 * shared state. Worker has a single slot: post waits for it to be free, run empties it, and a
 * failure is kept for the next wait. TaskPool has a queue from which its threads take the oldest
 * task.
 */
#include "pointcloud/scanfuse/worker.h"

#include <utility>

namespace Orvane::PointCloudEngine {

// thread_ is the last member declared, so the mutex and flags exist before run uses them.
Worker::Worker() : thread_([this] { run(); }) {}

Worker::~Worker() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void Worker::post(std::function<void()> task) {
  wait();
  {
    std::lock_guard lock(mutex_);
    task_ = std::move(task);
    busy_ = true;
  }
  changed_.notify_all();
}

void Worker::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  // The exchange clears the failure, so it is thrown once.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

bool Worker::busy() {
  std::lock_guard lock(mutex_);
  return busy_;
}

void Worker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stop_; });
    if (!busy_) return;
    std::function<void()> task = std::move(task_);
    lock.unlock();
    std::exception_ptr failure;
    try {
      task();
    } catch (...) {
      failure = std::current_exception();
    }
    // Destroys the task's captures before busy_ falls, so they are gone when wait returns.
    task = nullptr;
    lock.lock();
    failure_ = failure;
    busy_ = false;
    changed_.notify_all();
  }
}

TaskPool::TaskPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    tasks_.clear();
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void TaskPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  changed_.notify_one();
}

void TaskPool::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
    if (stop_) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    // Runs unlocked, so other threads can post and take tasks meanwhile.
    task();
    task = nullptr;
    lock.lock();
  }
}

}  // namespace Orvane::PointCloudEngine
