// The whole road with the real preview worker (only the renderer stood in
// for) and a temporary drafts folder: start-up lists the drafts, New makes
// and opens a draft, an edit through a callback is autosaved, closing returns
// to the launch screen, deleting removes the draft, a second close quits, and
// the worker thread is joined.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QVariantMap>

#include "draft_fixture.hpp"
#include "qt_app.hpp"
#include "ui_globals/app_state.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/window_backend.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "wiring/road.hpp"
#include "worker_fixture.hpp"

namespace velmora::ui {
namespace {

using testing::run_until;

using namespace std::chrono_literals;

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using testing::fixture_draft;

QStringList listed_names(const GlobalHolder& globals) {
  QStringList names;
  for (const QVariant& row : globals.get<EditorStore>().get_projects()->rows()) {
    names.push_back(row.toMap().value(QStringLiteral("name")).toString());
  }
  return names;
}

TEST(Road, StartEditCloseDeleteQuit) {
  testing::app();
  test_support::TempDir drafts("velmora-road");
  fixture_draft(drafts.path(), "Older", 2h);
  fixture_draft(drafts.path(), "Newer", 5min);

  int quits = 0;
  auto renderer = std::make_shared<worker::testing::FakeRendererState>();
  auto globals = std::make_unique<GlobalHolder>();
  auto& state = globals->get<AppState>();
  auto& editor = globals->get<EditorStore>();
  // The window's launch-screen host leaves the launch screen on a new session.
  QObject::connect(&editor, &EditorStore::session_epoch_changed, &state,
                   [&state] { state.set_launch_screen_open(false); });

  auto started = start_road(*globals, {.drafts = {drafts.path()},
                                       .quit = [&quits] { ++quits; },
                                       .make_renderer = [renderer]() -> engine::RendererResult {
                                         return std::make_unique<worker::testing::FakeRenderer>(renderer);
                                       },
                                       .export_default = drafts.path() / "untitled.mp4"});
  ASSERT_TRUE(started) << started.error();
  EXPECT_TRUE(state.get_launch_screen_open());
  // Library drops and clip LUTs are handled; the catalogues start empty.
  EXPECT_TRUE(editor.has_on_clip_dropped_handler());
  EXPECT_TRUE(editor.has_on_generated_dropped_handler());
  EXPECT_TRUE(globals->get<InspectorBackend>().has_set_clip_lut_handler());
  EXPECT_TRUE(globals->get<InspectorBackend>().has_pick_clip_lut_handler());
  {
    core::log::Capture log;
    editor.on_generated_dropped(QStringLiteral("text-preset:neon"), QStringLiteral("1"), 0, 30, 0);
    globals->get<InspectorBackend>().set_clip_lut(QStringLiteral("1"), QStringLiteral("teal"), 1.0F);
    EXPECT_TRUE(log.first("ignoring drop of unknown text preset").has_value());
    EXPECT_TRUE(log.first("set-clip-lut ignored: unknown catalog id").has_value());
  }
  EXPECT_EQ(listed_names(*globals), (QStringList{QStringLiteral("Newer"), QStringLiteral("Older")}));

  // New: a third draft, bound and saved at once; the editor shows it.
  editor.on_new_requested();
  ASSERT_TRUE(run_until([&] { return !state.get_launch_screen_open() && !editor.get_project_file_path().isEmpty(); }));
  testing::run_posted();
  const std::filesystem::path project(editor.get_project_file_path().toStdString());
  EXPECT_EQ(project.parent_path().parent_path(), drafts.path());
  ASSERT_TRUE(run_until([&] { return std::filesystem::exists(project); }));

  // An edit through a callback reaches the project and the autosave writes it.
  const worker::testing::TempDirFile clip("velmora-road-media", "holiday.mp4");
  worker::testing::write_file(clip.path());
  started->preview_worker->handle().import(clip.path());
  ASSERT_TRUE(run_until([&] { return editor.get_project().media.size() == 1; }));
  ASSERT_TRUE(run_until([&] { return file_text(project).find("holiday.mp4") != std::string::npos; }))
      << file_text(project);
  const QString media_id = editor.get_project().media.at(0).value<Media>().id;
  editor.on_media_deleted(media_id, true);
  ASSERT_TRUE(run_until([&] { return editor.get_project().media.isEmpty(); }));
  ASSERT_TRUE(run_until([&] { return file_text(project).find("holiday.mp4") == std::string::npos; }));

  // Close: back to the launch screen with three projects.
  globals->get<WindowBackend>().close();
  EXPECT_TRUE(state.get_launch_screen_open());
  EXPECT_EQ(listed_names(*globals).size(), 3);  // one new draft, no empty leftover
  EXPECT_EQ(quits, 0);

  // Delete the draft the worker still holds: it goes once the worker has
  // left it for a new session, and stays deleted.
  editor.on_delete_project_requested(QString::fromStdString(project.string()));
  ASSERT_TRUE(run_until([&] { return !std::filesystem::exists(project.parent_path()); }));
  // Leaving it made no draft of its own: only the two fixtures are left.
  EXPECT_EQ(listed_names(*globals), (QStringList{QStringLiteral("Newer"), QStringLiteral("Older")}));
  EXPECT_NE(editor.get_project_file_path(), QString::fromStdString(project.string()));
  state.set_launch_screen_open(true);  // the host went back to the launch screen

  // A second close quits; dropping the handlers lets the worker end.
  globals->get<WindowBackend>().close();
  EXPECT_EQ(quits, 1);
  globals.reset();
  EXPECT_TRUE(stop_road(std::move(*started)));
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(std::filesystem::exists(project.parent_path()));
  std::vector<std::string> left;
  const auto listed = storage::list_in_root(drafts.path());
  ASSERT_TRUE(listed.has_value());
  for (const auto& draft : *listed) left.push_back(draft.name);
  EXPECT_EQ(left, (std::vector<std::string>{"Newer", "Older"}));
}

}  // namespace
}  // namespace velmora::ui
