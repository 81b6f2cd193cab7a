#pragma once
// Coordination of cache operations: the one operation gate, requests run on
// the UI thread with a claim cell and a time limit, cancellation checkpoints
// and the bounding of error texts.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

namespace velmora::storage {

using CacheResultText = std::string;
template <class T>
using CacheResult = std::expected<T, std::string>;

// A flag another thread may set; operations read it at fixed checkpoints.
using CancelFlag = std::atomic<bool>;

inline constexpr std::chrono::milliseconds kGateLimit{10'000};
inline constexpr std::chrono::milliseconds kGatePoll{25};
inline constexpr std::chrono::milliseconds kUiLimit{2'000};
inline constexpr std::chrono::milliseconds kUiSlice{25};

// At most 240 characters (code points); longer texts get "…" appended.
[[nodiscard]] std::string bounded_message(std::string_view text);
// "{context}: {bounded_message(text)}".
[[nodiscard]] std::string bounded_error(std::string_view context, std::string_view text);
CacheResult<void> ensure_not_cancelled(const CancelFlag& cancel, std::string_view message);

// One process-wide lock that guards no data: at most one cache operation or
// settings save runs at a time. A holder that ends by an exception marks it
// unavailable for good.
class OperationGate {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)), uncaught_(other.uncaught_) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (gate_ == nullptr) return;
      if (std::uncaught_exceptions() > uncaught_) gate_->abnormal_.store(true);
      gate_->mutex_.unlock();
    }

   private:
    friend class OperationGate;
    explicit Guard(OperationGate* gate) : gate_(gate), uncaught_(std::uncaught_exceptions()) {}
    OperationGate* gate_;
    int uncaught_;
  };

  // Polls every `poll` until `limit` has passed.
  CacheResult<Guard> acquire(const CancelFlag& cancel, std::chrono::milliseconds limit = kGateLimit,
                             std::chrono::milliseconds poll = kGatePoll);

  // One attempt, no waiting: the settings save's use of the gate.
  template <class F>
  auto try_with(F&& operation) -> CacheResult<std::invoke_result_t<F>> {
    if (!mutex_.try_lock())
      return std::unexpected(std::string("a cache operation is in progress; settings were not saved"));
    if (abnormal_.load()) {
      mutex_.unlock();
      return std::unexpected(std::string("cache operation coordination is unavailable; settings were not saved"));
    }
    Guard guard(this);
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      std::forward<F>(operation)();
      return {};
    } else {
      return std::forward<F>(operation)();
    }
  }

  [[nodiscard]] bool abnormal() const { return abnormal_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> abnormal_{false};
};

// What the UI toolkit offers a background thread; the application implements
// it over its event loop and main window.
class UiDispatcher {
 public:
  virtual ~UiDispatcher() = default;
  // Queues `task` to run on the UI event loop; false when there is no loop
  // or posting failed.
  virtual bool post(std::function<void()> task) = 0;
  // Asked on the UI thread: whether the main window still exists.
  [[nodiscard]] virtual bool window_alive() const = 0;
};

enum class Claim : std::uint8_t { Pending = 0, Claimed = 1, Abandoned = 2 };

// The one-slot answer channel of a UI request.
template <class T>
class UiResponse {
 public:
  void send(CacheResult<T> answer) {
    std::lock_guard lock(mutex_);
    if (!value_) value_ = std::move(answer);
    changed_.notify_all();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  // The answer, nothing on timeout; `closed` is set when the sender is gone
  // without answering.
  std::optional<CacheResult<T>> receive_for(std::chrono::milliseconds timeout, bool& closed) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return value_.has_value() || closed_; });
    if (value_) return std::exchange(value_, std::nullopt);
    closed = closed_;
    return std::nullopt;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<CacheResult<T>> value_;
  bool closed_ = false;
};

template <class T>
struct UiRequest {
  std::shared_ptr<UiResponse<T>> response = std::make_shared<UiResponse<T>>();
  std::shared_ptr<std::atomic<Claim>> claim = std::make_shared<std::atomic<Claim>>(Claim::Pending);
};

namespace detail {
// Closes the channel when the task is dropped without having answered.
template <class T>
struct SenderEnd {
  std::shared_ptr<UiResponse<T>> response;
  SenderEnd(const SenderEnd&) = delete;
  SenderEnd& operator=(const SenderEnd&) = delete;
  explicit SenderEnd(std::shared_ptr<UiResponse<T>> r) : response(std::move(r)) {}
  ~SenderEnd() {
    if (response) response->close();
  }
};
}  // namespace detail

// Posts `operation` to the UI thread. It runs only when the UI thread claims
// the request before its waiter gives up, on the recorded UI thread, while
// the window lives.
template <class T>
CacheResult<void> dispatch_ui(const std::shared_ptr<UiDispatcher>& dispatcher, std::thread::id ui_thread,
                              const UiRequest<T>& request, std::function<CacheResult<T>()> operation) {
  auto sender = std::make_shared<detail::SenderEnd<T>>(request.response);
  auto claim = request.claim;
  const bool posted = dispatcher->post([sender, claim, ui_thread, dispatcher, op = std::move(operation)]() mutable {
    Claim expected = Claim::Pending;
    if (!claim->compare_exchange_strong(expected, Claim::Claimed)) return;
    if (std::this_thread::get_id() != ui_thread || !dispatcher->window_alive()) {
      sender->response->send(std::unexpected(std::string("the Velmora window is closed")));
      return;
    }
    sender->response->send(op());
  });
  if (!posted) {
    request.claim->store(Claim::Abandoned);
    return std::unexpected(std::string("the Velmora event loop is unavailable"));
  }
  return {};
}

template <class T>
CacheResult<T> wait_for_ui_response(UiResponse<T>& response, const CancelFlag& cancel, std::atomic<Claim>& claim,
                                    std::chrono::milliseconds limit = kUiLimit,
                                    std::chrono::milliseconds slice = kUiSlice) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (cancel.load()) {
      Claim expected = Claim::Pending;
      if (claim.compare_exchange_strong(expected, Claim::Abandoned)) {
        return std::unexpected(std::string("cancelled while waiting for cache statistics"));
      }
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (elapsed >= limit) break;
    bool closed = false;
    if (auto answer = response.receive_for(std::min(slice, limit - elapsed), closed)) return std::move(*answer);
    if (closed) {
      Claim expected = Claim::Pending;
      claim.compare_exchange_strong(expected, Claim::Abandoned);
      return std::unexpected(std::string("the cache UI response channel closed"));
    }
  }
  Claim expected = Claim::Pending;
  if (claim.compare_exchange_strong(expected, Claim::Abandoned)) {
    return std::unexpected(std::string("the Velmora UI did not respond to the cache operation in time"));
  }
  return std::unexpected(std::string("the cache UI operation started but did not finish in time"));
}

}  // namespace velmora::storage
