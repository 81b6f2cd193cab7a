// The interaction roads end to end without panels, on the real preview worker
// (only the renderer stood in for): a question answered by a callback on the
// projected sequence, the answer sent through the edit callbacks as the
// timeline and preview send it, the worker applies it, and the next
// projection shows it. A clip drag, a trim, a marquee, a transform gesture
// and a motion-path edit.
#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QVariantMap>

#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "wiring/road.hpp"
#include "worker_fixture.hpp"

namespace velmora::ui {
namespace {

namespace p = projection;
using namespace std::chrono_literals;

constexpr float kRoadViewW = 960.0F;
constexpr float kRoadViewH = 540.0F;

struct Placed {
  p::Clip clip;
  p::Text track_id;
  std::int32_t row = 0;
};

class InteractionRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    auto started = start_road(globals, {.drafts = {drafts.path()},
                                        .quit = [] {},
                                        .make_renderer = [state = renderer]() -> engine::RendererResult {
                                          return std::make_unique<worker::testing::FakeRenderer>(state);
                                        },
                                        .export_default = drafts.path() / "untitled.mp4"});
    ASSERT_TRUE(started) << started.error();
    handles = std::move(*started);
    ASSERT_TRUE(testing::run_until([&] { return editor().get_projection_epoch() >= 1; }, 5000));

    // Two clips of one imported file on the main track: a at 0, b at 400.
    worker::testing::write_file(media_file.path());
    worker().import(media_file.path());
    ASSERT_TRUE(testing::run_until([&] { return editor().get_project().media.size() == 1; }, 5000));
    const QString media = editor().get_project().media.at(0).value<Media>().id;
    ASSERT_TRUE(worker().send(worker::msg::AddClip{media.toStdString(), "", 0, 0, false}));
    ASSERT_TRUE(testing::run_until([&] { return clip_count() == 1; }, 5000));
    const Placed a = only_clip();
    ASSERT_TRUE(worker().send(worker::msg::AddClip{media.toStdString(), a.track_id.str(), 400, a.row, false}));
    ASSERT_TRUE(testing::run_until([&] { return clip_count() == 2; }, 5000));
    a_id = a.clip.id.str();
    for (const p::Track& track : sequence().tracks) {
      for (const p::Clip& clip : track.clips) {
        if (clip.id.view() != a_id) b_id = clip.id.str();
      }
    }
    ASSERT_EQ(find(b_id)->clip.span.start.value, 400);
    length = find(a_id)->clip.span.duration.value;
    ASSERT_GT(length, 100);
    ASSERT_LT(length, 400);
  }

  void TearDown() override {
    // Every sender goes before the worker is stopped: ours and the handlers'.
    own_handle.reset();
    globals_owner.reset();
    EXPECT_TRUE(stop_road(std::move(handles)));
  }

  EditorStore& editor() { return globals.get<EditorStore>(); }
  worker::WorkerHandle& worker() {
    if (!own_handle) own_handle.emplace(handles.preview_worker->handle());
    return *own_handle;
  }
  p::Sequence sequence() { return plain_of(editor().get_project().sequence); }
  Sequence face() { return editor().get_project().sequence; }
  std::size_t clip_count() {
    std::size_t n = 0;
    for (const p::Track& track : sequence().tracks) n += track.clips.size();
    return n;
  }
  std::optional<Placed> find(const std::string& id) {
    std::int32_t row = 0;
    for (const p::Track& track : sequence().tracks) {
      for (const p::Clip& clip : track.clips) {
        if (clip.id.view() == id) return Placed{clip, track.id, row};
      }
      ++row;
    }
    return std::nullopt;
  }
  Placed only_clip() {
    std::int32_t row = 0;
    for (const p::Track& track : sequence().tracks) {
      if (!track.clips.empty()) return {track.clips[0], track.id, row};
      ++row;
    }
    return {};
  }
  // Waits for a projection in which `holds` is true of the clip.
  template <class Holds>
  bool projected(const std::string& id, Holds holds) {
    return testing::run_until(
        [&] {
          const auto placed = find(id);
          return placed && holds(placed->clip);
        },
        5000);
  }

  test_support::TempDir drafts{"velmora-interaction-road"};
  worker::testing::TempDirFile media_file{"velmora-interaction-media", "take.mp4"};
  std::shared_ptr<worker::testing::FakeRendererState> renderer = std::make_shared<worker::testing::FakeRendererState>();
  std::unique_ptr<GlobalHolder> globals_owner = std::make_unique<GlobalHolder>();
  GlobalHolder& globals = *globals_owner;
  EngineHandles handles;
  std::optional<worker::WorkerHandle> own_handle;
  std::string a_id;
  std::string b_id;
  std::int32_t length = 0;
};

TEST_F(InteractionRoad, AClipDragLandsWhereItWasResolved) {
  const Placed b = *find(b_id);
  // Dragged 95 ticks back, b's start comes within 10 ticks of a's end.
  const QVariantMap drag =
      globals.get<DragBackend>()
          .resolve_clip_drag(face(), b.track_id.str().c_str(), b_id.c_str(), length + 5 - 400, b.row, 9999, 10, false)
          .toMap();
  ASSERT_TRUE(drag.value("valid").toBool());
  EXPECT_TRUE(drag.value("snapped").toBool());
  EXPECT_EQ(drag.value("start").toInt(), length);
  editor().on_clip_moved(b_id.c_str(), drag.value("track_id").toString(), drag.value("track_index").toInt(),
                         drag.value("start").toInt(), drag.value("insert").toBool());
  EXPECT_TRUE(projected(b_id, [&](const p::Clip& c) { return c.span.start.value == length; }))
      << find(b_id)->clip.span.start.value;
}

TEST_F(InteractionRoad, ATrimChangesTheClipAsResolved) {
  const Placed b = *find(b_id);
  // b's end edge 30 ticks in, with the main track's magnet on as the worker
  // has it (a start trim there would ripple b back to where it started).
  const ClipTrimResolution trim = globals.get<DragBackend>().resolve_clip_trim(
      face(), b.track_id.str().c_str(), b_id.c_str(), false, -30, 9999, 0, false, true);
  ASSERT_TRUE(trim.valid);
  EXPECT_EQ(trim.new_start, 400);
  EXPECT_EQ(trim.new_duration, length - 30);
  editor().on_clip_trimmed(b_id.c_str(), trim.new_start, trim.new_duration);
  EXPECT_TRUE(projected(b_id, [&](const p::Clip& c) {
    return c.span.start.value == trim.new_start && c.span.duration.value == trim.new_duration;
  }));
}

// The resolution reports the moved head edge, which the trim overlay draws
// and the worker reads as a start trim; on the magnetic main track the worker
// then ripples, so the clip keeps its start and only its content and length
// change.
TEST_F(InteractionRoad, AMagneticStartTrimKeepsTheClipWhereItStarted) {
  const Placed b = *find(b_id);
  const ClipTrimResolution trim = globals.get<DragBackend>().resolve_clip_trim(
      face(), b.track_id.str().c_str(), b_id.c_str(), true, 30, 9999, 0, false, true);
  ASSERT_TRUE(trim.valid);
  EXPECT_EQ(trim.new_start, 430);
  EXPECT_EQ(trim.new_duration, length - 30);
  editor().on_clip_trimmed(b_id.c_str(), trim.new_start, trim.new_duration);
  EXPECT_TRUE(projected(b_id, [&](const p::Clip& c) {
    return c.span.start.value == 400 && c.span.duration.value == trim.new_duration;
  })) << find(b_id)->clip.span.start.value;
}

TEST_F(InteractionRoad, AMarqueeSelectsWhatTheDeleteRemoves) {
  const Placed b = *find(b_id);
  // A band over b's row from tick 380 onward catches b alone.
  const SelectionUpdate band = globals.get<SelectionBackend>().resolve_marquee(
      face(), 380, 5000, static_cast<float>(b.row) - 0.5F, static_cast<float>(b.row) + 0.5F, true);
  EXPECT_EQ(band.ids, QStringList{QString::fromStdString(b_id)});
  EXPECT_EQ(band.clip_id, QString::fromStdString(b_id));
  editor().on_clips_deleted(band.ids);
  EXPECT_TRUE(testing::run_until([&] { return !find(b_id).has_value(); }, 5000));
  EXPECT_TRUE(find(a_id).has_value());
}

TEST_F(InteractionRoad, ATransformGestureCommitsTheResolvedTransform) {
  auto& preview = globals.get<PreviewBackend>();
  // The clip under the viewport's centre at tick 10 is a.
  const QVariantMap hit = preview.hit_test(face(), 10, 480, 270, kRoadViewW, kRoadViewH, 1, 0, 0).toMap();
  ASSERT_EQ(hit.value("clip_id").toString(), QString::fromStdString(a_id));
  editor().on_preview_gesture_started(a_id.c_str(), 10);
  const QVariantMap r =
      preview.resolve_drag(face(), a_id.c_str(), 10, 480, 270, 528, 246, kRoadViewW, kRoadViewH, 1, 0, 0, 0).toMap();
  ASSERT_TRUE(r.value("valid").toBool());
  const auto f = [&r](const char* name) { return r.value(name).toFloat(); };
  ASSERT_GT(f("position_x"), 0.0F);
  ASSERT_LT(f("position_y"), 0.0F);
  editor().on_preview_transform_overridden(a_id.c_str(), f("position_x") / 2, f("position_y") / 2, f("anchor_x"),
                                           f("anchor_y"), f("scale_x"), f("scale_y"), f("rotation"), f("opacity"), 10);
  editor().on_clip_transform_committed(a_id.c_str(), f("position_x"), f("position_y"), f("anchor_x"), f("anchor_y"),
                                       f("scale_x"), f("scale_y"), f("rotation"), f("opacity"), 10);
  EXPECT_TRUE(projected(a_id, [&](const p::Clip& c) {
    return c.transform_position_x == f("position_x") && c.transform_position_y == f("position_y");
  }));
  // The committed clip is now found where it was dropped.
  const float x = 480 + (528 - 480);
  const float y = 270 + (246 - 270);
  EXPECT_TRUE(preview.selected_contains(face(), a_id.c_str(), 10, x, y, kRoadViewW, kRoadViewH, 1, 0, 0));
}

TEST_F(InteractionRoad, AMotionPathEditMovesTheKeyframeAndItsTangents) {
  namespace msg = worker::msg;
  // Two position keyframes on a.
  for (const auto& [tick, x] : {std::pair{0, 0.0F}, std::pair{60, 0.2F}}) {
    ASSERT_TRUE(worker().send(msg::SetParamKeyframe{.clip = a_id,
                                                    .param = models::ClipParam::position(),
                                                    .tick = tick,
                                                    .value = models::ParamValue::vec2({x, 0.0F}),
                                                    .easing = models::Easing::ease_in_out(),
                                                    .tangents = std::nullopt}));
  }
  ASSERT_TRUE(projected(a_id, [](const p::Clip& c) { return c.kf_position.size() == 2; }));
  const p::ParamKeyframe second = find(a_id)->clip.kf_position[1];

  auto& preview = globals.get<PreviewBackend>();
  const QVariantMap path =
      preview.motion_path(face(), a_id.c_str(), kRoadViewW, kRoadViewH, 1, 0, 0, second.tick, 0, -1, 0, 0, true)
          .toMap();
  ASSERT_TRUE(path.value("visible").toBool());
  ASSERT_EQ(path.value("keyframes").toList().size(), 2);
  const QVariantMap point = path.value("keyframes").toList()[1].toMap();
  // The keyframe's point dragged 24 viewport px down.
  const QVariantMap r =
      preview
          .resolve_motion_path_drag(face(), a_id.c_str(), second.tick, point.value("x").toFloat(),
                                    point.value("y").toFloat() + 24, kRoadViewW, kRoadViewH, 1, 0, 0, 1, second.tick)
          .toMap();
  ASSERT_TRUE(r.value("valid").toBool());
  const float vx = r.value("value_x").toFloat();
  const float vy = r.value("value_y").toFloat();
  EXPECT_NEAR(vx, 0.2F, 1e-4);
  EXPECT_GT(vy, 0.0F);
  preview.motion_path_commit_keyframe(a_id.c_str(), second.tick, vx, vy);
  ASSERT_TRUE(projected(a_id, [&](const p::Clip& c) {
    return c.kf_position.size() == 2 && c.kf_position[1].value_y == vy && c.kf_position[1].value_x == vx;
  }));
  // The easing the keyframe had is kept.
  EXPECT_EQ(find(a_id)->clip.kf_position[1].easing, second.easing);

  preview.motion_path_commit_tangents(a_id.c_str(), second.tick, 0.1F, 0.0F, -0.1F, 0.05F);
  EXPECT_TRUE(projected(a_id, [&](const p::Clip& c) {
    const p::ParamKeyframe& k = c.kf_position[1];
    return k.has_tangents && k.tangent_out_x == 0.1F && k.tangent_in_x == -0.1F && k.tangent_in_y == 0.05F;
  }));
}

}  // namespace
}  // namespace velmora::ui
