#pragma once
// A small project for the clip edit handlers, driven through the worker loop
// with a real engine: 30 fps, a 16:9 canvas, a main video track and the
// other lanes the tests fill as they need.

#include <cstdint>
#include <string>

#include "velmora/core/log.hpp"
#include "velmora/models/project.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_frame.hpp"
#include "worker_fixture.hpp"

namespace velmora::worker::testing {

inline constexpr core::Rational kClipRate{30, 1};

inline core::RationalTime at(std::int64_t tick) { return core::RationalTime{tick, kClipRate}; }

// A field of the first event with `message`; nothing when either is missing.
inline std::optional<std::string> logged_field(const core::log::Capture& capture, std::string_view message,
                                               std::string_view field) {
  const auto event = capture.first(message);
  if (!event) return std::nullopt;
  const auto value = event->field(field);
  if (!value) return std::nullopt;
  return std::string(*value);
}

struct ClipProject {
  models::Project project = *models::Project::create("clips", kClipRate);
  models::TrackId main, overlay, voice, music, text;
  models::MediaId video, portrait, sound;

  ClipProject() {
    auto& t = project.timeline;
    t.canvas.aspect = models::CanvasAspect::Ratio16x9;
    main = t.add_track(*models::Track::create(models::TrackKind::Video, "Main"));
    overlay = t.add_track(*models::Track::create(models::TrackKind::Video, "V2"));
    voice = t.add_track(*models::Track::create(models::TrackKind::Audio, "A1"));
    t.track_mut(voice)->duck_source = true;
    music = t.add_track(*models::Track::create(models::TrackKind::Audio, "A2"));
    text = t.add_track(*models::Track::create(models::TrackKind::Text, "T1"));
    t.designate_main();
    video = project.add_media(
        models::MediaSource{*models::MediaId::next(), "v.mp4", 1920, 1080, kClipRate, at(600), true, false});
    portrait = project.add_media(
        models::MediaSource{*models::MediaId::next(), "p.mp4", 1080, 1920, kClipRate, at(600), true, false});
    sound = project.add_media(
        models::MediaSource{*models::MediaId::next(), "m.wav", 0, 0, kClipRate, at(600), true, false});
  }

  models::ClipId place(models::TrackId track, std::int64_t start, std::int64_t length,
                       std::optional<models::MediaId> media = std::nullopt) {
    const models::MediaId m = media.value_or(track == voice || track == music ? sound : video);
    return *project.add_clip(track, m, core::TimeRange{at(0), at(length)}, at(start));
  }
  models::ClipId place_text(std::int64_t start, std::int64_t length) {
    models::Generator::Text title;
    title.content = "Title";
    auto clip =
        *models::Clip::new_generated(models::Generator(std::move(title)), core::TimeRange{at(start), at(length)});
    return *project.timeline.add_clip(text, std::move(clip));
  }
  void link(std::initializer_list<models::ClipId> clips) {
    const models::LinkId id = *models::LinkId::next();
    for (models::ClipId c : clips) project.timeline.clip_mut(c)->link = id;
  }
};

// The harness with every edit handler over `p`.
class ClipHarness : public Harness {
 public:
  explicit ClipHarness(const ClipProject& p) : Harness(edit_handlers()) { engine().reset_project(p.project); }

  const models::Clip& clip(models::ClipId id) { return *engine().project().clip(id); }
  std::int64_t start_of(models::ClipId id) { return clip(id).timeline.start.value; }
  std::size_t published() { return ui->projections.size(); }
  std::size_t undo_steps() { return engine().history().undo_steps().size(); }
  // Sends and settles.
  void run(WorkerMsg m) {
    send(std::move(m));
    settle();
  }
};

}  // namespace velmora::worker::testing
