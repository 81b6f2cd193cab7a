#pragma once
// What the preview worker sends to the media workers (thumbnails, filmstrips
// and waveforms, proxies, the audio mixer). The preview worker only sends;
// none of them replies on these channels. Each sender is optional: a worker
// that does not run (yet) simply receives nothing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "velmora/core/channel.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/project.hpp"

namespace velmora::worker {

// A library thumbnail to produce.
struct ThumbRequest {
  enum class Kind : std::uint8_t { Visual = 0, AudioOnly = 1, StillImage = 2 };
  std::string path;
  models::MediaId media;
  Kind kind = Kind::Visual;
  friend bool operator==(const ThumbRequest&, const ThumbRequest&) = default;
};

// Requests to the filmstrip and waveform worker.
struct StripMsg {
  struct RegisterMedia {
    std::string path;
    models::MediaId media;
    friend bool operator==(const RegisterMedia&, const RegisterMedia&) = default;
  };
  struct UseProxy {
    std::string proxy_path;
    models::MediaId media;
    friend bool operator==(const UseProxy&, const UseProxy&) = default;
  };
  struct ForgetProxies {
    friend bool operator==(const ForgetProxies&, const ForgetProxies&) = default;
  };
  // Filmstrip frames at these source times (microseconds, distinct, at most 256).
  struct Frames {
    models::MediaId media;
    std::vector<std::int64_t> times;
    friend bool operator==(const Frames&, const Frames&) = default;
  };
  // Waveform tiles starting at these times (microseconds), each 2^level seconds long.
  struct Waves {
    models::MediaId media;
    std::vector<std::int64_t> starts;
    std::int32_t level = 0;
    friend bool operator==(const Waves&, const Waves&) = default;
  };
  using Variant = std::variant<RegisterMedia, UseProxy, ForgetProxies, Frames, Waves>;
  Variant value;
  friend bool operator==(const StripMsg&, const StripMsg&) = default;
};

// A proxy file to make for a video; the proxy worker answers later with the
// preview worker's BindProxy message.
struct ProxyMsg {
  std::string src;             // the media file
  std::uint64_t media_id = 0;  // the media's id in the open project
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const ProxyMsg&, const ProxyMsg&) = default;
};

// The playback clock shared by the UI thread (transport), and the audio
// output (which counts what it played). Every field is its own atomic; the UI
// stores the fields before it sends the message that carries the generation.
struct AudioShared {
  std::atomic<std::uint64_t> generation{0};  // current play or seek; other blocks are stale
  std::atomic<std::int64_t> start_frame{0};  // project frame where the current play started
  std::atomic<std::uint64_t> played{0};      // device frames played since that start
  std::atomic<bool> playing{false};          // playing at 1/1 with sound
  std::atomic<bool> scrubbing{false};        // paused; a seek preview may be heard
  std::atomic<bool> lost{false};             // the output stream failed: the clock runs on wall time
  std::atomic<std::uint64_t> underruns{0};   // device buffers that ran out of blocks while playing
};

// Requests to the audio mixer thread.
struct AudioMsg {
  // The project the mixer plays from now on.
  struct Snapshot {
    std::shared_ptr<const models::Project> project;
  };
  struct Play {
    std::int64_t frame = 0;
    std::uint64_t generation = 0;
  };
  struct Stop {};
  struct Seek {
    std::int64_t frame = 0;
    std::uint64_t generation = 0;
  };
  using Variant = std::variant<Snapshot, Play, Stop, Seek>;
  Variant value;
};

// What the preview worker and the transport hold of the audio mixer: the
// mixer's sender (absent without an audio output), the shared clock and the
// output's sample rate (0 without an output). Cheap to copy.
class AudioHandle {
 public:
  AudioHandle() = default;
  explicit AudioHandle(core::Sender<AudioMsg> sender) : sender_(std::move(sender)) {}
  AudioHandle(std::optional<core::Sender<AudioMsg>> sender, std::shared_ptr<AudioShared> shared,
              std::uint32_t sample_rate)
      : sender_(std::move(sender)), shared_(std::move(shared)), sample_rate_(sample_rate) {}

  // Hands the mixer its new snapshot; a mixer that is gone is ignored.
  void publish_snapshot(models::Project project) {
    if (!sender_) return;
    (void)sender_->send(AudioMsg{AudioMsg::Snapshot{std::make_shared<const models::Project>(std::move(project))}});
  }
  // Sends a transport message; false without a sender. A mixer that is gone is ignored.
  bool send(AudioMsg msg) {
    if (!sender_) return false;
    (void)sender_->send(std::move(msg));
    return true;
  }
  [[nodiscard]] bool connected() const { return sender_.has_value(); }
  [[nodiscard]] AudioShared& shared() const { return *shared_; }
  [[nodiscard]] const std::shared_ptr<AudioShared>& shared_ptr() const { return shared_; }
  [[nodiscard]] std::uint32_t sample_rate() const { return sample_rate_; }

 private:
  std::optional<core::Sender<AudioMsg>> sender_;
  std::shared_ptr<AudioShared> shared_ = std::make_shared<AudioShared>();
  std::uint32_t sample_rate_ = 0;
};

}  // namespace velmora::worker
