#pragma once
// Recycles the preview's pixel buffers. A buffer handed out comes back only
// when its last holder (the frame cache, the UI's image, a queued post, the
// sink) lets go, so nothing anyone still reads is ever written again; the
// next frame of the same size then reuses it instead of faulting in fresh
// zeroed pages. Handed out by the worker thread, given back from any thread.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "worker/ui_port.hpp"

namespace velmora::worker {

class PixelPool {
 public:
  // Two frames on screen or queued, one being rendered, one spare.
  static constexpr std::size_t kDefaultIdle = 4;

  explicit PixelPool(std::size_t max_idle = kDefaultIdle);
  PixelPool(const PixelPool&) = delete;
  PixelPool& operator=(const PixelPool&) = delete;
  PixelPool(PixelPool&&) = default;
  PixelPool& operator=(PixelPool&&) = default;
  ~PixelPool() = default;

  // A buffer of exactly `bytes` bytes that no one else holds. A recycled
  // one keeps its old contents: the caller overwrites every byte.
  std::shared_ptr<PixelBytes> acquire(std::size_t bytes);
  // Buffers waiting for reuse; never more than the bound.
  [[nodiscard]] std::size_t idle() const;

 private:
  struct Shelf {
    std::mutex mutex;
    std::size_t max_idle = 0;
    std::vector<std::unique_ptr<PixelBytes>> buffers;
  };
  // Returns the storage to the shelf, or frees it when the shelf is full
  // or the pool is gone (a UI image may outlive the worker).
  struct GiveBack {
    std::weak_ptr<Shelf> shelf;
    void operator()(PixelBytes* bytes) const;
  };
  std::shared_ptr<Shelf> shelf_;
};

}  // namespace velmora::worker
