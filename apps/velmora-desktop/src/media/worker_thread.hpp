#pragma once
// A named background thread that can be waited for within a budget: at
// shutdown a thread still held up (someone kept its channel open) is left
// running rather than blocking the exit.

#include <chrono>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace velmora::media {

class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(WorkerThread&&) noexcept = default;
  WorkerThread& operator=(WorkerThread&&) noexcept = default;
  ~WorkerThread();

  // Runs `body` on a new thread named `name`; the system's error text when
  // no thread can be made.
  static std::expected<WorkerThread, std::string> start(std::string name, std::function<void()> body);
  // Joins when the body ends within `budget`; otherwise detaches and returns false.
  bool join_within(std::chrono::milliseconds budget);
  [[nodiscard]] bool running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  std::future<void> finished_;
};

}  // namespace velmora::media
