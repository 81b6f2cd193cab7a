#pragma once
// A named background thread that can be waited for within a budget: at
// shutdown a thread still held up (a job that does not return) is left
// running rather than blocking the exit.

#include <chrono>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "velmora/core/channel.hpp"

namespace velmora::media {

// How long a held-back worker waits (for a message, or for the user) before
// it looks again.
inline constexpr std::chrono::milliseconds kHoldBackPoll{100};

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

// A WorkerThread fed by one channel: `loop` runs until every sender is gone.
template <class Msg>
class ChannelWorker {
 public:
  using Loop = std::function<void(core::Receiver<Msg>&)>;

  // Starts `name`; the system's error text when no thread can be made.
  static std::expected<ChannelWorker, std::string> start(std::string name, Loop loop) {
    auto [tx, rx] = core::channel<Msg>();
    auto body = [rx = std::make_shared<core::Receiver<Msg>>(std::move(rx)), loop = std::move(loop)]() mutable {
      loop(*rx);
      // The receiver goes with the thread, so senders see the worker gone.
      rx.reset();
    };
    auto thread = WorkerThread::start(std::move(name), std::move(body));
    if (!thread) return std::unexpected(thread.error());
    ChannelWorker out;
    out.sender_ = std::move(tx);
    out.thread_ = std::move(*thread);
    return out;
  }

  ChannelWorker(ChannelWorker&&) noexcept = default;
  ChannelWorker& operator=(ChannelWorker&&) = delete;
  ~ChannelWorker() { (void)shutdown(std::chrono::seconds(2)); }

  // A sender to the worker; once shut down, one whose sends fail.
  [[nodiscard]] core::Sender<Msg> handle() const {
    if (sender_) return *sender_;
    auto [tx, rx] = core::channel<Msg>();
    return tx;
  }
  // Closes the channel (senders held elsewhere fail from then on) and waits
  // up to `budget` for the thread; false (the thread left running) when its
  // loop did not return in time.
  bool shutdown(std::chrono::milliseconds budget) {
    if (sender_) sender_->close();
    sender_.reset();
    return thread_.join_within(budget);
  }

 private:
  ChannelWorker() = default;
  std::optional<core::Sender<Msg>> sender_;
  WorkerThread thread_;
};

}  // namespace velmora::media
