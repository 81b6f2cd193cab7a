#pragma once
// A small project for the edit handler tests, built straight on the model and
// handed to the worker's engine with an empty history, plus a harness that
// runs the real handler table.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "velmora/core/log.hpp"
#include "velmora/models/project.hpp"
#include "worker/handlers_frame.hpp"
#include "worker_fixture.hpp"

namespace velmora::worker::testing {

inline const core::Rational kRate{24, 1};

struct ProjectBuilder {
  models::Project project = models::Project::create("Handlers", kRate).value();

  models::TrackId track(models::TrackKind kind, std::string name, bool pinned = false) {
    models::Track t = models::Track::create(kind, std::move(name)).value();
    t.pinned = pinned;
    return project.timeline.add_track(std::move(t));
  }
  // A media item of `frames` frames at `rate`.
  models::MediaId media(std::uint32_t width, bool audio, std::int64_t frames, core::Rational rate = kRate) {
    models::MediaSource source;
    source.id = models::MediaId::next().value();
    source.path = "/nonexistent/media-" + std::to_string(source.id.value()) + ".mp4";
    source.width = width;
    source.height = width == 0 ? 0 : width * 9 / 16;
    source.frame_rate = rate;
    source.duration = core::RationalTime{frames, rate};
    source.has_audio = audio;
    return project.add_media(source);
  }
  // A media clip playing `length` frames from `in` of a media at the timeline rate.
  models::ClipId media_clip(models::TrackId track, models::MediaId media, std::int64_t start, std::int64_t length,
                            std::int64_t in = 0) {
    auto clip = models::Clip::new_media(media, core::TimeRange{{in, kRate}, {length, kRate}},
                                        core::TimeRange{{start, kRate}, {length, kRate}})
                    .value();
    return project.timeline.add_clip(track, std::move(clip)).value();
  }
  models::ClipId generated(models::TrackId track, models::Generator generator, std::int64_t start,
                           std::int64_t length) {
    auto clip =
        models::Clip::new_generated(std::move(generator), core::TimeRange{{start, kRate}, {length, kRate}}).value();
    return project.timeline.add_clip(track, std::move(clip)).value();
  }
  models::ClipId text(models::TrackId track, std::int64_t start, std::int64_t length, std::string content = "hi") {
    models::Generator::Text text;
    text.content = std::move(content);
    return generated(track, models::Generator(std::move(text)), start, length);
  }
  void link(const std::vector<models::ClipId>& clips) {
    const models::LinkId id = models::LinkId::next().value();
    for (models::ClipId clip : clips) project.timeline.clip_mut(clip)->link = id;
  }
};

// The worker loop with every edit handler installed.
class HandlerHarness : public Harness {
 public:
  HandlerHarness() : Harness(edit_handlers()) {}

  void load(ProjectBuilder& builder) {
    engine().reset_project(builder.project);
    ui->projections.clear();
  }
  // Sends one request and runs the loop until it is idle.
  void run(WorkerMsg message) {
    send(std::move(message));
    settle();
  }
  const models::Project& project() { return engine().project(); }
  const models::Timeline& timeline() { return engine().project().timeline; }
  std::size_t published() { return ui->projections.size(); }

  // The clip or track; a test that reaches a missing one fails by exception.
  const models::Clip& clip(models::ClipId id) {
    const models::Clip* c = timeline().clip(id);
    if (c == nullptr) throw std::runtime_error("clip is gone: " + id.display());
    return *c;
  }
  const models::Track& track(models::TrackId id) {
    const models::Track* t = timeline().track(id);
    if (t == nullptr) throw std::runtime_error("track is gone: " + id.display());
    return *t;
  }
  template <class G>
  const G& generated_as(models::ClipId id) {
    const models::Generator* g = clip(id).content.generator();
    const G* as = g != nullptr ? g->get_if<G>() : nullptr;
    if (as == nullptr) throw std::runtime_error("clip shows something else: " + id.display());
    return *as;
  }
  const models::ClipSource::Media& media_of(models::ClipId id) {
    const models::ClipSource::Media* m = clip(id).content.media();
    if (m == nullptr) throw std::runtime_error("clip plays no media: " + id.display());
    return *m;
  }

  // Start tick of a clip, or -1 when it is gone.
  std::int64_t start_of(models::ClipId clip) {
    const models::Clip* c = timeline().clip(clip);
    return c == nullptr ? -1 : c->timeline.start.value;
  }
  std::int64_t length_of(models::ClipId clip) {
    const models::Clip* c = timeline().clip(clip);
    return c == nullptr ? -1 : c->timeline.duration.value;
  }
  std::optional<models::TrackId> track_of(models::ClipId clip) { return timeline().track_of(clip); }
  // The clips of a track as (start, length) in start order.
  std::vector<std::pair<std::int64_t, std::int64_t>> spans(models::TrackId track) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    const models::Track* t = timeline().track(track);
    if (t == nullptr) return out;
    for (const models::Clip* c : t->clips_ordered())
      out.emplace_back(c->timeline.start.value, c->timeline.duration.value);
    return out;
  }
};

// One undo restores the project as it was; redo brings back the same result,
// ids included.
inline void expect_one_undo_step(HandlerHarness& h, const models::Project& before) {
  const models::Project after = h.project();
  ASSERT_TRUE(h.engine().undo());
  EXPECT_EQ(h.project(), before);
  ASSERT_TRUE(h.engine().redo());
  EXPECT_EQ(h.project(), after);
}

// Events of one level with this message.
inline std::size_t count_lines(const core::log::Capture& capture, core::log::Level level, std::string_view message) {
  return capture.find([&](const core::log::Event& e) { return e.level == level && e.message == message; }).size();
}

}  // namespace velmora::worker::testing
