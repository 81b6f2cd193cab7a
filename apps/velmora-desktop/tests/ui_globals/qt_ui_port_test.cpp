#include <limits>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QMetaProperty>
#include <QtCore/QThread>

#include "qt_app.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "ui_globals/view_globals.hpp"
#include "velmora/storage/drafts.hpp"
#include "wiring/qt_ui_port.hpp"
#include "worker_fixture.hpp"

namespace velmora::ui {
namespace {

using testing::run_posted;

worker::PreviewFrame solid_frame(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
  worker::PreviewFrame frame;
  frame.width = width;
  frame.height = height;
  worker::PixelBytes bytes(std::size_t{width} * height * 4, value);
  for (std::size_t alpha = 3; alpha < bytes.size(); alpha += 4) bytes[alpha] = 255;  // opaque grey
  frame.pixels = std::make_shared<const worker::PixelBytes>(std::move(bytes));
  return frame;
}

class QtUiPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    gate = UiLoopGate::open_on_application();
    holder = std::make_unique<GlobalHolder>();
    port = std::make_shared<QtUiPort>(*holder, gate, [this](const worker::Projection& projection) {
      builder_thread = std::this_thread::get_id();
      projection::Project project;
      project.name = projection.project.name;
      return project;
    });
  }

  std::shared_ptr<UiLoopGate> gate;
  std::unique_ptr<GlobalHolder> holder;
  std::shared_ptr<QtUiPort> port;
  std::thread::id builder_thread;
};

TEST_F(QtUiPortTest, ExportStateArrivesClampedOnTheUiThread) {
  worker::ExportState state;
  state.running = true;
  state.frames_done = std::uint64_t{1} << 40;
  state.frames_total = 100;
  state.status_text = "Writing";
  std::thread worker([&] { ASSERT_TRUE(port->post_export_state(state).has_value()); });
  worker.join();
  const auto& exports = holder->get<ExportBackend>();
  EXPECT_FALSE(exports.get_running());  // nothing before the UI loop runs the task
  run_posted();
  EXPECT_TRUE(exports.get_running());
  EXPECT_EQ(exports.get_frames_done(), std::numeric_limits<int>::max());
  EXPECT_EQ(exports.get_frames_total(), 100);
  EXPECT_EQ(exports.get_progress(), 1.0F);
  EXPECT_EQ(exports.get_status_text(), QStringLiteral("Writing"));
}

TEST_F(QtUiPortTest, PostsApplyInPostingOrder) {
  std::thread worker([&] {
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(port->post_session_error("error " + std::to_string(i)).has_value());
    ASSERT_TRUE(port->post_session_epoch().has_value());
    ASSERT_TRUE(port->post_session_epoch().has_value());
  });
  worker.join();
  run_posted();
  EXPECT_EQ(holder->get<EditorStore>().get_session_error(), QStringLiteral("error 3"));
  EXPECT_EQ(holder->get<EditorStore>().get_session_epoch(), 2);
}

TEST_F(QtUiPortTest, KeyframeCommitEpochWrapsAtTheIntRange) {
  auto& editor = holder->get<EditorStore>();
  editor.set_keyframe_commit_epoch(std::numeric_limits<int>::max() - 1);
  std::thread worker([&] {
    ASSERT_TRUE(port->post_keyframe_commit_epoch().has_value());
    ASSERT_TRUE(port->post_keyframe_commit_epoch().has_value());
  });
  worker.join();
  EXPECT_EQ(editor.get_keyframe_commit_epoch(), std::numeric_limits<int>::max() - 1);
  run_posted();
  EXPECT_EQ(editor.get_keyframe_commit_epoch(), std::numeric_limits<int>::min());
}

TEST_F(QtUiPortTest, ProjectionIsBuiltOnTheWorkerAndSwappedInWhole) {
  auto& editor = holder->get<EditorStore>();
  editor.set_projection_epoch(std::numeric_limits<int>::max() - 1);
  worker::Projection projection;
  projection.project.name = "Holiday";
  projection.missing_media = {models::MediaId(3), models::MediaId(4)};
  projection.can_undo = true;
  projection.project_dirty = true;
  projection.has_project_file = true;
  projection.file_stem = "holiday";
  projection.project_file_path = "/films/holiday.velmora";
  std::thread::id worker_thread;
  std::thread worker([&] {
    worker_thread = std::this_thread::get_id();
    ASSERT_TRUE(port->post_projection(projection).has_value());
    ASSERT_TRUE(port->post_projection(projection).has_value());
  });
  worker.join();
  EXPECT_EQ(builder_thread, worker_thread);
  run_posted();
  EXPECT_EQ(editor.get_project().name, QStringLiteral("Holiday"));
  EXPECT_EQ(editor.get_missing_media_count(), 2);
  EXPECT_TRUE(editor.get_can_undo());
  EXPECT_FALSE(editor.get_can_redo());
  EXPECT_TRUE(editor.get_project_dirty());
  EXPECT_TRUE(editor.get_has_project_file());
  EXPECT_EQ(editor.get_project_name(), QStringLiteral("holiday"));
  EXPECT_EQ(editor.get_project_file_path(), QStringLiteral("/films/holiday.velmora"));
  EXPECT_EQ(editor.get_projection_epoch(), std::numeric_limits<int>::max());  // saturates
}

TEST(ProjectDisplayName, ADraftShowsItsOwnNameNotTheFileStem) {
  const worker::testing::TempDirFile draft("velmora-display-name", "project.velmora");
  worker::testing::write_file(draft.path());
  worker::testing::write_file(draft.dir() / storage::kMetaFileName, R"({"name":"Summer cut"})");
  worker::Projection projection;
  projection.has_project_file = true;
  projection.file_stem = "project";
  projection.project_file_path = draft.path().string();
  EXPECT_EQ(project_display_name(projection), "Summer cut");
  projection.project_file_path = (draft.dir() / "cut.velmora").string();
  projection.file_stem = "cut";
  EXPECT_EQ(project_display_name(projection), "cut");  // not a draft's file
  projection.has_project_file = false;
  projection.file_stem.clear();
  EXPECT_EQ(project_display_name(projection), "");
}

TEST_F(QtUiPortTest, PreviewFrameSharesTheWorkersPixels) {
  const worker::PreviewFrame frame = solid_frame(4, 2, 200);
  ASSERT_TRUE(port->post_preview_frame(frame).has_value());
  run_posted();
  QImage shown = holder->get<PreviewStore>().get_frame();
  ASSERT_EQ(shown.size(), QSize(4, 2));
  EXPECT_EQ(shown.constBits(), frame.pixels->data());
  EXPECT_EQ(shown.pixelColor(3, 1).red(), 200);
  // A writer gets its own bytes; the shared ones stay as they were.
  shown.setPixelColor(0, 0, QColor(1, 2, 3));
  EXPECT_NE(shown.constBits(), frame.pixels->data());
  EXPECT_EQ((*frame.pixels)[0], 200);
  // Frames whose bytes fall short of their size are not shown at all.
  worker::PreviewFrame short_frame = solid_frame(4, 2, 1);
  short_frame.height = 3;
  EXPECT_TRUE(image_from_frame(short_frame).isNull());
}

TEST_F(QtUiPortTest, GestureFramesThenClearedThenExit) {
  auto& preview = holder->get<PreviewStore>();
  ASSERT_TRUE(port->post_gesture_frames({solid_frame(2, 2, 1), solid_frame(2, 2, 2), std::nullopt}).has_value());
  run_posted();
  EXPECT_TRUE(preview.get_gesture_layers_ready());
  EXPECT_FALSE(preview.get_gesture_has_foreground());
  EXPECT_EQ(preview.get_gesture_sprite().pixelColor(0, 0).red(), 2);
  EXPECT_TRUE(preview.get_gesture_foreground().isNull());
  ASSERT_TRUE(
      port->post_gesture_frames({solid_frame(2, 2, 1), solid_frame(2, 2, 2), solid_frame(2, 2, 3)}).has_value());
  run_posted();
  EXPECT_TRUE(preview.get_gesture_has_foreground());
  ASSERT_TRUE(port->post_gesture_ready_cleared().has_value());
  run_posted();
  EXPECT_FALSE(preview.get_gesture_layers_ready());
  preview.set_gesture_layers_ready(true);
  ASSERT_TRUE(port->post_exit_frame(solid_frame(2, 2, 9), false).has_value());
  run_posted();
  EXPECT_TRUE(preview.get_gesture_layers_ready());
  ASSERT_TRUE(port->post_exit_frame(solid_frame(2, 2, 9), true).has_value());
  run_posted();
  EXPECT_FALSE(preview.get_gesture_layers_ready());
  EXPECT_EQ(preview.get_frame().pixelColor(1, 1).red(), 9);
}

TEST_F(QtUiPortTest, PostAfterTheWindowClosedChangesNothing) {
  ASSERT_TRUE(port->post_session_error("late").has_value());
  holder.reset();  // the window and its globals are gone before the task runs
  run_posted();
  ASSERT_TRUE(port->post_export_state({}).has_value());
  run_posted();
  SUCCEED();  // nothing ran against the destroyed globals (the sanitizer build checks)
}

TEST_F(QtUiPortTest, PostAfterTheLoopEndedFailsWithItsReason) {
  gate->close();
  const auto posted = port->post_preview_frame(solid_frame(1, 1, 0));
  ASSERT_FALSE(posted.has_value());
  EXPECT_EQ(posted.error(), "the UI event loop has ended");
  run_posted();
  EXPECT_TRUE(holder->get<PreviewStore>().get_frame().isNull());
}

// The faces are generated from the records' field lists; a record that
// gained, lost or reordered a field without the faces being regenerated
// fails here.
template <class Face, class Plain>
void expect_face_matches_record(const char* record) {
  std::vector<std::string> record_fields;
  Plain plain{};
  projection::visit_fields(plain, [&](std::string_view name, auto&) { record_fields.emplace_back(name); });
  std::vector<std::string> face_fields;
  const QMetaObject& meta = Face::staticMetaObject;
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) face_fields.emplace_back(meta.property(i).name());
  EXPECT_EQ(face_fields, record_fields) << record;
}

TEST(RecordFaces, MatchTheirRecordsFieldForField) {
#define VELMORA_UI_CHECK_FACE(Record, LIST) expect_face_matches_record<Record, projection::Record>(#Record);
  VELMORA_UI_RECORD_FACES(VELMORA_UI_CHECK_FACE)
#undef VELMORA_UI_CHECK_FACE
}

TEST(RecordFaces, ConvertBothWaysAndForgetTheSourceWhenChanged) {
  projection::Clip clip;
  clip.id = "12";
  clip.timeline_start.value = 48;
  clip.capabilities.extract_audio = true;
  projection::Track track;
  track.id = "3";
  track.kind = projection::TrackKind::Audio;
  track.color = {0x4A, 0x6F, 0xA5, 0xFF};
  track.clips = projection::List<projection::Clip>({clip, clip});
  const Track face = face_of(track);
  EXPECT_EQ(face.id, QStringLiteral("3"));
  EXPECT_EQ(face.kind, 1);
  EXPECT_EQ(face.color, QColor(0x4A, 0x6F, 0xA5));
  ASSERT_EQ(face.clips.size(), 2);
  const Clip clip_face = face.clips.at(1).value<Clip>();
  EXPECT_EQ(clip_face.timeline_start.value, 48);
  EXPECT_TRUE(clip_face.capabilities.extract_audio);
  EXPECT_EQ(face.clips.at(0), face.clips.at(1));  // faces compare by value

  // The face made from a record gives that record back untouched...
  const projection::Track same = plain_of(face);
  EXPECT_TRUE(same.clips.shares_with(track.clips));
  // ...and one changed through its properties (as QML does) is rebuilt.
  Track changed = face;
  const QMetaProperty id_property = Track::staticMetaObject.property(Track::staticMetaObject.indexOfProperty("id"));
  ASSERT_TRUE(id_property.writeOnGadget(&changed, QStringLiteral("9")));
  const projection::Track rebuilt = plain_of(changed);
  EXPECT_EQ(rebuilt.id.str(), "9");
  EXPECT_EQ(rebuilt.kind, projection::TrackKind::Audio);
  ASSERT_EQ(rebuilt.clips.size(), 2U);
  EXPECT_EQ(rebuilt.clips[1].timeline_start.value, 48);
  EXPECT_EQ(rebuilt.color, track.color);
}

}  // namespace
}  // namespace velmora::ui
