#include "wiring/audio_speed_handlers.hpp"

#include "ui_globals/backend_globals.hpp"
#include "ui_globals/holder.hpp"

namespace velmora::ui {
namespace {

// The two kinds of the audio request: fades alone, or the whole mix.
constexpr std::uint32_t kAudioFades = 0;
constexpr std::uint32_t kAudioMix = 1;

}  // namespace

void install_audio_speed_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker) {
  namespace msg = worker::msg;
  auto& inspector = globals.get<InspectorBackend>();
  inspector.on_set_clip_speed([w = worker](const QString& clip, int num, int den, bool reversed) mutable {
    w.send(msg::SetClipSpeed{clip.toStdString(), num, den, reversed});
  });
  inspector.on_set_clip_pitch([w = worker](const QString& clip, bool preserve) mutable {
    w.send(msg::SetClipPitch{clip.toStdString(), preserve});
  });
  inspector.on_set_denoise([w = worker](const QString& clip, bool denoise) mutable {
    w.send(msg::SetDenoise{clip.toStdString(), denoise});
  });
  inspector.on_set_speed_curve([w = worker](const QString& clip, const QString& preset) mutable {
    w.set_speed_curve(clip.toStdString(), preset.toStdString());
  });
  inspector.on_set_speed_curve_point([w = worker](const QString& clip, int index, float value) mutable {
    w.set_speed_curve_point(clip.toStdString(), index, value);
  });
  inspector.on_set_clip_audio([w = worker](const QString& clip, float volume, float fade_in, float fade_out) mutable {
    w.send(msg::SetClipAudio{clip.toStdString(), kAudioMix, volume, fade_in, fade_out});
  });
  inspector.on_set_clip_fades([w = worker](const QString& clip, float fade_in, float fade_out) mutable {
    w.send(msg::SetClipAudio{clip.toStdString(), kAudioFades, fade_in, fade_out, 0.0F});
  });
  inspector.on_duck_under_voice(
      [w = worker](const QString& clip) mutable { w.send(msg::DuckUnderVoice{clip.toStdString()}); });
  inspector.on_detect_beats(
      [w = worker](const QString& clip) mutable { w.send(msg::DetectBeats{clip.toStdString()}); });
  inspector.on_clear_beats([w = worker](const QString& clip) mutable { w.send(msg::ClearBeats{clip.toStdString()}); });
}

}  // namespace velmora::ui
