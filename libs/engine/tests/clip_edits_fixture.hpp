#pragma once
// A small project with one clip of each sort the clip edits care about, and
// the check every clip edit test repeats: an edit updates its clip and undoes
// and redoes exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "edit_checks.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/track.hpp"

namespace velmora::engine::testing {

// Tracks V (video), A (audio), S (sticker) and T (text), each with one clip:
// `video` covers timeline ticks [10, 60), the others [0, 40).
struct ClipProject {
  models::Project project;
  models::TrackId video_track;
  models::TrackId audio_track;
  models::TrackId sticker_track;
  models::TrackId text_track;
  models::ClipId video;
  models::ClipId audio;
  models::ClipId shape;
  models::ClipId text;

  ClipProject() {
    project = *models::Project::create("clips", kRate);
    video_track = project.timeline.add_track(*models::Track::create(TrackKind::Video, "V"));
    audio_track = project.timeline.add_track(*models::Track::create(TrackKind::Audio, "A"));
    sticker_track = project.timeline.add_track(*models::Track::create(TrackKind::Sticker, "S"));
    text_track = project.timeline.add_track(*models::Track::create(TrackKind::Text, "T"));
    video = add(video_track, media_clip(10, 50));
    audio = add(audio_track, media_clip(0, 40));

    models::Generator::Shape star;
    star.shape = models::Shape::star(5);
    star.stroke = models::ShapeStroke{models::Param<models::Rgba>::constant({0, 0, 0, 255}),
                                      models::Param<float>::constant(2.0F)};
    shape = add(sticker_track, generated(star));
    text = add(text_track, generated(models::Generator::Text{"title", models::TextStyle{}}));
  }

  models::Clip& clip(models::ClipId id) { return *project.timeline.clip_mut(id); }

  static models::Clip media_clip(std::int64_t start, std::int64_t length) {
    return *models::Clip::new_media(models::MediaId(1), core::TimeRange{ticks(0), ticks(length)},
                                    core::TimeRange{ticks(start), ticks(length)});
  }
  static models::Clip generated(models::Generator generator) {
    return *models::Clip::new_generated(std::move(generator), core::TimeRange{ticks(0), ticks(40)});
  }

 private:
  models::ClipId add(models::TrackId track, models::Clip clip) { return *project.timeline.add_clip(track, clip); }
};

// The edit succeeds with Updated(clip) and records one step; undo gives the
// project back exactly, redo gives the edited one, and undo again the first.
inline void expect_undoable(Engine& engine, commands::Command command, models::ClipId clip) {
  const models::Project before = engine.project();
  const std::size_t steps = engine.history().undo_steps().size();
  const std::string name(command.edit()->name());
  EXPECT_EQ(edit(engine, std::move(command)), EditOutcome(EditOutcome::Updated{clip})) << name;
  ASSERT_EQ(engine.history().undo_steps().size(), steps + 1) << name;
  ASSERT_NO_FATAL_FAILURE(expect_undo_redo(engine, before, models::Project(engine.project()), name));
  ASSERT_TRUE(engine.redo()) << name;
}

}  // namespace velmora::engine::testing
