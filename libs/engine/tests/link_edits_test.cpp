#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "action/dispatch.hpp"
#include "action/edit/links.hpp"
#include "edit_checks.hpp"

namespace velmora::engine {
namespace {

using commands::EditCommand;
using commands::EditOutcome;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::LinkId;
using models::Project;
using models::TrackId;
using models::TrackKind;
using models::Transition;
using testing::edit;
using testing::expect_undo_redo;
using testing::kRate;
using testing::make_engine_with;
using testing::refused;
using testing::ticks;

using testing::kBadRange;

// V1 holds four abutting clips a, b, c, d of 10 ticks from 0; V2 holds e over
// [0, 5) and f one tick after it; the audio track x and y, abutting.
struct Timeline {
  Project project = *Project::create("links", kRate);
  TrackId v1, v2, audio;
  ClipId a, b, c, d, e, f, x, y;

  Timeline() {
    models::Timeline& t = project.timeline;
    v1 = t.add_track(*models::Track::create(TrackKind::Video, "V1"));
    v2 = t.add_track(*models::Track::create(TrackKind::Video, "V2"));
    audio = t.add_track(*models::Track::create(TrackKind::Audio, "A"));
    const models::MediaId media = project.add_media(
        models::MediaSource{*models::MediaId::next(), "v.mp4", 640, 360, kRate, ticks(1000), true, false});
    const auto place = [&](TrackId track, std::int64_t start, std::int64_t length) {
      return *project.add_clip(track, media, TimeRange{ticks(0), ticks(length)}, ticks(start));
    };
    a = place(v1, 0, 10);
    b = place(v1, 10, 10);
    c = place(v1, 20, 10);
    d = place(v1, 30, 10);
    e = place(v2, 0, 5);
    f = place(v2, 6, 4);
    x = place(audio, 0, 10);
    y = place(audio, 10, 10);
  }

  void link(std::initializer_list<ClipId> clips, LinkId id) {
    for (const ClipId clip : clips) project.timeline.clip_mut(clip)->link = id;
  }
};

std::optional<LinkId> link_of(const Engine& engine, ClipId clip) { return testing::clip_of(engine, clip).link; }

const std::vector<Transition>& transitions(const Engine& engine, TrackId track) {
  return engine.project().timeline.track(track)->transitions;
}

// ---- links ----

TEST(LinkClips, EveryLinkMakesANewGroupAndUndoPutsTheOldGroupsBack) {
  Timeline t;
  const LinkId old = *LinkId::next();
  t.link({t.a, t.b, t.x}, old);
  auto [renderer, engine] = make_engine_with(t.project);

  // Already linked together: a new id all the same.
  EXPECT_EQ(edit(engine, EditCommand::LinkClips{{t.a, t.b}}), EditOutcome(EditOutcome::Updated{t.a}));
  const std::optional<LinkId> fresh = link_of(engine, t.a);
  ASSERT_TRUE(fresh);
  EXPECT_NE(*fresh, old);
  EXPECT_EQ(link_of(engine, t.b), fresh);
  EXPECT_EQ(link_of(engine, t.x), old);  // left behind, alone in the old group
  expect_undo_redo(engine, t.project, Project(engine.project()), "relink");

  // One member joins a clip of no group; the rest stay in the old group.
  edit(engine, EditCommand::LinkClips{{t.a, t.e}});
  EXPECT_EQ(link_of(engine, t.b), old);
  EXPECT_EQ(link_of(engine, t.e), link_of(engine, t.a));
  expect_undo_redo(engine, t.project, Project(engine.project()), "partial");

  // A clip listed twice still gets its old link back.
  edit(engine, EditCommand::LinkClips{{t.a, t.c, t.a}});
  EXPECT_EQ(link_of(engine, t.c), link_of(engine, t.a));
  expect_undo_redo(engine, t.project, Project(engine.project()), "repeated");
}

TEST(UnlinkClips, DissolvesWholeGroupsAcrossTracksAndUndoRelinksThem) {
  Timeline t;
  const LinkId g1 = *LinkId::next();
  const LinkId g2 = *LinkId::next();
  const LinkId other = *LinkId::next();
  t.link({t.a, t.e, t.x}, g1);
  t.link({t.c, t.y}, g2);
  t.link({t.d}, other);
  auto [renderer, engine] = make_engine_with(t.project);

  EXPECT_EQ(edit(engine, EditCommand::UnlinkClips{{t.b, t.e, t.y}}), EditOutcome(EditOutcome::Updated{t.b}));
  for (const ClipId clip : {t.a, t.e, t.x, t.c, t.y}) EXPECT_EQ(link_of(engine, clip), std::nullopt);
  EXPECT_EQ(link_of(engine, t.d), other);
  expect_undo_redo(engine, t.project, Project(engine.project()), "unlink");
}

// ---- transitions ----

TEST(TransitionEdits, ReplacingResetsTheLengthAndUndoBringsBackTheFormerOne) {
  Timeline t;
  auto [renderer, engine] = make_engine_with(t.project);
  EXPECT_EQ(edit(engine, EditCommand::AddTransition{t.a, "crossfade"}), EditOutcome(EditOutcome::Updated{t.a}));
  EXPECT_EQ(transitions(engine, t.v1), std::vector<Transition>{Transition::make(t.a, t.b, "crossfade", 24)});
  edit(engine, EditCommand::SetTransition{t.a, 50});
  const Project before = engine.project();

  edit(engine, EditCommand::AddTransition{t.a, "wipe_left"});
  EXPECT_EQ(transitions(engine, t.v1), std::vector<Transition>{Transition::make(t.a, t.b, "wipe_left", 24)});
  expect_undo_redo(engine, before, Project(engine.project()), "replace");
}

TEST(TransitionEdits, DurationBelowOneBecomesOneAndHasNoUpperBound) {
  Timeline t;
  ASSERT_TRUE(t.project.add_transition(t.b, "slide"));
  auto [renderer, engine] = make_engine_with(t.project);
  const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {{0, 1}, {-5, 1}, {10000, 10000}, {1, 1}};
  for (const auto& [asked, stored] : cases) {
    EXPECT_EQ(edit(engine, EditCommand::SetTransition{t.b, asked}), EditOutcome(EditOutcome::Updated{t.b}));
    EXPECT_EQ(transitions(engine, t.v1).front().duration, stored) << asked;
  }
}

TEST(TransitionEdits, RemovalKeepsTheOthersInOrderAndUndoPutsItBackInPlace) {
  Timeline t;
  for (const ClipId left : {t.c, t.a, t.b}) ASSERT_TRUE(t.project.add_transition(left, "dip_to_black"));
  auto [renderer, engine] = make_engine_with(t.project);

  EXPECT_EQ(edit(engine, EditCommand::RemoveTransition{t.a}), EditOutcome(EditOutcome::Updated{t.a}));
  ASSERT_EQ(transitions(engine, t.v1).size(), 2U);
  EXPECT_EQ(transitions(engine, t.v1)[0].left, t.c);
  EXPECT_EQ(transitions(engine, t.v1)[1].left, t.b);
  // The undo step holds the list of the one track the edit changed.
  const auto* restore = dynamic_cast<const RestoreTransitionsAction*>(engine.history().undo_steps().back().get());
  ASSERT_NE(restore, nullptr);
  ASSERT_EQ(restore->snapshot().size(), 1U);
  EXPECT_EQ(restore->snapshot().front().first, t.v1);
  expect_undo_redo(engine, t.project, Project(engine.project()), "remove");
}

TEST(TransitionEdits, AGapOfOneTickIsRefusedUntilTheClipsTouch) {
  Timeline t;
  auto [renderer, engine] = make_engine_with(t.project);
  EXPECT_EQ(refused(engine, EditCommand::AddTransition{t.e, "crossfade"}),
            "invalid parameter: clip has no abutting clip to its right");
  edit(engine, EditCommand::MoveClip{t.f, t.v2, ticks(5)});
  edit(engine, EditCommand::AddTransition{t.e, "crossfade"});
  EXPECT_EQ(transitions(engine, t.v2), std::vector<Transition>{Transition::make(t.e, t.f, "crossfade", 24)});
}

// ---- refusals ----

TEST(LinkAndTransitionEdits, RefusalsChangeNothingAndRecordNoStep) {
  Timeline t;
  const LinkId group = *LinkId::next();
  t.link({t.c, t.d}, group);
  ASSERT_TRUE(t.project.add_transition(t.a, "crossfade"));
  const ClipId missing(999999);
  struct Case {
    const char* what;
    commands::Command command;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"link with a missing clip", EditCommand::LinkClips{{t.a, missing}}, "unknown clip: ClipId#999999"},
      {"unlink with a missing clip", EditCommand::UnlinkClips{{t.c, missing}}, "unknown clip: ClipId#999999"},
      {"unlink of unlinked clips", EditCommand::UnlinkClips{{t.a, t.b}}, kBadRange},
      {"empty link list", EditCommand::LinkClips{{}}, kBadRange},
      {"unknown transition", EditCommand::AddTransition{t.b, "fade"}, "invalid parameter: unknown transition 'fade'"},
      {"unknown transition on a missing clip", EditCommand::AddTransition{missing, "Crossfade"},
       "invalid parameter: unknown transition 'Crossfade'"},
      {"transition on a missing clip", EditCommand::AddTransition{missing, "crossfade"}, "unknown clip: ClipId#999999"},
      {"transition on an audio lane", EditCommand::AddTransition{t.x, "crossfade"},
       "invalid parameter: transitions aren't supported on Audio lanes"},
      {"transition after the last clip", EditCommand::AddTransition{t.d, "crossfade"},
       "invalid parameter: clip has no abutting clip to its right"},
      {"set without a transition", EditCommand::SetTransition{t.b, 5},
       "invalid parameter: clip has no transition at its right junction"},
      {"remove without a transition", EditCommand::RemoveTransition{t.b},
       "invalid parameter: clip has no transition at its right junction"},
      {"set on a missing clip", EditCommand::SetTransition{missing, 5}, "unknown clip: ClipId#999999"},
      {"remove on a missing clip", EditCommand::RemoveTransition{missing}, "unknown clip: ClipId#999999"},
  };
  auto [renderer, engine] = make_engine_with(t.project);
  for (const Case& c : cases) EXPECT_EQ(refused(engine, c.command), c.text) << c.what;
}

}  // namespace
}  // namespace velmora::engine
