// An edit sent to the real preview worker comes back as records in the editor
// store, through the Qt port and the UI event loop. Only the GPU renderer and
// the drafts folder are stood in for.
#include <chrono>

#include <gtest/gtest.h>
#include <QtCore/QDeadlineTimer>

#include "projection/project_projection.hpp"
#include "qt_app.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "wiring/qt_ui_port.hpp"
#include "worker_fixture.hpp"

namespace velmora::ui {
namespace {

using testing::run_until;

TEST(WorkerToEditorStore, AnEditThroughTheWorkerArrivesInTheProject) {
  testing::app();
  GlobalHolder globals;
  auto& editor = globals.get<EditorStore>();
  auto port =
      std::make_shared<QtUiPort>(globals, UiLoopGate::open_on_application(), [](const worker::Projection& projection) {
        return projection::project_to_ui(projection.project, projection.generator_sizes, projection.missing_media);
      });
  worker::WorkerStart start;
  auto renderer = std::make_shared<worker::testing::FakeRendererState>();
  start.make_renderer = [renderer]() -> engine::RendererResult {
    return std::make_unique<worker::testing::FakeRenderer>(renderer);
  };
  start.sink.ui = port;
  start.drafts = std::make_shared<worker::testing::FakeDrafts>();
  auto spawned = worker::PreviewWorker::spawn(std::move(start));
  ASSERT_TRUE(spawned) << spawned.error();
  auto worker = std::move(*spawned);

  // The start-up publication.
  ASSERT_TRUE(run_until([&] { return editor.get_projection_epoch() >= 1; }));
  EXPECT_EQ(editor.get_project().name, QStringLiteral("untitled"));
  EXPECT_TRUE(editor.get_project().media.isEmpty());

  const worker::testing::TempDirFile clip_file("velmora-editor-store", "holiday.mp4");
  worker::testing::write_file(clip_file.path());
  {
    auto handle = worker->handle();  // its sender must be gone before shutdown
    handle.import(clip_file.path());
    ASSERT_TRUE(run_until([&] { return editor.get_project().media.size() == 1; }));
    const Media media = editor.get_project().media.at(0).value<Media>();
    EXPECT_EQ(media.width, 1920);
    EXPECT_EQ(media.duration_label, QStringLiteral("00:10"));
    EXPECT_TRUE(editor.get_can_undo());

    ASSERT_TRUE(handle.send(worker::msg::SetAgentRules{"Keep cuts short"}));
    ASSERT_TRUE(run_until([&] { return editor.get_project().agent_rules == QStringLiteral("Keep cuts short"); }));
    EXPECT_GE(editor.get_projection_epoch(), 3);
  }
  EXPECT_TRUE(worker->shutdown());
}

}  // namespace
}  // namespace velmora::ui
