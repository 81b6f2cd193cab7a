// The timeline's edit callbacks and the editor's session callbacks: each
// invocation queues exactly the request the worker handles, with the UI's
// arguments in order and ids kept as text.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <QtCore/QVariantMap>

#include "qt_app.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"
#include "velmora/core/log.hpp"
#include "wiring/editor_session_handlers.hpp"
#include "wiring/timeline_edit_handlers.hpp"
#include "wiring_fixture.hpp"

namespace velmora::ui {
namespace {

namespace msg = worker::msg;

struct EditCase {
  const char* name;
  std::function<void(GlobalHolder&)> invoke;
  std::function<void(worker::WorkerMsg&)> check;
};

template <class M>
M& as(worker::WorkerMsg& message) {
  auto* typed = message.get_if<M>();
  EXPECT_NE(typed, nullptr) << "got " << message.name();
  static M empty{};
  return typed != nullptr ? *typed : empty;
}

QVariantMap clip_move(const char* clip, const char* track, int start) {
  return {{QStringLiteral("clip_id"), QString::fromUtf8(clip)},
          {QStringLiteral("track_id"), QString::fromUtf8(track)},
          {QStringLiteral("start"), start}};
}

const std::vector<std::string> kIds{"3", "12", ""};
const QStringList kIdList{QStringLiteral("3"), QStringLiteral("12"), QString()};

std::vector<EditCase> edit_cases() {
  return {
      {"clip moved, negative start kept",
       [](GlobalHolder& g) { g.get<EditorStore>().on_clip_moved("7", "", 2, -15, true); },
       [](worker::WorkerMsg& m) {
         auto& v = as<msg::MoveClip>(m);
         EXPECT_EQ(v.clip, "7");
         EXPECT_EQ(v.track, "");
         EXPECT_EQ(v.row, 2);
         EXPECT_EQ(v.start, -15);
         EXPECT_TRUE(v.flag);
       }},
      {"group moved in row order",
       [](GlobalHolder& g) {
         g.get<EditorStore>().on_group_moved({clip_move("3", "2", 10), clip_move("4", "", 40)});
       },
       [](worker::WorkerMsg& m) {
         auto& v = as<msg::MoveGroup>(m);
         ASSERT_EQ(v.moves.size(), 2U);
         EXPECT_EQ(v.moves[0].clip, "3");
         EXPECT_EQ(v.moves[0].track, "2");
         EXPECT_EQ(v.moves[0].start, 10);
         EXPECT_EQ(v.moves[1].clip, "4");
         EXPECT_EQ(v.moves[1].track, "");
         EXPECT_EQ(v.moves[1].start, 40);
       }},
      {"group move stops at an unreadable row",
       [](GlobalHolder& g) {
         g.get<EditorStore>().on_group_moved({clip_move("3", "2", 10), QVariant(5)});
       },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::MoveGroup>(m).moves.size(), 1U); }},
      {"empty group move", [](GlobalHolder& g) { g.get<EditorStore>().on_group_moved({}); },
       [](worker::WorkerMsg& m) { EXPECT_TRUE(as<msg::MoveGroup>(m).moves.empty()); }},
      {"linkage", [](GlobalHolder& g) { g.get<EditorStore>().on_linkage_changed(false); },
       [](worker::WorkerMsg& m) { EXPECT_FALSE(as<msg::SetLinkage>(m).enabled); }},
      {"trim", [](GlobalHolder& g) { g.get<EditorStore>().on_clip_trimmed("9", 30, 45); },
       [](worker::WorkerMsg& m) {
         auto& v = as<msg::TrimClip>(m);
         EXPECT_EQ(v.clip, "9");
         EXPECT_EQ(v.start, 30);
         EXPECT_EQ(v.duration, 45);
       }},
      {"delete", [](GlobalHolder& g) { g.get<EditorStore>().on_clips_deleted(kIdList); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::RemoveClips>(m).clips, kIds); }},
      {"delete nothing", [](GlobalHolder& g) { g.get<EditorStore>().on_clips_deleted({}); },
       [](worker::WorkerMsg& m) { EXPECT_TRUE(as<msg::RemoveClips>(m).clips.empty()); }},
      {"ripple delete", [](GlobalHolder& g) { g.get<EditorStore>().on_clips_ripple_deleted(kIdList); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::RippleDeleteClips>(m).clips, kIds); }},
      {"reverse", [](GlobalHolder& g) { g.get<EditorStore>().on_clip_reversed("4"); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::ReverseClip>(m).clip, "4"); }},
      {"extract audio", [](GlobalHolder& g) { g.get<EditorStore>().on_clip_audio_extracted("5"); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::ExtractAudio>(m).clip, "5"); }},
      {"split", [](GlobalHolder& g) { g.get<EditorStore>().on_clip_split("6", 77); },
       [](worker::WorkerMsg& m) {
         EXPECT_EQ(as<msg::SplitClip>(m).clip, "6");
         EXPECT_EQ(as<msg::SplitClip>(m).tick, 77);
       }},
      {"marker added", [](GlobalHolder& g) { g.get<TimelineStore>().on_marker_added(12, "Intro", "teal"); },
       [](worker::WorkerMsg& m) {
         auto& v = as<msg::AddMarker>(m);
         EXPECT_EQ(v.tick, 12);
         EXPECT_EQ(v.label, "Intro");
         EXPECT_EQ(v.colour, "teal");
       }},
      {"marker removed", [](GlobalHolder& g) { g.get<TimelineStore>().on_marker_removed("8"); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::RemoveMarker>(m).marker, "8"); }},
      {"marker set", [](GlobalHolder& g) { g.get<TimelineStore>().on_marker_set("7", 90, "Intro", "red"); },
       [](worker::WorkerMsg& m) {
         auto& v = as<msg::SetMarker>(m);
         EXPECT_EQ(v.marker, "7");
         EXPECT_EQ(v.tick, 90);
         EXPECT_EQ(v.label, "Intro");
         EXPECT_EQ(v.colour, "red");
       }},
      {"copy", [](GlobalHolder& g) { g.get<EditorStore>().on_clips_copied(kIdList); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::CopyClips>(m).clips, kIds); }},
      {"paste", [](GlobalHolder& g) { g.get<EditorStore>().on_paste_at(120); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::Paste>(m).tick, 120); }},
      {"duplicate", [](GlobalHolder& g) { g.get<EditorStore>().on_clips_duplicated(kIdList); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::DuplicateClips>(m).clips, kIds); }},
      {"unlink", [](GlobalHolder& g) { g.get<EditorStore>().on_clips_unlinked(kIdList); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::UnlinkClips>(m).clips, kIds); }},
      {"duck-source flag",
       [](GlobalHolder& g) { g.get<EditorStore>().on_track_flag_toggled("2", "duck-source", true); },
       [](worker::WorkerMsg& m) {
         auto& v = as<msg::SetTrackFlag>(m);
         EXPECT_EQ(v.track, "2");
         EXPECT_EQ(v.flag, 3);
         EXPECT_TRUE(v.value);
       }},
      {"track removed", [](GlobalHolder& g) { g.get<EditorStore>().on_track_removed("2"); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::RemoveTrack>(m).track, "2"); }},
      {"track moved", [](GlobalHolder& g) { g.get<EditorStore>().on_track_moved("2", 0); },
       [](worker::WorkerMsg& m) {
         EXPECT_EQ(as<msg::MoveTrack>(m).track, "2");
         EXPECT_EQ(as<msg::MoveTrack>(m).index, 0);
       }},
      {"track renamed as typed", [](GlobalHolder& g) { g.get<EditorStore>().on_track_renamed("2", "  B-roll "); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::RenameTrack>(m).name, "  B-roll "); }},
      {"track renamed empty", [](GlobalHolder& g) { g.get<EditorStore>().on_track_renamed("2", ""); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::RenameTrack>(m).name, ""); }},
      // Session callbacks.
      {"playhead", [](GlobalHolder& g) { g.get<EditorStore>().on_playhead_changed(48); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::RenderFrame>(m).tick, 48); }},
      {"hover", [](GlobalHolder& g) { g.get<EditorStore>().on_hover_preview(300); },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::RenderFrame>(m).tick, 300); }},
      {"hover ended shows the playhead",
       [](GlobalHolder& g) {
         g.get<TimelineStore>().set_playhead(61);
         g.get<EditorStore>().on_hover_preview_ended();
       },
       [](worker::WorkerMsg& m) { EXPECT_EQ(as<msg::RenderFrame>(m).tick, 61); }},
      {"viewport in physical pixels", [](GlobalHolder& g) { g.get<PreviewStore>().viewport_changed(640.25F, 360.0F); },
       [](worker::WorkerMsg& m) {
         EXPECT_EQ(as<msg::SetViewport>(m).width, 1281U);  // 640.25 x 2 = 1280.5, half away from zero
         EXPECT_EQ(as<msg::SetViewport>(m).height, 720U);
       }},
      {"magnet", [](GlobalHolder& g) { g.get<EditorStore>().on_main_magnet_changed(false); },
       [](worker::WorkerMsg& m) { EXPECT_FALSE(as<msg::SetMainMagnet>(m).enabled); }},
      {"undo", [](GlobalHolder& g) { g.get<EditorStore>().on_undo(); },
       [](worker::WorkerMsg& m) { EXPECT_TRUE(m.is<msg::Undo>()); }},
      {"redo", [](GlobalHolder& g) { g.get<EditorStore>().on_redo(); },
       [](worker::WorkerMsg& m) { EXPECT_TRUE(m.is<msg::Redo>()); }},
      {"media deleted", [](GlobalHolder& g) { g.get<EditorStore>().on_media_deleted("14", true); },
       [](worker::WorkerMsg& m) {
         EXPECT_EQ(as<msg::RemoveMedia>(m).media, "14");
         EXPECT_TRUE(as<msg::RemoveMedia>(m).with_clips);
       }},
  };
}

class EditHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    install_timeline_edit_handlers(globals, *inbox.handle);
    install_editor_session_handlers(globals, *inbox.handle, {.gate = gate, .scale = [] { return 2.0F; }});
  }
  GlobalHolder globals;
  testing::WorkerInbox inbox;
  std::shared_ptr<InteractionGate> gate = std::make_shared<InteractionGate>();
};

TEST_F(EditHandlersTest, EachCallbackQueuesItsOneRequest) {
  for (auto& row : edit_cases()) {
    SCOPED_TRACE(row.name);
    row.invoke(globals);
    auto sent = inbox.drain();
    ASSERT_EQ(sent.size(), 1U);
    row.check(sent.front());
  }
}

TEST_F(EditHandlersTest, UnknownTrackFlagsAreLoggedAndNotSent) {
  for (const char* name : {"Muted", "duck_source", "", "enabled "}) {
    SCOPED_TRACE(name);
    core::log::Capture log;
    globals.get<EditorStore>().on_track_flag_toggled("2", name, true);
    EXPECT_TRUE(inbox.drain().empty());
    const auto event = log.first("ignoring unknown track flag");
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->level, core::log::Level::Error);
    EXPECT_EQ(event->field("flag"), std::string_view(name));
  }
  for (const auto& [name, kind] :
       std::vector<std::pair<const char*, int>>{{"enabled", 0}, {"muted", 1}, {"locked", 2}}) {
    EXPECT_EQ(track_flag_kind(name), kind) << name;
  }
}

TEST_F(EditHandlersTest, AScrubMarksTheGateBusyAndHoverDoesNot) {
  const auto now = InteractionGate::Clock::now();
  EXPECT_FALSE(gate->busy(now));
  globals.get<EditorStore>().on_hover_preview(10);
  EXPECT_EQ(gate->last_scrub_ms.load(), InteractionGate::kNever);
  globals.get<EditorStore>().on_playhead_changed(10);
  EXPECT_TRUE(gate->busy(InteractionGate::Clock::now()));
  EXPECT_FALSE(gate->busy(InteractionGate::Clock::now() + std::chrono::milliseconds(600)));
  gate->playback_active = true;
  EXPECT_TRUE(gate->busy(InteractionGate::Clock::now() + std::chrono::seconds(5)));
}

TEST(PhysicalPixels, RoundsAndSaturates) {
  struct Row {
    float logical;
    float scale;
    std::uint32_t expected;
  };
  for (const Row& row : std::vector<Row>{{100.0F, 1.5F, 150U},
                                         {0.5F, 1.0F, 1U},
                                         {-3.0F, 1.0F, 0U},
                                         {std::nanf(""), 1.0F, 0U},
                                         {5e9F, 1.0F, 4294967295U},
                                         {0.0F, 2.0F, 0U}}) {
    EXPECT_EQ(physical_pixels(row.logical, row.scale), row.expected) << row.logical << " x " << row.scale;
  }
}

TEST_F(EditHandlersTest, AfterTheWorkerHasGoneCallbacksDoNothing) {
  inbox.receiver.reset();
  globals.get<EditorStore>().on_clips_deleted(kIdList);
  globals.get<EditorStore>().on_undo();
  globals.get<TimelineStore>().on_marker_removed("1");
}

}  // namespace
}  // namespace velmora::ui
