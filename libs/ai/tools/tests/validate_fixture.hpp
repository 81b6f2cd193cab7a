#pragma once
// Projects built in code for the edit-tool validation tests, and an engine
// over one of them (its renderer a stand-in: tests cannot reach a GPU).

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "velmora/engine/engine.hpp"
#include "velmora/engine/renderer_iface.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/models/track.hpp"
#include "velmora/models/transition.hpp"

namespace velmora::ai::validation::testing {

using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::ClipId;
using models::MediaId;
using models::TrackId;
using models::TrackKind;

inline constexpr Rational kRate{30, 1};

// Track ids of the main fixture.
// clips 7 [0, 2 s) and 8 [2 s, 3 s), a crossfade on the cut; 8 has a blur and
// a colour overlay and its opacity keyed at its ticks 0 and 20
inline constexpr std::uint64_t kMainVideo = 1;
inline constexpr std::uint64_t kAudio = 2;      // clip 12, linked with clip 9
inline constexpr std::uint64_t kText = 3;       // locked; text clip 20
inline constexpr std::uint64_t kSticker = 4;    // solid clip 21, shape clip 22
inline constexpr std::uint64_t kVideo2 = 5;     // clip 9 linked with 12, image clip 10, freeze clip 11
inline constexpr std::uint64_t kAdjust = 6;     // adjustment clip 23
inline constexpr std::uint64_t kFreeAudio = 13;  // audio-only clip 14 at [10 s, 11 s)
// Media: 1 a 10 s video with sound at 30/1, 2 a still image, 3 an audio file
// without picture, 4..40 silent 5 s videos at 25/1.
inline constexpr std::uint64_t kMediaCount = 40;

inline TimeRange at_rate(std::int64_t start, std::int64_t duration, Rational rate = kRate) {
  return TimeRange{RationalTime{start, rate}, RationalTime{duration, rate}};
}

inline models::MediaSource media_record(std::uint64_t id, std::uint32_t width, Rational rate, std::int64_t frames,
                                        bool audio, bool image) {
  models::MediaSource m;
  m.id = MediaId(id);
  m.path = "/media/" + std::to_string(id) + ".mp4";
  m.width = width;
  m.height = width == 0 ? 0 : 1080;
  m.frame_rate = rate;
  m.duration = RationalTime{frames, rate};
  m.has_audio = audio;
  m.is_image = image;
  return m;
}

inline models::Clip media_clip(std::uint64_t id, std::uint64_t media, std::int64_t start, std::int64_t duration,
                               Rational source_rate = kRate) {
  return models::Clip(ClipId(id), models::ClipSource::Media{MediaId(media), at_rate(0, duration, source_rate)},
                      at_rate(start, duration));
}

inline models::Clip generated_clip(std::uint64_t id, models::Generator generator, std::int64_t start,
                                   std::int64_t duration) {
  return models::Clip(ClipId(id), models::ClipSource::Generated{std::move(generator)}, at_rate(start, duration));
}

inline void must(bool ok) {
  if (!ok) std::abort();
}

// The main fixture: a 30/1 timeline with a 2 s clip 7 at 0 and every kind of
// lane the tools care about.
inline models::Project editing_project() {
  auto created = models::Project::create("fixture", kRate);
  must(created.has_value());
  models::Project p = std::move(*created);
  p.add_media(media_record(1, 1920, kRate, 300, true, false));
  p.add_media(media_record(2, 1920, kRate, 0, false, true));
  p.add_media(media_record(3, 0, kRate, 300, true, false));
  for (std::uint64_t id = 4; id <= kMediaCount; ++id) p.add_media(media_record(id, 1280, {25, 1}, 125, false, false));

  models::Timeline& t = p.timeline;
  t.add_track(models::Track::make(TrackId(kMainVideo), TrackKind::Video, "Main"));
  t.add_track(models::Track::make(TrackId(kAudio), TrackKind::Audio, "Audio"));
  models::Track text = models::Track::make(TrackId(kText), TrackKind::Text, "Titles");
  text.locked = true;
  t.add_track(std::move(text));
  t.add_track(models::Track::make(TrackId(kSticker), TrackKind::Sticker, "Overlays"));
  t.add_track(models::Track::make(TrackId(kVideo2), TrackKind::Video, "B-roll"));
  t.add_track(models::Track::make(TrackId(kAdjust), TrackKind::Adjustment, "Grade"));
  t.add_track(models::Track::make(TrackId(kFreeAudio), TrackKind::Audio, "Spare"));

  must(t.add_clip(TrackId(kMainVideo), media_clip(7, 1, 0, 60)).has_value());
  models::Clip with_effects = media_clip(8, 1, 60, 30);
  with_effects.effects.push_back(models::EffectInstance::make("gaussian_blur"));
  with_effects.effects.push_back(models::EffectInstance::make("color_overlay"));
  with_effects.transform.opacity = models::Param<float>::keyframed({{0, 1.0F, {}, {}}, {20, 0.0F, {}, {}}});
  must(t.add_clip(TrackId(kMainVideo), std::move(with_effects)).has_value());
  t.track_mut(TrackId(kMainVideo))->upsert_transition(models::Transition::make(ClipId(7), ClipId(8), "crossfade", 10));

  models::Clip linked_video = media_clip(9, 1, 0, 90);
  linked_video.link = models::LinkId(1);
  models::Clip linked_audio = media_clip(12, 1, 0, 90);
  linked_audio.link = models::LinkId(1);
  must(t.add_clip(TrackId(kVideo2), std::move(linked_video)).has_value());
  must(t.add_clip(TrackId(kAudio), std::move(linked_audio)).has_value());
  must(t.add_clip(TrackId(kVideo2), media_clip(10, 2, 100, 30)).has_value());
  models::Clip frozen = media_clip(11, 1, 200, 30);
  frozen.freeze_frame = true;
  must(t.add_clip(TrackId(kVideo2), std::move(frozen)).has_value());

  must(t.add_clip(TrackId(kFreeAudio), media_clip(14, 3, 300, 30)).has_value());
  must(t.add_clip(TrackId(kText), generated_clip(20, models::Generator::Text{"Hello", {}}, 0, 60)).has_value());
  must(t.add_clip(TrackId(kSticker), generated_clip(21, models::Generator::SolidColor{{10, 20, 30, 255}}, 0, 30))
           .has_value());
  models::Generator::Shape shape;
  shape.shape = models::Shape::rectangle();
  must(t.add_clip(TrackId(kSticker), generated_clip(22, shape, 30, 30)).has_value());
  must(t.add_clip(TrackId(kAdjust), generated_clip(23, models::Generator::Adjustment{}, 0, 60)).has_value());

  must(t.add_marker(models::Marker{models::MarkerId(1), RationalTime{30, kRate}, "intro", models::MarkerColor::Blue})
           .has_value());

  // Later edits hand out fresh ids above those chosen here.
  ClipId::observe(ClipId(1000));
  TrackId::observe(TrackId(1000));
  MediaId::observe(MediaId(1000));
  models::MarkerId::observe(models::MarkerId(1000));
  models::LinkId::observe(models::LinkId(1000));
  return p;
}

// A 30000/1001 timeline with one media clip 5 of 3 s at 0 on track 1.
inline models::Project ntsc_project() {
  constexpr Rational ntsc{30000, 1001};
  auto created = models::Project::create("ntsc", ntsc);
  must(created.has_value());
  models::Project p = std::move(*created);
  p.add_media(media_record(1, 1920, ntsc, 900, true, false));
  p.timeline.add_track(models::Track::make(TrackId(1), TrackKind::Video, "Main"));
  must(p.timeline
           .add_clip(TrackId(1), models::Clip(ClipId(5), models::ClipSource::Media{MediaId(1), at_rate(0, 90, ntsc)},
                                              at_rate(0, 90, ntsc)))
           .has_value());
  ClipId::observe(ClipId(1000));
  TrackId::observe(TrackId(1000));
  return p;
}

inline std::string project_bytes(const models::Project& project) {
  auto text = models::project_file::to_text(project);
  must(text.has_value());
  return *text;
}

// Draws nothing: validation and editing never need pixels.
class BlankRenderer final : public engine::Renderer {
 public:
  std::expected<core::RgbaImage, models::RenderError> render_frame_fit_with(const models::Project&, RationalTime,
                                                                            std::uint32_t w, std::uint32_t h,
                                                                            const engine::RenderOverrides&) override {
    return core::RgbaImage::transparent(w, h);
  }
  std::expected<void, models::RenderError> render_frame_into_with(const models::Project&, RationalTime,
                                                                  const engine::RenderOverrides&, std::uint32_t,
                                                                  core::FrameSink&) override {
    return {};
  }
  std::expected<void, models::RenderError> render_frame_fit_into_with(const models::Project&, RationalTime,
                                                                      std::uint32_t, std::uint32_t,
                                                                      const engine::RenderOverrides&, std::uint32_t,
                                                                      core::FrameSink&) override {
    return {};
  }
  std::expected<std::optional<engine::GestureFrames>, models::RenderError> render_gesture_frames(
      const models::Project&, RationalTime, ClipId, std::uint32_t, std::uint32_t) override {
    return std::nullopt;
  }
  [[nodiscard]] engine::FrameCost last_frame_cost() const override { return {}; }
  engine::PixelSize canvas_size(const models::Project&) override { return {1920, 1080}; }
  std::optional<engine::PixelSize> generator_content_size(const models::Generator&, std::uint32_t w, std::uint32_t h,
                                                          std::int64_t) override {
    return engine::PixelSize{w / 2, h / 2};
  }
  void set_proxy(MediaId, const std::filesystem::path&) override {}
  void clear_proxy(MediaId) override {}
  void set_use_proxies(bool on) override { proxies_ = on; }
  [[nodiscard]] bool use_proxies() const override { return proxies_; }
  void invalidate_media_source(MediaId) override {}
  void reset_media_sources() override {}
  std::expected<core::ExportSummary, models::RenderError> export_to_file(const models::Project&,
                                                                         const std::filesystem::path&) override {
    return core::ExportSummary{};
  }
  std::expected<engine::MediaProbe, core::DecodeError> probe(const std::filesystem::path&) override {
    return std::unexpected(core::DecodeError::unsupported("no decoder in tests"));
  }

 private:
  bool proxies_ = true;
};

inline engine::Engine engine_over(models::Project project) {
  auto engine = engine::Engine::with_project(100, std::move(project), std::make_unique<BlankRenderer>());
  must(engine.has_value());
  return std::move(*engine);
}

}  // namespace velmora::ai::validation::testing
