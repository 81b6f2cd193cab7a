#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine_helpers.hpp"
#include "velmora/core/log.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/models/template.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;

using commands::ApplyOutcome;
using commands::ProjectCommand;
using commands::TemplatePick;
using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::ClipId;
using models::MediaId;
using models::MediaSource;
using models::Project;
using models::TrackId;
using models::TrackKind;
using testing::kRate;
using testing::make_engine;
using testing::make_engine_with;
using testing::refusal;
using testing::ticks;

constexpr Rational kVideoRate{30, 1};
constexpr const char* kNoSuchFile = "No such file or directory (os error 2)";

MediaProbe still_probe(std::uint32_t width, std::uint32_t height) {
  return MediaProbe{Rational{1000, 1}, 0, width, height, false, true};
}

MediaProbe video_probe(std::int64_t frames, bool audio = true) {
  return MediaProbe{kVideoRate, frames, 1920, 1080, audio, false};
}

std::string read_file(const fs::path& path) {
  return models::project_file::read_text_file(path).value_or("<unreadable>");
}

class ProjectCommands : public ::testing::Test {
 protected:
  // A file in the test directory (canonical path), holding `bytes`.
  fs::path file(const std::string& name, const std::string& bytes = "bytes") {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // A project at 24/1 with a main Video track holding one clip of 60 ticks
  // that plays 75 frames of a 300-frame video at `media_path`.
  struct Seeded {
    Project project;
    TrackId track;
    MediaId media;
    ClipId clip;
  };
  static Seeded seeded_project(const fs::path& media_path) {
    Seeded s;
    s.project = *Project::create("seeded", kRate);
    s.track = s.project.timeline.add_track(*models::Track::create(TrackKind::Video, "Main"));
    s.media = *MediaId::next();
    s.project.add_media(
        MediaSource{s.media, media_path.string(), 1920, 1080, kVideoRate, RationalTime{300, kVideoRate}, true, false});
    s.clip = *s.project.add_clip(s.track, s.media, TimeRange{{0, kVideoRate}, {75, kVideoRate}}, ticks(0));
    return s;
  }

  velmora::test_support::TempDir temp_{"velmora-project-commands"};
  const fs::path dir_ = temp_.path();
};

// Whatever the refused command was, the engine is as it was.
struct Snapshot {
  Project project;
  std::optional<fs::path> path;
  std::size_t undo_steps;
  std::uint64_t revision;
  std::uint64_t saved;

  static Snapshot of(const Engine& e) {
    return {e.project(), e.project_path(), e.history().undo_steps().size(), e.revision(), e.saved_revision()};
  }
  void expect_same(const Engine& e, const std::string& what) const {
    EXPECT_TRUE(e.project() == project) << what;
    EXPECT_EQ(e.project_path(), path) << what;
    EXPECT_EQ(e.history().undo_steps().size(), undo_steps) << what;
    EXPECT_EQ(e.revision(), revision) << what;
    EXPECT_EQ(e.saved_revision(), saved) << what;
  }
};

// ---- import ----

TEST_F(ProjectCommands, ImportTurnsTheProbeIntoARecord) {
  struct Case {
    const char* name;
    MediaProbe probe;
    Rational rate;
    RationalTime duration;
    bool has_audio;
    bool is_image;
  };
  const std::vector<Case> cases = {
      {"still.png", still_probe(640, 480), {1000, 1}, {5000, {1000, 1}}, false, true},
      {"photo.jpg", still_probe(4000, 3000), {1000, 1}, {5000, {1000, 1}}, false, true},
      {"movie.mp4", video_probe(90), kVideoRate, {90, kVideoRate}, true, false},
      {"silent.mov", video_probe(12, false), kVideoRate, {12, kVideoRate}, false, false},
      {"broken.mkv", video_probe(-5), kVideoRate, {0, kVideoRate}, true, false},
  };
  auto [renderer, engine] = make_engine();
  std::uint64_t revision = 0;
  for (const Case& c : cases) {
    const fs::path path = file(c.name);
    renderer->probes[path] = c.probe;
    fs::create_directories(dir_ / "sub");
    // An uncanonical spelling is stored canonical, and probed as such.
    auto outcome = engine.apply(ProjectCommand::Import{dir_ / "sub" / ".." / "." / c.name});
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.error().message();
    const auto* imported = outcome->get_if<ApplyOutcome::Imported>();
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(renderer->probed.back(), path) << c.name;
    const MediaSource expected{imported->media, path.string(), c.probe.width, c.probe.height,
                               c.rate,          c.duration,    c.has_audio,   c.is_image};
    const MediaSource* record = engine.project().media_source(imported->media);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(*record, expected) << c.name;
    EXPECT_EQ(engine.revision(), ++revision);
    EXPECT_EQ(engine.history().undo_steps().size(), revision);
  }
  EXPECT_EQ(engine.project().media.size(), cases.size());
}

TEST_F(ProjectCommands, ImportLogsWhatTheProbeReported) {
  auto [renderer, engine] = make_engine();
  const fs::path path = file("broken.mkv");
  renderer->probes[path] = video_probe(-5);
  core::log::Capture capture;
  ASSERT_TRUE(engine.apply(ProjectCommand::Import{path}));
  const auto event = capture.first("probed media");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->level, core::log::Level::Debug);
  EXPECT_EQ(event->target, "velmora_engine::import");
  EXPECT_EQ(event->field("path"), path.string());
  EXPECT_EQ(event->field("width"), "1920");
  EXPECT_EQ(event->field("height"), "1080");
  EXPECT_EQ(event->field("frames"), "-5");
  EXPECT_EQ(event->field("has_audio"), "true");
}

TEST_F(ProjectCommands, ImportingTheSameFileAgainReusesItsRecord) {
  auto [renderer, engine] = make_engine();
  const fs::path path = file("a.png");
  renderer->probes[path] = still_probe(10, 10);
  fs::create_symlink(path, dir_ / "link.png");

  const auto first = engine.apply(ProjectCommand::Import{path});
  ASSERT_TRUE(first);
  const MediaId media = std::get<ApplyOutcome::Imported>(first->value).media;
  for (const fs::path& again : {path, dir_ / "link.png"}) {
    const auto outcome = engine.apply(ProjectCommand::Import{again});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, ApplyOutcome(ApplyOutcome::Imported{media})) << again;
  }
  EXPECT_EQ(renderer->probed.size(), 1U);
  EXPECT_EQ(engine.project().media.size(), 1U);
  EXPECT_EQ(engine.history().undo_steps().size(), 1U);  // reuse records no step
  EXPECT_EQ(engine.revision(), 3U);                     // but counts as a change
}

TEST_F(ProjectCommands, UndoingAnImportRemovesTheRecordAndRedoBringsItBackUnderItsId) {
  auto [renderer, engine] = make_engine();
  const fs::path path = file("a.png");
  renderer->probes[path] = still_probe(10, 20);
  const auto outcome = engine.apply(ProjectCommand::Import{path});
  ASSERT_TRUE(outcome);
  const MediaId media = std::get<ApplyOutcome::Imported>(outcome->value).media;
  const MediaSource record = *engine.project().media_source(media);

  ASSERT_TRUE(engine.undo());
  EXPECT_TRUE(engine.project().media.empty());
  ASSERT_TRUE(engine.redo());
  ASSERT_NE(engine.project().media_source(media), nullptr);
  EXPECT_EQ(*engine.project().media_source(media), record);
  EXPECT_EQ(renderer->probed.size(), 1U);
}

TEST_F(ProjectCommands, FailedImportsChangeNothing) {
  auto [renderer, engine] = make_engine();
  const fs::path unreadable = file("clip.mp4");  // the probe refuses it
  const fs::path corrupt = file("bad.png");
  renderer->probes[corrupt] = std::unexpected(core::DecodeError::open("bad.png: not a PNG file"));
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {dir_ / "missing.png", kNoSuchFile},
      {"", "Invalid argument (os error 22)"},
      {unreadable, "unsupported: no native video decoder for this platform"},
      {corrupt, "failed to open source: bad.png: not a PNG file"},
  };
  const Snapshot before = Snapshot::of(engine);
  for (const auto& [path, text] : cases) {
    EXPECT_EQ(refusal(engine, ProjectCommand::Import{path}), text) << path;
    before.expect_same(engine, path.string());
  }
}

// ---- removing media ----

TEST_F(ProjectCommands, RemoveMediaRefusesWhileAClipPlaysItAndUndoPutsTheRecordBack) {
  Seeded s = seeded_project(dir_ / "used.mp4");
  const MediaId unused = *MediaId::next();
  const MediaSource spare{unused, (dir_ / "spare.png").string(), 5, 5, {1000, 1}, {5000, {1000, 1}}, false, true};
  s.project.add_media(spare);
  auto [renderer, engine] = make_engine_with(s.project);
  const MediaId unknown = *MediaId::next();

  const Snapshot before = Snapshot::of(engine);
  EXPECT_EQ(refusal(engine, ProjectCommand::RemoveMedia{s.media}),
            fmt::format("media MediaId#{} is still referenced by one or more clips", s.media.value()));
  before.expect_same(engine, "in use");
  EXPECT_EQ(refusal(engine, ProjectCommand::RemoveMedia{unknown}),
            fmt::format("unknown media: MediaId#{}", unknown.value()));
  before.expect_same(engine, "unknown");

  const auto removed = engine.apply(ProjectCommand::RemoveMedia{unused});
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, ApplyOutcome(ApplyOutcome::RemovedMedia{unused}));
  EXPECT_EQ(engine.project().media_source(unused), nullptr);
  EXPECT_EQ(engine.revision(), 1U);
  ASSERT_TRUE(engine.undo());
  EXPECT_TRUE(engine.project() == s.project);
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.project().media_source(unused), nullptr);
}

// ---- saving ----

TEST_F(ProjectCommands, SaveWritesTheProjectAndBindsTheEngineToTheFile) {
  auto [renderer, engine] = make_engine_with(seeded_project(dir_ / "m.mp4").project);
  testing::add_marker(engine, 3);
  const fs::path target = dir_ / "p.velmora";
  const auto outcome = engine.apply(ProjectCommand::Save{target});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, ApplyOutcome(ApplyOutcome::Saved{}));
  EXPECT_EQ(engine.project_path(), target);
  EXPECT_EQ(engine.revision(), 1U);
  EXPECT_EQ(engine.saved_revision(), 1U);
  EXPECT_EQ(engine.history().undo_steps().size(), 1U);  // saving keeps the history
  const auto back = models::project_file::load_from_file(target);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_TRUE(*back == engine.project());

  testing::add_marker(engine, 4);
  EXPECT_TRUE(engine.has_unsaved_changes());
}

TEST_F(ProjectCommands, AFailedSaveLeavesTheOldFileThePathAndTheCounters) {
  auto [renderer, engine] = make_engine_with(seeded_project(dir_ / "m.mp4").project);
  const fs::path old_file = dir_ / "p.velmora";
  ASSERT_TRUE(engine.apply(ProjectCommand::Save{old_file}));
  const std::string old_bytes = read_file(old_file);

  fs::create_symlink(old_file, dir_ / "link.velmora");
  fs::create_directories(dir_ / "folder.velmora");
  // A file whose name is not UTF-8 can be imported but not written as JSON.
  const fs::path latin1 = file("caf\xe9.png");
  renderer->probes[latin1] = still_probe(2, 2);

  const std::vector<std::pair<fs::path, std::string>> cases = {
      {dir_ / "link.velmora", "refusing to save through a symbolic-link project destination"},
      {dir_ / "folder.velmora", "project destination is not a regular file"},
      {old_file, "path contains invalid UTF-8 characters"},
  };
  for (const auto& [target, text] : cases) {
    if (target == old_file) {
      ASSERT_TRUE(engine.apply(ProjectCommand::Import{latin1}));
    }
    const Snapshot before = Snapshot::of(engine);
    const auto outcome = engine.apply(ProjectCommand::Save{target});
    ASSERT_FALSE(outcome) << target;
    EXPECT_EQ(outcome.error().kind(), EngineError::Kind::Io);
    EXPECT_EQ(outcome.error().message(), text);
    before.expect_same(engine, target.string());
    EXPECT_EQ(read_file(old_file), old_bytes);
  }
  // The old file, the link, the folder and the imported picture.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 4)
      << "no temporary file or backup is left behind";
}

// ---- opening and loading ----

TEST_F(ProjectCommands, OpenRefusesAMissingMediaFileWhileLoadAcceptsIt) {
  const fs::path media = file("m.mp4");
  const Seeded s = seeded_project(media);
  const fs::path project_file = dir_ / "p.velmora";
  ASSERT_TRUE(models::project_file::save_to_file(s.project, project_file));
  fs::remove(media);

  auto [renderer, engine] = make_engine();
  testing::add_marker(engine, 1);
  ASSERT_TRUE(engine.apply(ProjectCommand::Save{dir_ / "mine.velmora"}));
  const Snapshot before = Snapshot::of(engine);
  EXPECT_EQ(refusal(engine, ProjectCommand::Open{project_file}), "media file not found: " + media.string());
  before.expect_same(engine, "open");

  const auto loaded = engine.apply(ProjectCommand::Load{project_file});
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(*loaded, ApplyOutcome(ApplyOutcome::Loaded{}));
  EXPECT_TRUE(engine.project() == s.project);
  EXPECT_EQ(engine.project_path(), project_file);
  EXPECT_FALSE(engine.history().can_undo());
  EXPECT_EQ(engine.revision(), 2U);
  EXPECT_EQ(engine.saved_revision(), 2U);
  EXPECT_EQ(renderer->count("reset_media_sources"), 1U);
}

TEST_F(ProjectCommands, OpenReplacesTheProjectAndAddsAMainTrackWhenThereIsNone) {
  Project audio_only = *Project::create("audio", kRate);
  const TrackId audio = audio_only.timeline.add_track(*models::Track::create(TrackKind::Audio, "music"));
  const fs::path project_file = dir_ / "a.velmora";
  ASSERT_TRUE(models::project_file::save_to_file(audio_only, project_file));

  auto [renderer, engine] = make_engine();
  testing::add_marker(engine, 1);
  engine.begin_group();
  testing::add_marker(engine, 2);
  const auto opened = engine.apply(ProjectCommand::Open{project_file});
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(*opened, ApplyOutcome(ApplyOutcome::Opened{}));
  EXPECT_FALSE(engine.history().can_undo());
  EXPECT_FALSE(engine.history().group_open());
  EXPECT_EQ(engine.revision(), engine.saved_revision());
  EXPECT_EQ(engine.project_path(), project_file);

  const auto& timeline = engine.project().timeline;
  ASSERT_EQ(timeline.order.size(), 2U);
  EXPECT_EQ(timeline.order.front(), audio);
  const auto main = timeline.main_track();
  ASSERT_TRUE(main);
  EXPECT_EQ(timeline.track(*main)->kind, TrackKind::Video);
  EXPECT_EQ(timeline.track(*main)->name, "Main");
}

TEST_F(ProjectCommands, UnreadableProjectFilesAreRefusedWithTheReadersText) {
  auto [renderer, engine] = make_engine();
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {dir_ / "absent.velmora", std::string("invalid project file: ") + kNoSuchFile},
      {file("kind.velmora", R"({"schema": {"version": 2, "kind": "other"}})"),
       R"(unsupported project schema (found ProjectSchema { version: 2, kind: "other", extensions: [] }, expected ProjectSchema { version: 2, kind: "velmora.project", extensions: [] }))"},
  };
  const Snapshot before = Snapshot::of(engine);
  for (const auto& [path, text] : cases) {
    EXPECT_EQ(refusal(engine, ProjectCommand::Open{path}), text);
    EXPECT_EQ(refusal(engine, ProjectCommand::Load{path}), text);
    before.expect_same(engine, path.string());
  }
}

// ---- relinking ----

TEST_F(ProjectCommands, RelinkPointsTheRecordAtTheNewFileAndKeepsItsIdAndClips) {
  const Seeded s = seeded_project(dir_ / "gone.mp4");
  auto [renderer, engine] = make_engine_with(s.project);
  testing::add_marker(engine, 1);
  const fs::path replacement = file("found.mp4");
  renderer->probes[replacement] = video_probe(20, false);  // shorter than the clip plays

  const auto outcome = engine.apply(ProjectCommand::Relink{s.media, replacement});
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(*outcome, ApplyOutcome(ApplyOutcome::Relinked{s.media}));
  const MediaSource expected{s.media, replacement.string(), 1920, 1080, kVideoRate, {20, kVideoRate}, false, false};
  EXPECT_EQ(*engine.project().media_source(s.media), expected);
  EXPECT_EQ(engine.project().media.size(), 1U);
  EXPECT_TRUE(*engine.project().clip(s.clip) == *s.project.clip(s.clip));
  EXPECT_EQ(engine.history().undo_steps().size(), 1U);  // the marker only
  EXPECT_EQ(engine.revision(), 2U);
  EXPECT_EQ(renderer->count("invalidate_media_source"), 1U);
}

TEST_F(ProjectCommands, FailedRelinksChangeNothing) {
  const Seeded s = seeded_project(dir_ / "gone.mp4");
  auto [renderer, engine] = make_engine_with(s.project);
  const MediaId unknown = *MediaId::next();
  const fs::path unreadable = file("other.mp4");
  const std::vector<std::pair<ProjectCommand, std::string>> cases = {
      {ProjectCommand::Relink{unknown, unreadable}, fmt::format("unknown media: MediaId#{}", unknown.value())},
      {ProjectCommand::Relink{s.media, dir_ / "still-missing.mp4"}, kNoSuchFile},
      {ProjectCommand::Relink{s.media, unreadable}, "unsupported: no native video decoder for this platform"},
  };
  const Snapshot before = Snapshot::of(engine);
  for (const auto& [command, text] : cases) {
    EXPECT_EQ(refusal(engine, command), text);
    before.expect_same(engine, text);
  }
  EXPECT_EQ(renderer->count("invalidate_media_source"), 0U);
}

// ---- templates ----

class TemplateCommands : public ProjectCommands {
 protected:
  // The seeded project with its clip marked as a video-only fill slot, saved
  // as a template through the engine.
  fs::path save_template(Engine& engine) {
    const fs::path path = dir_ / "t.velmorat";
    models::TemplateMeta meta;
    meta.name = "Trip";
    const auto outcome = engine.apply(ProjectCommand::SaveTemplate{path, meta});
    EXPECT_TRUE(outcome);
    return path;
  }
  static Project slotted(Seeded& s) {
    EXPECT_TRUE(s.project.set_replaceable(s.clip, models::Replaceable{0, models::SlotMedia::VideoOnly, "Intro"}));
    return s.project;
  }
};

TEST_F(TemplateCommands, SaveTemplateWritesTheProjectAndChangesNothing) {
  Seeded s = seeded_project(dir_ / "m.mp4");
  auto [renderer, engine] = make_engine_with(slotted(s));
  testing::add_marker(engine, 1);
  const Snapshot before = Snapshot::of(engine);
  const fs::path path = save_template(engine);
  before.expect_same(engine, "saved template");
  const auto back = models::Template::load_from_file(path);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back->meta.name, "Trip");
  EXPECT_TRUE(back->project == engine.project());
  EXPECT_EQ(back->slot_count(), 1U);

  fs::create_directories(dir_ / "folder.velmorat");
  models::TemplateMeta meta;
  meta.name = "x";
  EXPECT_EQ(refusal(engine, ProjectCommand::SaveTemplate{dir_ / "folder.velmorat", meta}),
            "project destination is not a regular file");
  before.expect_same(engine, "failed template save");
}

TEST_F(TemplateCommands, ApplyTemplateRefusalsLeaveTheOpenProject) {
  Seeded s = seeded_project(dir_ / "m.mp4");
  auto [renderer, engine] = make_engine_with(slotted(s));
  const fs::path tpl = save_template(engine);
  const fs::path photo = file("photo.jpg");
  renderer->probes[photo] = still_probe(800, 600);
  const fs::path short_clip = file("short.mp4");
  renderer->probes[short_clip] = video_probe(74);  // the slot plays 75 frames
  const fs::path long_clip = file("long.mp4");
  renderer->probes[long_clip] = video_probe(500);
  testing::add_marker(engine, 1);
  ASSERT_TRUE(engine.apply(ProjectCommand::Save{dir_ / "mine.velmora"}));

  const std::string slot = fmt::format("ClipId#{}", s.clip.value());
  const std::vector<std::pair<ProjectCommand, std::string>> cases = {
      {ProjectCommand::ApplyTemplate{tpl, {{std::nullopt, long_clip}, {std::nullopt, long_clip}}},
       "2 picks supplied for a template with 1 fill slots"},
      {ProjectCommand::ApplyTemplate{tpl, {{std::nullopt, photo}}},
       fmt::format("template slot {} accepts VideoOnly but Image media was supplied", slot)},
      {ProjectCommand::ApplyTemplate{tpl, {{std::nullopt, short_clip}}},
       fmt::format("media supplied for template slot {} cannot cover its locked duration", slot)},
      {ProjectCommand::ApplyTemplate{tpl, {{RationalTime{426, kVideoRate}, long_clip}}},
       fmt::format("media supplied for template slot {} cannot cover its locked duration", slot)},
      {ProjectCommand::ApplyTemplate{tpl, {{std::nullopt, dir_ / "nowhere.mp4"}}}, kNoSuchFile},
      {ProjectCommand::ApplyTemplate{tpl, {{std::nullopt, file("other.mp4")}}},
       "unsupported: no native video decoder for this platform"},
      {ProjectCommand::ApplyTemplate{dir_ / "absent.velmorat", {}},
       std::string("invalid project file: ") + kNoSuchFile},
  };
  const Snapshot before = Snapshot::of(engine);
  for (const auto& [command, text] : cases) {
    EXPECT_EQ(refusal(engine, command), text);
    before.expect_same(engine, text);
  }
  EXPECT_EQ(renderer->count("reset_media_sources"), 0U);
}

TEST_F(TemplateCommands, ApplyTemplateOpensANewUnboundUnsavedProject) {
  Seeded s = seeded_project(dir_ / "m.mp4");
  auto [renderer, engine] = make_engine_with(slotted(s));
  const fs::path tpl = save_template(engine);
  const fs::path pick = file("mine.mp4");
  renderer->probes[pick] = video_probe(500);
  ASSERT_TRUE(engine.apply(ProjectCommand::Save{dir_ / "p.velmora"}));
  testing::add_marker(engine, 1);

  const auto outcome = engine.apply(ProjectCommand::ApplyTemplate{tpl, {{RationalTime{10, kVideoRate}, pick}}});
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(*outcome, ApplyOutcome(ApplyOutcome::AppliedTemplate{}));
  EXPECT_NE(engine.project().id, s.project.id);
  const models::Clip* slot = engine.project().clip(s.clip);
  ASSERT_NE(slot, nullptr);
  const auto* played = slot->content.media();
  ASSERT_NE(played, nullptr);
  const MediaSource* media = engine.project().media_source(played->media);
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(media->path, pick.string());
  EXPECT_EQ(played->source, (TimeRange{{10, kVideoRate}, {75, kVideoRate}}));

  EXPECT_FALSE(engine.history().can_undo());
  EXPECT_FALSE(engine.project_path());
  EXPECT_EQ(engine.revision(), 2U);
  EXPECT_EQ(engine.saved_revision(), 0U);
  EXPECT_TRUE(engine.has_unsaved_changes());
  EXPECT_EQ(renderer->count("reset_media_sources"), 1U);
}

// ---- the counters over a session of project commands ----

TEST_F(ProjectCommands, CountersFollowEveryProjectCommand) {
  const fs::path clip_file = file("clip.mp4");
  const fs::path other_file = file("other.mp4");
  auto [renderer, engine] = make_engine();
  renderer->probes[clip_file] = video_probe(300);
  renderer->probes[other_file] = video_probe(300);
  ASSERT_TRUE(engine.new_session());
  const fs::path project_file = dir_ / "p.velmora";
  const fs::path template_file = dir_ / "t.velmorat";
  MediaId media;

  struct Step {
    const char* what;
    std::function<void()> run;
    std::uint64_t revision;
    std::uint64_t saved;
  };
  auto ok = [&engine](commands::Command command) {
    auto outcome = engine.apply(std::move(command));
    ASSERT_TRUE(outcome) << outcome.error().message();
  };
  const std::vector<Step> steps = {
      {"import",
       [&] {
         auto outcome = engine.apply(ProjectCommand::Import{clip_file});
         ASSERT_TRUE(outcome);
         media = std::get<ApplyOutcome::Imported>(outcome->value).media;
       },
       2, 1},
      {"import again", [&] { ok(ProjectCommand::Import{clip_file}); }, 3, 1},
      {"save", [&] { ok(ProjectCommand::Save{project_file}); }, 3, 3},
      {"relink",
       [&] {
         ok(ProjectCommand::Relink{media, other_file});
       },
       4, 3},
      {"save template",
       [&] {
         models::TemplateMeta meta;
         meta.name = "t";
         ok(ProjectCommand::SaveTemplate{template_file, meta});
       },
       4, 3},
      {"remove media", [&] { ok(ProjectCommand::RemoveMedia{media}); }, 5, 3},
      {"failed open", [&] { (void)refusal(engine, ProjectCommand::Open{dir_ / "none.velmora"}); }, 5, 3},
      {"open", [&] { ok(ProjectCommand::Open{project_file}); }, 6, 6},
      {"load", [&] { ok(ProjectCommand::Load{project_file}); }, 7, 7},
      {"apply template",
       [&] {
         ok(ProjectCommand::ApplyTemplate{template_file, {}});
       },
       8, 7},
      {"save after template", [&] { ok(ProjectCommand::Save{project_file}); }, 8, 8},
  };
  for (const Step& step : steps) {
    step.run();
    EXPECT_EQ(engine.revision(), step.revision) << step.what;
    EXPECT_EQ(engine.saved_revision(), step.saved) << step.what;
  }
}

}  // namespace
}  // namespace velmora::engine
