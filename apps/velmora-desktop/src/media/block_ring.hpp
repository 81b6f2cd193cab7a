#pragma once
// The bounded queue of mixed blocks between the mixer (the only producer) and
// the output thread (the only consumer). Six blocks are allocated once; after
// that neither side takes a lock or touches the heap, so the output thread
// never waits on the mixer.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace velmora::media {

inline constexpr std::size_t kBlockFrames = 1024;
inline constexpr std::size_t kBlockSamples = kBlockFrames * 2;  // interleaved stereo
inline constexpr std::size_t kRingBlocks = 6;

struct MixedBlock {
  std::array<float, kBlockSamples> samples{};
  std::uint64_t generation = 0;
};

class BlockRing {
 public:
  BlockRing() = default;
  BlockRing(const BlockRing&) = delete;
  BlockRing& operator=(const BlockRing&) = delete;

  // Producer: the free block to fill, or null while the ring is full.
  MixedBlock* writable() {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= kRingBlocks) return nullptr;
    return &blocks_[head % kRingBlocks];
  }
  // Producer: publishes the block writable() returned.
  void commit() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

  // Consumer: the oldest queued block, or null when none is queued.
  const MixedBlock* front() const {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return nullptr;
    return &blocks_[tail % kRingBlocks];
  }
  // Consumer: gives the front block back to the producer.
  void pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

  [[nodiscard]] std::size_t size() const {
    return static_cast<std::size_t>(head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire));
  }
  [[nodiscard]] bool full() const { return size() >= kRingBlocks; }

  // The consumer is gone (the output stream was dropped): the mixer ends.
  void close_consumer() { consumer_gone_.store(true, std::memory_order_release); }
  [[nodiscard]] bool consumer_gone() const { return consumer_gone_.load(std::memory_order_acquire); }

 private:
  std::array<MixedBlock, kRingBlocks> blocks_{};
  alignas(64) std::atomic<std::uint64_t> head_{0};
  alignas(64) std::atomic<std::uint64_t> tail_{0};
  std::atomic<bool> consumer_gone_{false};
};

}  // namespace velmora::media
