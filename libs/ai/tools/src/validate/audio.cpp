#include <cmath>
#include <numeric>
#include <utility>

#include <fmt/format.h>

#include "validate/lookup.hpp"
#include "validate/time.hpp"
#include "validate/tools.hpp"
#include "velmora/core/format.hpp"
#include "velmora/models/retiming.hpp"

namespace velmora::ai::validation {

namespace {

using commands::EditCommand;

// The clip when it plays media, else the tool's generated-clip text.
Checked<const models::Clip*> footage_clip(const models::Project& p, std::uint64_t sent, std::string_view tool) {
  auto clip = clip_ref(p, sent);
  if (!clip) return clip;
  if (auto ok = require_media_clip(**clip, sent, tool); !ok) return std::unexpected(std::move(ok.error()));
  return clip;
}

// A fade length in ticks: the current one when not sent.
Checked<core::RationalTime> fade_length(const models::Project& p, const models::Clip& clip, std::uint64_t sent,
                                        std::string_view label, const std::optional<double>& seconds,
                                        std::int64_t current) {
  const core::Rational rate = p.timeline.frame_rate;
  if (!seconds) return core::RationalTime{current, rate};
  if (auto ok = require_non_negative(label, *seconds); !ok) return std::unexpected(std::move(ok.error()));
  auto ticks = seconds_to_ticks(rate, label, *seconds);
  if (!ticks) return std::unexpected(std::move(ticks.error()));
  const std::int64_t length = clip.timeline.duration.value;
  if (*ticks > length) {
    return std::unexpected(Rejection(fmt::format("{} of {}s is longer than clip {} ({:.3f}s)", label,
                                                 core::format_f64(*seconds), sent, ticks_to_seconds(length, rate))));
  }
  return core::RationalTime{*ticks, rate};
}

}  // namespace

Lowered check_tool(const wire::params::SetDenoise& r, const models::Project& p) {
  auto clip = footage_clip(p, r.clip, "set_denoise");
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = require_audible(p, **clip, r.clip, "set_denoise", "clean"); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  return EditCommand(EditCommand::SetDenoise{(*clip)->id, r.denoise});
}

Lowered check_tool(const wire::ExtractAudio& r, const models::Project& p) {
  auto found = clip_ref(p, r.clip);
  if (!found) return std::unexpected(std::move(found.error()));
  const models::Clip& clip = **found;
  const std::optional<models::TrackId> home_id = p.timeline.track_of(clip.id);
  if (!home_id) return std::unexpected(Rejection(fmt::format("clip {} is not on the timeline", r.clip)));
  const models::Track* home = p.timeline.track(*home_id);
  if (home == nullptr) {
    return std::unexpected(Rejection(fmt::format("clip {} refers to missing track {}", r.clip, home_id->value())));
  }
  const models::ClipSource::Media* played = clip.content.media();
  if (played == nullptr) {
    return std::unexpected(
        Rejection(fmt::format("clip {} is generated; extract_audio requires a media-backed video clip", r.clip)));
  }
  if (home->kind != models::TrackKind::Video) {
    return std::unexpected(Rejection(fmt::format("clip {} is on a {} track; extract_audio requires a video-track clip",
                                                 r.clip, lane_name(home->kind))));
  }
  if (home->locked) {
    return std::unexpected(Rejection(fmt::format(
        "video track {} is locked; unlock it before extracting clip {}'s audio", home->id.value(), r.clip)));
  }
  auto media = media_ref(p, played->media.value());
  if (!media) return std::unexpected(std::move(media.error()));
  if ((*media)->is_image || ((*media)->width == 0 && (*media)->has_audio)) {
    return std::unexpected(
        Rejection(fmt::format("clip {} does not reference video media; extract_audio requires a video file", r.clip)));
  }
  if (!(*media)->has_audio) {
    return std::unexpected(
        Rejection(fmt::format("clip {} uses media {} with no audio stream to extract", r.clip, played->media.value())));
  }
  if (p.timeline.detached_to_audio_lane(clip.id)) {
    return std::unexpected(
        Rejection(fmt::format("clip {} already has extracted audio; use its linked audio-lane companion", r.clip)));
  }
  if (std::vector<std::uint64_t> others = other_link_members(p, clip); !others.empty()) {
    return std::unexpected(Rejection(
        fmt::format("clip {} is already linked to clips {}; call unlink_clips first, then retry extract_audio", r.clip,
                    list_ids(std::move(others)))));
  }
  auto target = track_ref(p, r.track);
  if (!target) return std::unexpected(std::move(target.error()));
  if ((*target)->kind != models::TrackKind::Audio) {
    return std::unexpected(Rejection(fmt::format("track {} is a {} track; extract_audio needs an audio track", r.track,
                                                 lane_name((*target)->kind))));
  }
  if ((*target)->locked) {
    return std::unexpected(
        Rejection(fmt::format("audio track {} is locked; unlock it or choose another audio track", r.track)));
  }
  auto overlaps = (*target)->has_overlap(clip.timeline);
  if (!overlaps) return std::unexpected(Rejection(overlaps.error().message()));
  if (*overlaps) {
    return std::unexpected(Rejection(fmt::format(
        "audio track {} already has a clip overlapping clip {}'s exact timeline range; choose or add a free audio "
        "track",
        r.track, r.clip)));
  }
  return EditCommand(EditCommand::ExtractAudio{clip.id, (*target)->id});
}

Lowered check_tool(const wire::params::SetClipAudio& r, const models::Project& p) {
  auto clip = footage_clip(p, r.clip, "set_clip_audio");
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = require_audible(p, **clip, r.clip, "set_clip_audio", "adjust"); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  std::optional<float> volume;
  if (r.volume) {
    const double v = *r.volume;
    if (!(std::isfinite(v) && v >= 0.0 && v <= 10.0)) {
      return std::unexpected(
          Rejection(fmt::format("volume must be between 0 (mute) and 10 (got {})", core::format_f64(v))));
    }
    volume = static_cast<float>(v);
  }
  auto fade_in = fade_length(p, **clip, r.clip, "fade_in", r.fade_in, (*clip)->fade_in);
  if (!fade_in) return std::unexpected(std::move(fade_in.error()));
  auto fade_out = fade_length(p, **clip, r.clip, "fade_out", r.fade_out, (*clip)->fade_out);
  if (!fade_out) return std::unexpected(std::move(fade_out.error()));
  return EditCommand(EditCommand::SetClipAudio{(*clip)->id, volume, *fade_in, *fade_out});
}

Lowered check_tool(const wire::params::SetClipPitch& r, const models::Project& p) {
  auto clip = footage_clip(p, r.clip, "set_clip_pitch");
  if (!clip) return std::unexpected(std::move(clip.error()));
  return EditCommand(EditCommand::SetClipPitch{(*clip)->id, r.preserve_pitch});
}

Lowered check_tool(const wire::params::SetClipSpeed& r, const models::Project& p) {
  auto clip = footage_clip(p, r.clip, "set_clip_speed");
  if (!clip) return std::unexpected(std::move(clip.error()));
  core::Rational speed = (*clip)->speed;
  if (r.speed) {
    const double s = *r.speed;
    if (!(std::isfinite(s) && s >= 0.05 && s <= 100.0)) {
      return std::unexpected(
          Rejection(fmt::format("speed must be between 0.05 and 100 (got {})", core::format_f64(s))));
    }
    // Hundredths, reduced: 1.5 is 3/2, 0.125 is 13/100.
    const auto hundredths = static_cast<std::int32_t>(std::round(s * 100.0));
    const std::int32_t g = std::gcd(hundredths, 100);
    speed = core::Rational{hundredths / g, 100 / g};
  }
  return EditCommand(EditCommand::SetClipSpeed{(*clip)->id, speed, r.reversed.value_or((*clip)->reversed)});
}

Lowered check_tool(const wire::params::SetSpeedCurve& r, const models::Project& p) {
  auto clip = footage_clip(p, r.clip, "set_speed_curve");
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (!r.preset) return EditCommand(EditCommand::SetSpeedCurve{(*clip)->id, std::nullopt});
  std::optional<models::Param<float>> curve = models::speed_preset(*r.preset);
  if (!curve) {
    return std::unexpected(Rejection(fmt::format(
        "unknown speed ramp preset '{}'; choose one of: ramp_up, ramp_down, montage, hero, bullet", *r.preset)));
  }
  return EditCommand(EditCommand::SetSpeedCurve{(*clip)->id, std::move(curve)});
}

}  // namespace velmora::ai::validation
