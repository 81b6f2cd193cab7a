#pragma once
// The strip worker "velmora-strips": filmstrip frames and waveform tiles for
// the clips on the timeline. It keeps per-media decode state (a scratch
// project, the audio peaks, what failed), runs the newest request first,
// holds its work back while the user plays or has just moved the playhead,
// and posts each job's results to the UI thread.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "media/scratch_clip.hpp"
#include "media/strip_caches.hpp"
#include "media/worker_thread.hpp"
#include "velmora/core/channel.hpp"
#include "velmora/decoder/codec.hpp"
#include "worker/media_messages.hpp"
#include "worker/ui_port.hpp"

namespace velmora::media {

inline constexpr const char* kStripTarget = "velmora_desktop::strips";
inline constexpr std::uint32_t kFilmstripWidth = 256;
inline constexpr std::uint32_t kFilmstripHeight = 128;
inline constexpr double kPeaksPerSecond = 100.0;
inline constexpr std::size_t kPeakLimit = 2'000'000;

// The UI side of the strip worker; each call queues a task on the UI thread,
// in call order.
class StripPort {
 public:
  virtual ~StripPort() = default;
  virtual worker::PostResult post_frames(std::uint64_t media, StripResults results) = 0;
  virtual worker::PostResult post_waves(std::uint64_t media, std::int32_t level, StripResults results) = 0;
  // The media id names another file now: drop what the UI holds for it.
  virtual worker::PostResult post_forget(std::uint64_t media) = 0;
};

// Whether background picture work must wait (playing, or a recent scrub).
using HoldBack = std::function<bool()>;

// The worker thread's state and job list; driven by run_strip_loop.
class StripWorkerCore {
 public:
  StripWorkerCore(std::shared_ptr<StripPort> port, PictureRendererFactory make_renderer);

  void triage(worker::StripMsg message);
  [[nodiscard]] bool has_jobs() const { return !jobs_.empty(); }
  // Runs the newest job.
  void run_next_job();

  [[nodiscard]] bool has_renderer() const { return renderer_.has_value(); }
  [[nodiscard]] bool has_scratch(models::MediaId media) const { return scratch_.contains(media); }
  [[nodiscard]] bool frames_failed(models::MediaId media) const { return failed_frames_.contains(media); }
  [[nodiscard]] bool peaks_failed(models::MediaId media) const { return failed_peaks_.contains(media); }
  [[nodiscard]] bool has_peaks(models::MediaId media) const { return peaks_.contains(media); }
  [[nodiscard]] std::size_t job_count() const { return jobs_.size(); }

 private:
  using Job = std::variant<worker::StripMsg::Frames, worker::StripMsg::Waves>;

  void register_media(worker::StripMsg::RegisterMedia message);
  void use_proxy(worker::StripMsg::UseProxy message);
  void clear_proxies();
  void forget_state(models::MediaId media);
  void run_frames(const worker::StripMsg::Frames& job);
  void run_waves(const worker::StripMsg::Waves& job);
  std::optional<core::RgbaImage> render_strip_frame(models::MediaId media, std::int64_t time);
  const decoder::AudioPeaks* ensure_peaks(models::MediaId media);

  std::shared_ptr<StripPort> port_;
  PictureRendererFactory make_renderer_;
  std::optional<render::Renderer> renderer_;
  std::map<models::MediaId, std::string> media_paths_;
  std::map<models::MediaId, std::string> proxy_paths_;
  std::map<models::MediaId, ScratchClip> scratch_;
  std::set<models::MediaId> failed_frames_;
  std::map<models::MediaId, decoder::AudioPeaks> peaks_;
  std::set<models::MediaId> failed_peaks_;
  std::vector<Job> jobs_;
};

// The worker loop until every sender is gone: triage what arrived, then run
// the newest job unless held back (then wait at most 100 ms for a message).
void run_strip_loop(core::Receiver<worker::StripMsg>& receiver, StripWorkerCore& strips, const HoldBack& hold_back);

// The frame index a source time shows in the scratch clip.
std::int64_t strip_frame_index(const ScratchClip& scratch, std::int64_t time_us);

class StripWorker {
 public:
  // Starts "velmora-strips"; the thread's error text when it cannot start.
  static std::expected<std::unique_ptr<StripWorker>, std::string> spawn(std::shared_ptr<StripPort> port,
                                                                        HoldBack hold_back,
                                                                        PictureRendererFactory make_renderer = {});

  [[nodiscard]] core::Sender<worker::StripMsg> handle() const { return thread_.handle(); }
  // Drops this sender and waits up to `budget` for the thread; false (the
  // thread left running) when some other sender kept it alive.
  bool shutdown(std::chrono::milliseconds budget) { return thread_.shutdown(budget); }

 private:
  explicit StripWorker(ChannelWorker<worker::StripMsg> thread) : thread_(std::move(thread)) {}
  ChannelWorker<worker::StripMsg> thread_;
};

}  // namespace velmora::media
