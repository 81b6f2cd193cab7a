#include "worker/frame_cache.hpp"

#include <functional>
#include <iterator>

namespace velmora::worker {

std::size_t FrameKeyHash::operator()(const FrameKey& key) const noexcept {
  std::size_t h = std::hash<std::int64_t>{}(key.tick);
  auto mix = [&h](std::uint64_t v) {
    h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  };
  mix(key.revision);
  if (key.fit) mix((std::uint64_t{key.fit->first} << 32) | key.fit->second);
  return h;
}

void FrameCache::insert(const FrameKey& key, PreviewFrame frame) {
  ++clock_;
  const std::uint64_t size = frame.byte_size();
  auto [it, added] = entries_.try_emplace(key);
  if (!added) bytes_ -= it->second.bytes;
  it->second = Entry{clock_, size, std::move(frame)};
  bytes_ += size;
  while (bytes_ > kBudgetBytes && entries_.size() >= 2) {
    // Stamps are unique, so the least recently used entry is one key.
    auto oldest = entries_.begin();
    for (auto it2 = std::next(oldest); it2 != entries_.end(); ++it2) {
      if (it2->second.stamp < oldest->second.stamp) oldest = it2;
    }
    bytes_ -= oldest->second.bytes;
    entries_.erase(oldest);
  }
}

std::optional<PreviewFrame> FrameCache::lookup(const FrameKey& key) {
  if (entries_.empty()) return std::nullopt;
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  it->second.stamp = ++clock_;
  return it->second.frame;
}

PreviewCacheStats FrameCache::clear() {
  const PreviewCacheStats before = stats();
  entries_.clear();
  bytes_ = 0;
  clock_ = 0;
  return before;
}

}  // namespace velmora::worker
