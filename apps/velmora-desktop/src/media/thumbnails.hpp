#pragma once
// Library thumbnails: the worker "velmora-thumbs" that draws one picture per
// request, in arrival order, while the user is not playing or scrubbing, and
// the cache of finished pictures the media projection reads.

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "media/scratch_clip.hpp"
#include "media/strip_caches.hpp"
#include "media/strip_worker.hpp"
#include "media/worker_thread.hpp"
#include "velmora/core/channel.hpp"
#include "worker/media_messages.hpp"
#include "worker/ui_port.hpp"

namespace velmora::media {

inline constexpr const char* kThumbTarget = "velmora_desktop::thumbnails";
inline constexpr std::uint32_t kThumbBox = 256;
inline constexpr std::uint32_t kAudioThumbSide = 200;
inline constexpr std::size_t kAudioThumbPeaks = 40;

// The UI side of the thumbnail worker; tasks run on the UI thread in call order.
class ThumbPort {
 public:
  virtual ~ThumbPort() = default;
  // Stores the picture and shows it on the media rows of that id.
  virtual worker::PostResult post_thumbnail(std::uint64_t media, core::RgbaImage image) = 0;
  // No picture can be made for the id (now): the old one must not stay.
  virtual worker::PostResult post_forget(std::uint64_t media) = 0;
};

// The 200 x 200 picture of a sound: dark blue with one light bar per peak.
core::RgbaImage audio_thumbnail(const std::vector<float>& peaks);
// The frame a thumbnail shows: three seconds in, a tenth of the way, or the
// last frame, whichever comes first; 0 without a positive rate.
std::int64_t thumbnail_frame(core::Rational rate, std::int64_t length);

// Draws one thumbnail; the renderer slot is filled on first need and kept.
// The decoded media is released afterwards, so nothing grows per picture.
std::expected<core::RgbaImage, std::string> generate_thumbnail(const worker::ThumbRequest& request,
                                                               std::optional<render::Renderer>& renderer,
                                                               const PictureRendererFactory& make_renderer);

struct ThumbnailCacheStats {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
  friend bool operator==(const ThumbnailCacheStats&, const ThumbnailCacheStats&) = default;
};

// The finished thumbnails by media id. Written by UI-thread tasks; read also
// by the projection, which builds the media rows off the UI thread, hence the lock.
class ThumbnailCache {
 public:
  void insert(std::uint64_t media, SharedImage image);
  void remove(std::uint64_t media);
  [[nodiscard]] SharedImage thumbnail_for(std::uint64_t media) const;
  [[nodiscard]] ThumbnailCacheStats stats() const;
  // What was there, then empty.
  ThumbnailCacheStats clear_all();

 private:
  mutable std::mutex mutex_;
  std::map<std::uint64_t, SharedImage> images_;
};

ThumbnailCache& thumbnail_cache();

class ThumbWorkerCore {
 public:
  ThumbWorkerCore(std::shared_ptr<ThumbPort> port, PictureRendererFactory make_renderer);
  void enqueue(worker::ThumbRequest request) { queue_.push_back(std::move(request)); }
  [[nodiscard]] bool has_requests() const { return !queue_.empty(); }
  [[nodiscard]] std::size_t queued() const { return queue_.size(); }
  // Draws the oldest request and posts the picture (or the removal of the old one).
  void run_next();

 private:
  std::shared_ptr<ThumbPort> port_;
  PictureRendererFactory make_renderer_;
  std::optional<render::Renderer> renderer_;
  std::deque<worker::ThumbRequest> queue_;
};

void run_thumb_loop(core::Receiver<worker::ThumbRequest>& receiver, ThumbWorkerCore& thumbs, const HoldBack& hold_back);

class ThumbnailWorker {
 public:
  static std::expected<std::unique_ptr<ThumbnailWorker>, std::string> spawn(std::shared_ptr<ThumbPort> port,
                                                                            HoldBack hold_back,
                                                                            PictureRendererFactory make_renderer = {});

  [[nodiscard]] core::Sender<worker::ThumbRequest> handle() const { return thread_.handle(); }
  bool shutdown(std::chrono::milliseconds budget) { return thread_.shutdown(budget); }

 private:
  explicit ThumbnailWorker(ChannelWorker<worker::ThumbRequest> thread) : thread_(std::move(thread)) {}
  ChannelWorker<worker::ThumbRequest> thread_;
};

}  // namespace velmora::media
