#pragma once
// Multi-producer, single-consumer channels between threads.
//
//   auto [tx, rx] = channel<Msg>();      // unbounded
//   auto [tx, rx] = bounded<Msg>(1);     // send blocks while one message waits
//
// Senders are copied freely; the channel disconnects for the receiver once
// every sender is gone and the queue is drained, and for the senders as soon
// as the receiver is gone. Dropping the receiver destroys the messages still
// queued, so anything they own (reply senders, for example) is released.
// A sender may also close the channel for everyone, however many senders are
// still around: sends fail from then on.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

namespace velmora::core {

// The receiver is gone; the value that could not be delivered comes back.
template <class T>
struct SendError {
  T value;
};

template <class T>
struct TrySendError {
  enum class Kind { Full, Disconnected };
  Kind kind;
  T value;
};

enum class RecvError { Disconnected };
enum class TryRecvError { Empty, Disconnected };
enum class RecvTimeoutError { Timeout, Disconnected };

template <class T>
class Sender;
template <class T>
class Receiver;

namespace detail {

template <class T>
struct ChannelState {
  explicit ChannelState(std::size_t cap) : capacity(cap) {}

  std::mutex mutex;
  std::condition_variable not_empty;
  std::condition_variable not_full;
  std::deque<T> queue;
  const std::size_t capacity;  // 0: unbounded
  std::size_t senders = 1;
  bool receiver_alive = true;
  bool closed = false;

  // Nothing more will arrive.
  [[nodiscard]] bool ended() const { return senders == 0 || closed; }

  [[nodiscard]] bool full() const { return capacity != 0 && queue.size() >= capacity; }
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity);

}  // namespace detail

template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { release(); }

  // Queues `value`; on a bounded channel waits while it is full. Fails, giving
  // the value back, once the receiver is gone (also while waiting).
  std::expected<void, SendError<T>> send(T value) {
    if (!state_) return std::unexpected(SendError<T>{std::move(value)});
    {
      std::unique_lock lock(state_->mutex);
      state_->not_full.wait(lock, [&] { return !state_->receiver_alive || state_->closed || !state_->full(); });
      if (!state_->receiver_alive || state_->closed) return std::unexpected(SendError<T>{std::move(value)});
      state_->queue.push_back(std::move(value));
    }
    state_->not_empty.notify_one();
    return {};
  }

  // Queues `value` only if that needs no waiting.
  std::expected<void, TrySendError<T>> try_send(T value) {
    using Kind = typename TrySendError<T>::Kind;
    if (!state_) return std::unexpected(TrySendError<T>{Kind::Disconnected, std::move(value)});
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive || state_->closed) {
        return std::unexpected(TrySendError<T>{Kind::Disconnected, std::move(value)});
      }
      if (state_->full()) return std::unexpected(TrySendError<T>{Kind::Full, std::move(value)});
      state_->queue.push_back(std::move(value));
    }
    state_->not_empty.notify_one();
    return {};
  }

  // Closes the channel for every sender, as if all of them were gone: later
  // sends fail, and the receiver sees it disconnected once it has taken what
  // was queued.
  void close() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->closed = true;
    }
    state_->not_empty.notify_all();
    state_->not_full.notify_all();
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> detail::make_channel(std::size_t capacity);

  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  void release() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->not_empty.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&& other) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { release(); }

  // Waits for a message. Disconnected once every sender is gone and nothing
  // is left in the queue, or once the channel was closed.
  std::expected<T, RecvError> recv() {
    if (!state_) return std::unexpected(RecvError::Disconnected);
    std::unique_lock lock(state_->mutex);
    state_->not_empty.wait(lock, [&] { return !state_->queue.empty() || state_->ended(); });
    if (state_->queue.empty()) return std::unexpected(RecvError::Disconnected);
    return pop(lock);
  }

  std::expected<T, TryRecvError> try_recv() {
    if (!state_) return std::unexpected(TryRecvError::Disconnected);
    std::unique_lock lock(state_->mutex);
    if (state_->queue.empty()) {
      return std::unexpected(state_->ended() ? TryRecvError::Disconnected : TryRecvError::Empty);
    }
    return pop(lock);
  }

  // Waits until `deadline` at the latest; a deadline already past still takes
  // a message that is waiting.
  template <class Clock, class Duration>
  std::expected<T, RecvTimeoutError> recv_deadline(const std::chrono::time_point<Clock, Duration>& deadline) {
    if (!state_) return std::unexpected(RecvTimeoutError::Disconnected);
    std::unique_lock lock(state_->mutex);
    const bool ready =
        state_->not_empty.wait_until(lock, deadline, [&] { return !state_->queue.empty() || state_->ended(); });
    if (!ready) return std::unexpected(RecvTimeoutError::Timeout);
    if (state_->queue.empty()) return std::unexpected(RecvTimeoutError::Disconnected);
    return pop(lock);
  }

  // Waits for at most `timeout`. A timeout too long to express as a deadline
  // waits without one.
  template <class Rep, class Period>
  std::expected<T, RecvTimeoutError> recv_timeout(const std::chrono::duration<Rep, Period>& timeout) {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    const std::chrono::duration<double> room = Clock::time_point::max() - now;
    if (std::chrono::duration<double>(timeout) >= room) {
      auto value = recv();
      if (!value) return std::unexpected(RecvTimeoutError::Disconnected);
      return std::move(*value);
    }
    return recv_deadline(now + std::chrono::ceil<Clock::duration>(timeout));
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> detail::make_channel(std::size_t capacity);

  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  T pop(std::unique_lock<std::mutex>& lock) {
    T value = std::move(state_->queue.front());
    state_->queue.pop_front();
    const bool bounded = state_->capacity != 0;
    lock.unlock();
    if (bounded) state_->not_full.notify_one();
    return value;
  }

  void release() {
    if (!state_) return;
    std::deque<T> orphaned;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      orphaned.swap(state_->queue);
    }
    state_->not_full.notify_all();
    state_.reset();
    // `orphaned` is destroyed here, outside the lock: a message may own a
    // sender of this very channel.
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

namespace detail {
// capacity 0: unbounded.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
  auto state = std::make_shared<ChannelState<T>>(capacity);
  return {Sender<T>(state), Receiver<T>(state)};
}
}  // namespace detail

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  return detail::make_channel<T>(0);
}

// A channel holding at most `capacity` messages; a capacity of 0 is taken as 1.
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded(std::size_t capacity) {
  return detail::make_channel<T>(capacity == 0 ? 1 : capacity);
}

}  // namespace velmora::core
