#pragma once
// Recently shown preview frames, so that returning to a frame costs no
// render. Keyed by (tick, engine revision, size): an edit makes older entries
// unreachable and they age out. Bounded by bytes with least-recently-used
// eviction; worker thread only.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "worker/messages.hpp"
#include "worker/ui_port.hpp"

namespace velmora::worker {

struct FrameKey {
  std::int64_t tick = 0;
  std::uint64_t revision = 0;
  // Absent: the native canvas size.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> fit;
  friend bool operator==(const FrameKey&, const FrameKey&) = default;
};

struct FrameKeyHash {
  std::size_t operator()(const FrameKey& key) const noexcept;
};

class FrameCache {
 public:
  static constexpr std::uint64_t kBudgetBytes = 256ULL * 1024 * 1024;

  void insert(const FrameKey& key, PreviewFrame frame);
  // A hit marks the entry used and shares its pixels.
  std::optional<PreviewFrame> lookup(const FrameKey& key);
  [[nodiscard]] PreviewCacheStats stats() const { return {entries_.size(), bytes_}; }
  // What was held before emptying.
  PreviewCacheStats clear();

 private:
  struct Entry {
    std::uint64_t stamp = 0;
    std::uint64_t bytes = 0;
    PreviewFrame frame;
  };
  std::unordered_map<FrameKey, Entry, FrameKeyHash> entries_;
  std::uint64_t clock_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace velmora::worker
