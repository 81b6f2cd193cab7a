#pragma once
// A stand-in for the UI toolkit's event loop: one thread that runs posted
// tasks in order, with switches for a closed window, a refused post and a
// loop that is stalled.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "velmora/storage/cache_ops.hpp"

namespace velmora::storage::testing {

class FakeUiLoop : public UiDispatcher {
 public:
  FakeUiLoop() : thread_([this] { run(); }) {}
  ~FakeUiLoop() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      stalled_ = false;
    }
    changed_.notify_all();
    thread_.join();
  }

  bool post(std::function<void()> task) override {
    if (refuse_posts) return false;
    std::lock_guard lock(mutex_);
    if (drop_tasks) return true;  // accepted, then dropped unrun
    queue_.push_back(std::move(task));
    changed_.notify_all();
    return true;
  }
  [[nodiscard]] bool window_alive() const override { return window_open.load(); }

  void stall(bool on) {
    {
      std::lock_guard lock(mutex_);
      stalled_ = on;
    }
    changed_.notify_all();
  }
  [[nodiscard]] std::thread::id id() const { return thread_.get_id(); }
  // Until the queue is empty and no task runs; tasks hold references to the
  // loop, which must not be dropped on its own thread.
  void wait_idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && !running_; });
  }

  std::atomic<bool> window_open{true};
  std::atomic<bool> refuse_posts{false};
  std::atomic<bool> drop_tasks{false};

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || (!stalled_ && !queue_.empty()); });
      if (queue_.empty() && stop_) return;
      if (queue_.empty()) continue;
      auto task = std::move(queue_.front());
      queue_.pop_front();
      running_ = true;
      lock.unlock();
      task();
      task = nullptr;
      lock.lock();
      running_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool stalled_ = false;
  bool running_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace velmora::storage::testing
