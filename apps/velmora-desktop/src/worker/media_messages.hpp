#pragma once
// What the preview worker sends to the media workers (thumbnails, filmstrips
// and waveforms, proxies, the audio mixer). The preview worker only sends;
// none of them replies on these channels. Each sender is optional: a worker
// that does not run (yet) simply receives nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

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
  using Variant = std::variant<RegisterMedia, UseProxy, ForgetProxies>;
  Variant value;
  friend bool operator==(const StripMsg&, const StripMsg&) = default;
};

// A proxy file to make for a video; the proxy worker answers later with the
// preview worker's BindProxy message.
struct ProxyMsg {
  std::string path;
  models::MediaId media;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const ProxyMsg&, const ProxyMsg&) = default;
};

// Requests to the audio mixer thread.
struct AudioMsg {
  // The project the mixer plays from now on.
  struct Snapshot {
    std::shared_ptr<const models::Project> project;
  };
  using Variant = std::variant<Snapshot>;
  Variant value;
};

// The preview worker's end of the audio mixer.
class AudioHandle {
 public:
  AudioHandle() = default;
  explicit AudioHandle(core::Sender<AudioMsg> sender) : sender_(std::move(sender)) {}

  // Hands the mixer its new snapshot; a mixer that is gone is ignored.
  void publish_snapshot(models::Project project) {
    if (!sender_) return;
    (void)sender_->send(AudioMsg{AudioMsg::Snapshot{std::make_shared<const models::Project>(std::move(project))}});
  }
  [[nodiscard]] bool connected() const { return sender_.has_value(); }

 private:
  std::optional<core::Sender<AudioMsg>> sender_;
};

}  // namespace velmora::worker
