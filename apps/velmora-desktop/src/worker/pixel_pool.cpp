#include "worker/pixel_pool.hpp"

#include <algorithm>
#include <utility>

namespace velmora::worker {

PixelPool::PixelPool(std::size_t max_idle) : shelf_(std::make_shared<Shelf>()) { shelf_->max_idle = max_idle; }

std::shared_ptr<PixelBytes> PixelPool::acquire(std::size_t bytes) {
  std::unique_ptr<PixelBytes> taken;
  std::vector<std::unique_ptr<PixelBytes>> stale;  // freed outside the lock
  {
    const std::lock_guard lock(shelf_->mutex);
    auto& shelved = shelf_->buffers;
    // The preview's size changes only with the viewport or the quality
    // tier; buffers of another size would just sit there.
    const auto other = std::stable_partition(shelved.begin(), shelved.end(),
                                             [bytes](const auto& buffer) { return buffer->size() == bytes; });
    std::move(other, shelved.end(), std::back_inserter(stale));
    shelved.erase(other, shelved.end());
    if (!shelved.empty()) {
      taken = std::move(shelved.back());
      shelved.pop_back();
    }
  }
  if (!taken) taken = std::make_unique<PixelBytes>(bytes);
  return {taken.release(), GiveBack{shelf_}};
}

std::size_t PixelPool::idle() const {
  const std::lock_guard lock(shelf_->mutex);
  return shelf_->buffers.size();
}

void PixelPool::GiveBack::operator()(PixelBytes* bytes) const {
  std::unique_ptr<PixelBytes> owned(bytes);
  if (const auto alive = shelf.lock()) {
    const std::lock_guard lock(alive->mutex);
    if (alive->buffers.size() < alive->max_idle) alive->buffers.push_back(std::move(owned));
  }
}

}  // namespace velmora::worker
