// Clip volume and fades, ducking music under voice, beats.

#include <cmath>
#include <limits>

#include "velmora/core/log.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {
constexpr std::array<float, 4> kDuckParams{0.025F, 0.66F, 0.08F, 0.32F};

// Publishes only for Edited(Updated); every other result is logged.
void apply_audio_judged(engine::Engine& engine, UiSink& ui, commands::EditCommand command, std::string_view field,
                        models::ClipId clip, std::string_view failure, std::string_view unexpected,
                        std::string_view done) {
  auto result = engine.apply(std::move(command));
  if (!result) {
    core::log::error(kClipAudioTarget, fmt::format(fmt::runtime(failure), result.error().message()), {{field, clip}});
    return;
  }
  if (edit_outcome<commands::EditOutcome::Updated>(*result) == nullptr) {
    core::log::error(kClipAudioTarget, fmt::format(fmt::runtime(unexpected), outcome_debug(*result)), {{field, clip}});
    return;
  }
  core::log::info(kClipAudioTarget, done, {{field, clip}});
  publish_projection(engine, ui);
}
}  // namespace

std::int64_t seconds_to_ticks(float seconds, core::Rational rate) {
  const double ticks = std::round(static_cast<double>(seconds) * rate.num / rate.den);
  if (std::isnan(ticks) || ticks < 0.0) return 0;
  // 2^63 as a double; anything at or above it is out of range.
  if (ticks >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(ticks);
}

void set_clip_audio_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip,
                                std::optional<float> volume, float fade_in_s, float fade_out_s) {
  auto id = read_id<models::ClipId>(clip, "set-clip-audio", kClipAudioTarget);
  if (!id) return;
  const auto& timeline = engine.project().timeline;
  std::vector<models::ClipId> targets;
  if (timeline.carries_own_audio(*id)) {
    targets.push_back(*id);
  } else {
    for (models::ClipId member : link_group_ids(engine, *id)) {
      if (timeline.carries_own_audio(member)) targets.push_back(member);
    }
  }
  if (targets.empty()) {
    core::log::warn(kClipAudioTarget, "set-clip-audio ignored: no audible clip to adjust", {{"clip_id", *id}});
    return;
  }
  const core::Rational rate = timeline.frame_rate;
  const core::RationalTime fade_in{seconds_to_ticks(fade_in_s, rate), rate};
  const core::RationalTime fade_out{seconds_to_ticks(fade_out_s, rate), rate};
  UndoGroup group(engine);
  for (models::ClipId target : targets) {
    if (auto done = engine.apply(commands::EditCommand::SetClipAudio{target, volume, fade_in, fade_out}); !done) {
      core::log::error(kClipAudioTarget, fmt::format("set clip audio failed: {}", done.error().message()),
                       {{"clip_id", target}});
      group.rollback();
      publish_projection(engine, ui);
      return;
    }
  }
  group.commit();
  const std::string shown = volume ? fmt::format("Some({})", core::log::detail::field_value(*volume)) : "None";
  core::log::info(kClipAudioTarget, "set clip audio",
                  {{"clip_id", *id},
                   {"volume", shown},
                   {"fade_in_s", fade_in_s},
                   {"fade_out_s", fade_out_s},
                   {"clips", targets.size()}});
  publish_projection(engine, ui);
}

void duck_under_voice_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip) {
  auto id = read_id<models::ClipId>(clip, "duck-under-voice", kClipAudioTarget);
  if (!id) return;
  const auto& timeline = engine.project().timeline;
  const models::Clip* music = engine.project().clip(*id);
  if (music == nullptr) {
    core::log::warn(kClipAudioTarget, "duck-under-voice ignored: unknown clip", {{"music_id", *id}});
    return;
  }
  const core::RationalTime music_start = music->timeline.start;
  const std::int64_t music_len = music->timeline.duration.value;
  const auto music_track = timeline.track_of(*id);
  std::vector<models::ClipId> voice;
  for (const models::Track& track : timeline.tracks_ordered()) {
    if (track.kind != models::TrackKind::Audio || !track.duck_source || track.id == music_track) continue;
    for (const models::Clip* c : track.clips_ordered()) {
      const core::RationalTime start = c->timeline.start;
      const std::int64_t len = c->timeline.duration.value;
      if (start.rate != music_start.rate || len <= 0 || music_len <= 0) continue;
      if (start.value < music_start.value + music_len && music_start.value < start.value + len) voice.push_back(c->id);
    }
  }
  if (voice.empty()) {
    core::log::warn(kClipAudioTarget, "duck-under-voice: no voice-lane clips overlap the selected music",
                    {{"music_id", *id}});
    return;
  }
  apply_audio_judged(engine, ui, commands::EditCommand::DuckAudio{std::move(voice), {*id}, kDuckParams}, "music_id",
                     *id, "duck under voice failed: {}", "unexpected duck-under-voice outcome: {}",
                     "ducked music under voice");
}

void detect_beats_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip) {
  auto id = read_id<models::ClipId>(clip, "detect-beats", kClipAudioTarget);
  if (!id) return;
  apply_audio_judged(engine, ui, commands::EditCommand::DetectBeats{*id}, "clip_id", *id, "detect beats failed: {}",
                     "unexpected detect-beats outcome: {}", "detected beats");
}

void clear_beats_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip) {
  auto id = read_id<models::ClipId>(clip, "clear-beats", kClipAudioTarget);
  if (!id) return;
  apply_audio_judged(engine, ui, commands::EditCommand::ClearBeats{*id}, "clip_id", *id, "clear beats failed: {}",
                     "unexpected clear-beats outcome: {}", "cleared beats");
}

}  // namespace velmora::worker
