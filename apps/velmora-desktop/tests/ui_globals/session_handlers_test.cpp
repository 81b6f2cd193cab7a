// The launch screen's road: the project list, new/open/delete, rename and
// save, the canvas and export dialogs' requests, and closing.
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include "draft_fixture.hpp"
#include "qt_app.hpp"
#include "ui_globals/app_state.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/window_backend.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "wiring/editor_session_handlers.hpp"
#include "wiring/project_handlers.hpp"
#include "wiring_fixture.hpp"

namespace velmora::ui {
namespace {

using testing::run_until;

namespace msg = worker::msg;
using namespace std::chrono_literals;

using testing::fixture_draft;

QString row_field(const QVariant& row, const char* key) {
  return row.toMap().value(QString::fromLatin1(key)).toString();
}

class SessionHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    older = fixture_draft(drafts.path(), "Holiday", 3h);
    newer = fixture_draft(drafts.path(), "Birthday", 90s);
    install_project_handlers(
        globals, *inbox.handle,
        {.drafts = {drafts.path()}, .quit = [this] { ++quits; }, .export_default = export_default, .dialogs = dialogs});
    install_editor_session_handlers(globals, *inbox.handle, {.dialogs = dialogs});
  }
  QVariantList rows() const { return globals.get<EditorStore>().get_projects()->rows(); }

  test_support::TempDir drafts{"velmora-road-drafts"};
  test_support::TempDir videos{"velmora-road-videos"};
  std::filesystem::path export_default = videos.path() / "untitled.mp4";
  std::filesystem::path older, newer;
  GlobalHolder globals;
  testing::WorkerInbox inbox;
  int quits = 0;
  std::shared_ptr<testing::FakeDialogs> dialogs = std::make_shared<testing::FakeDialogs>();
};

TEST_F(SessionHandlersTest, TheListShowsTheDraftsNewestFirst) {
  const QVariantList listed = rows();
  ASSERT_EQ(listed.size(), 2);
  EXPECT_EQ(row_field(listed[0], "name"), QStringLiteral("Birthday"));
  EXPECT_EQ(row_field(listed[0], "modified"), QStringLiteral("1 minute ago"));
  EXPECT_EQ(row_field(listed[0], "path"), QString::fromStdString(newer.string()));
  EXPECT_EQ(row_field(listed[1], "name"), QStringLiteral("Holiday"));
  EXPECT_EQ(row_field(listed[1], "modified"), QStringLiteral("3 hours ago"));
  EXPECT_TRUE(inbox.drain().empty());
}

TEST_F(SessionHandlersTest, NewAndOpenSendTheLeadingSaveOnlyFromTheEditor) {
  struct Row {
    const char* name;
    bool launch_screen;
    bool open;  // else new
    std::vector<std::size_t> expected;
  };
  const std::size_t save = worker::WorkerMsg(msg::Save{}).index();
  const std::size_t fresh = worker::WorkerMsg(msg::NewProject{}).index();
  const std::size_t open = worker::WorkerMsg(msg::Open{}).index();
  for (const Row& row : std::vector<Row>{{"new from the editor", false, false, {save, fresh, save}},
                                         {"new from the launch screen", true, false, {fresh, save}},
                                         {"open from the editor", false, true, {save, open}},
                                         {"open from the launch screen", true, true, {open}}}) {
    SCOPED_TRACE(row.name);
    globals.get<AppState>().set_launch_screen_open(row.launch_screen);
    if (row.open) {
      globals.get<EditorStore>().on_open_project_requested(QString::fromStdString(older.string()));
    } else {
      globals.get<EditorStore>().on_new_requested();
    }
    auto sent = inbox.drain();
    std::vector<std::size_t> kinds;
    for (const auto& m : sent) kinds.push_back(m.index());
    ASSERT_EQ(kinds, row.expected);
    if (row.open) {
      EXPECT_EQ(sent.back().get_if<msg::Open>()->path, older);
    } else {
      // The new project is saved into a draft made for it, the only new one.
      const auto& into = sent.back().get_if<msg::Save>()->path;
      ASSERT_TRUE(into.has_value());
      EXPECT_EQ(into->filename(), std::filesystem::path(storage::kProjectFileName));
      EXPECT_EQ(into->parent_path().parent_path(), drafts.path());
      EXPECT_TRUE(std::filesystem::is_directory(into->parent_path()));
      std::filesystem::remove_all(into->parent_path());
    }
    if (!row.open && !row.launch_screen) {
      EXPECT_FALSE(sent.front().get_if<msg::Save>()->path.has_value());
    }
    // Sessions are changed by the worker's publication, not here.
    EXPECT_EQ(globals.get<AppState>().get_launch_screen_open(), row.launch_screen);
  }
}

TEST_F(SessionHandlersTest, NewWithoutADraftsFolderLogsAndSendsNothing) {
  std::filesystem::remove_all(drafts.path());
  std::ofstream(drafts.path()) << "a file where the folder should be";
  globals.get<AppState>().set_launch_screen_open(false);
  core::log::Capture log;
  globals.get<EditorStore>().on_new_requested();
  EXPECT_TRUE(inbox.drain().empty());
  const auto errors = log.find([](const core::log::Event& e) {
    return e.level == core::log::Level::Error && e.message.starts_with("couldn't create a new project: ");
  });
  EXPECT_EQ(errors.size(), 1U);
  std::filesystem::remove(drafts.path());
  std::filesystem::create_directory(drafts.path());
}

TEST_F(SessionHandlersTest, CloseLeavesTheEditorThenQuits) {
  globals.get<AppState>().set_launch_screen_open(false);
  fixture_draft(drafts.path(), "Third", 10s);
  globals.get<WindowBackend>().close();
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  ASSERT_TRUE(sent[0].is<msg::Save>());
  EXPECT_FALSE(sent[0].get_if<msg::Save>()->path.has_value());
  EXPECT_TRUE(globals.get<AppState>().get_launch_screen_open());
  EXPECT_EQ(rows().size(), 3);
  EXPECT_EQ(quits, 0);
  globals.get<WindowBackend>().close();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(inbox.drain().empty());
}

TEST_F(SessionHandlersTest, DeletingTheHeldDraftWaitsUntilTheWorkerLeftIt) {
  struct Row {
    const char* name;
    bool worker_agrees;
  };
  for (const Row& row : std::vector<Row>{{"refused", false}, {"left", true}}) {
    SCOPED_TRACE(row.name);
    globals.get<EditorStore>().set_project_file_path(QString::fromStdString(newer.string()));
    core::log::Capture log;
    globals.get<EditorStore>().on_delete_project_requested(QString::fromStdString(newer.string()));
    auto sent = inbox.drain();
    ASSERT_EQ(sent.size(), 1U);
    auto* request = sent[0].get_if<msg::NewProjectRpc>();
    ASSERT_NE(request, nullptr);
    testing::run_posted();
    EXPECT_TRUE(std::filesystem::exists(newer));  // not before the worker answers
    if (row.worker_agrees) {
      ASSERT_TRUE(request->reply.send(worker::NewProjectRpcResult{}).has_value());
      ASSERT_TRUE(run_until([&] { return !std::filesystem::exists(newer); }));
      ASSERT_EQ(rows().size(), 1);
      EXPECT_EQ(row_field(rows()[0], "name"), QStringLiteral("Holiday"));
    } else {
      ASSERT_TRUE(request->reply.send(std::unexpected(std::string("pending edits could not be saved"))).has_value());
      ASSERT_TRUE(run_until([&] { return log.count(core::log::Level::Error) == 1; }));
      EXPECT_TRUE(std::filesystem::exists(newer));
      EXPECT_EQ(rows().size(), 2);
    }
  }

  // A draft the worker does not hold goes at once, named by path or by id.
  const std::string id = older.parent_path().filename().string();
  globals.get<EditorStore>().on_delete_project_requested(QString::fromStdString(id));
  EXPECT_TRUE(inbox.drain().empty());
  EXPECT_FALSE(std::filesystem::exists(older));
  EXPECT_TRUE(rows().isEmpty());
}

TEST_F(SessionHandlersTest, ProjectCanvasAndExportRequests) {
  auto& editor = globals.get<EditorStore>();
  auto& exports = globals.get<ExportBackend>();
  editor.on_rename_project(QStringLiteral("\u2003 Trip\t"));
  editor.on_rename_project(QStringLiteral(" \n "));
  editor.on_save_requested(true);
  globals.get<CanvasBackend>().set_canvas(9, QColor(10, 20, 30, 40));
  exports.start(QStringLiteral("/out/a.mp4"), 1080, 0);
  exports.start(QStringLiteral("/out/b.mp4"), -1, 30);
  exports.cancel();
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 6U);
  EXPECT_EQ(sent[0].get_if<msg::RenameProject>()->name, "Trip");
  EXPECT_FALSE(sent[1].get_if<msg::Save>()->path.has_value());
  const auto* canvas = sent[2].get_if<msg::SetCanvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->aspect, 9);
  EXPECT_EQ(canvas->background, (std::array<std::uint8_t, 3>{10, 20, 30}));
  const auto& first = sent[3].get_if<msg::StartExport>()->request;
  EXPECT_EQ(first.path, "/out/a.mp4");
  EXPECT_EQ(first.height, 1080U);
  EXPECT_FALSE(first.fps.has_value());
  const auto& second = sent[4].get_if<msg::StartExport>()->request;
  EXPECT_FALSE(second.height.has_value());
  EXPECT_EQ(second.fps, 30);
  EXPECT_TRUE(sent[5].is<msg::CancelExport>());
}

TEST_F(SessionHandlersTest, TheUnconfirmedDefaultNeverReplacesAFile) {
  auto& exports = globals.get<ExportBackend>();
  const QString shown = QString::fromStdString(export_default.string());
  EXPECT_EQ(exports.get_output_path(), shown);
  struct Row {
    const char* existing;
    const char* expected;
  };
  for (const Row& row : std::vector<Row>{
           {nullptr, "untitled.mp4"}, {"untitled.mp4", "untitled (1).mp4"}, {"untitled (1).mp4", "untitled (2).mp4"}}) {
    SCOPED_TRACE(row.expected);
    if (row.existing != nullptr) std::ofstream(videos.path() / row.existing) << "x";
    exports.start(shown, 0, 0);
    auto sent = inbox.drain();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].get_if<msg::StartExport>()->request.path, videos.path() / row.expected);
    EXPECT_EQ(exports.get_output_path(), QString::fromStdString((videos.path() / row.expected).string()));
  }
  // A destination the user typed or picked is theirs to replace.
  exports.start(QString::fromStdString((videos.path() / "untitled (1).mp4").string()), 0, 0);
  EXPECT_EQ(inbox.drain()[0].get_if<msg::StartExport>()->request.path, videos.path() / "untitled (1).mp4");
}

TEST_F(SessionHandlersTest, RevealingAMissingExportLogsTheFailure) {
  core::log::Capture log;
  globals.get<ExportBackend>().set_output_path(QString::fromStdString((videos.path() / "gone" / "x.mp4").string()));
  globals.get<ExportBackend>().reveal_output_clicked();
  const auto event = log.first("failed to reveal export output");
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->level, core::log::Level::Error);
  EXPECT_TRUE(event->field("error").has_value());
  EXPECT_TRUE(inbox.drain().empty());
}

TEST_F(SessionHandlersTest, OpenCopiesTheChosenFileIntoADraftAndOpensIt) {
  const std::filesystem::path outside = videos.path() / "trip.velmora";
  std::ofstream(outside) << "{}";
  globals.get<EditorStore>().on_open_requested();
  ASSERT_EQ(dialogs->asked.size(), 1U);
  EXPECT_EQ(dialogs->asked[0].kind, QStringLiteral("open"));
  ASSERT_EQ(dialogs->asked[0].filters.size(), 1U);
  EXPECT_EQ(dialogs->asked[0].filters[0].name, QStringLiteral("Velmora project"));
  EXPECT_EQ(dialogs->asked[0].filters[0].extensions, QStringList{QStringLiteral("velmora")});
  EXPECT_TRUE(inbox.drain().empty());  // nothing before the answer

  dialogs->answer_paths({outside});
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);  // the launch screen shows: no leading save
  const auto* open = sent[0].get_if<msg::Open>();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->path.parent_path().parent_path(), drafts.path());
  EXPECT_TRUE(std::filesystem::exists(open->path));
  EXPECT_TRUE(std::filesystem::exists(outside));  // only read

  // Cancelled: nothing; unreadable: logged, nothing sent.
  globals.get<EditorStore>().on_open_requested();
  dialogs->answer_paths({});
  core::log::Capture log;
  globals.get<EditorStore>().on_open_requested();
  dialogs->answer_paths({videos.path() / "missing.velmora"});
  EXPECT_TRUE(inbox.drain().empty());
  EXPECT_EQ(log.find([](const core::log::Event& e) { return e.message.starts_with("couldn't import "); }).size(), 1U);
}

TEST_F(SessionHandlersTest, ImportSendsOneRequestPerChosenFile) {
  globals.get<EditorStore>().on_import_clicked();
  ASSERT_EQ(dialogs->asked.size(), 1U);
  EXPECT_EQ(dialogs->asked[0].kind, QStringLiteral("open many"));
  const auto& filters = dialogs->asked[0].filters;
  ASSERT_EQ(filters.size(), 4U);
  EXPECT_EQ(filters[0].name, QStringLiteral("Media"));
  EXPECT_EQ(filters[0].extensions.size(), 15);
  EXPECT_EQ(filters[1].name, QStringLiteral("Video"));
  EXPECT_EQ(filters[1].extensions.join(QLatin1Char(' ')), QStringLiteral("mp4 mov mkv webm m4v"));
  EXPECT_EQ(filters[2].name, QStringLiteral("Audio"));
  EXPECT_EQ(filters[2].extensions.join(QLatin1Char(' ')), QStringLiteral("mp3 wav m4a aac flac ogg"));
  EXPECT_EQ(filters[3].name, QStringLiteral("Images"));
  EXPECT_EQ(filters[3].extensions.join(QLatin1Char(' ')), QStringLiteral("png jpg jpeg webp"));
  dialogs->answer_paths({"/m/a.mp4", "/m/b.wav"});
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[0].get_if<msg::Import>()->path, "/m/a.mp4");
  EXPECT_EQ(sent[1].get_if<msg::Import>()->path, "/m/b.wav");
}

TEST_F(SessionHandlersTest, RelinkSendsTheChosenFileOrFolder) {
  auto& editor = globals.get<EditorStore>();
  editor.on_relink_media_requested(QStringLiteral("12"));
  EXPECT_EQ(dialogs->asked.back().kind, QStringLiteral("open"));
  EXPECT_EQ(dialogs->asked.back().filters.size(), 4U);
  dialogs->answer_paths({"/m/found.mp4"});
  editor.on_relink_media_requested(QStringLiteral("13"));
  dialogs->answer_paths({});
  editor.on_relink_folder_requested();
  EXPECT_EQ(dialogs->asked.back().kind, QStringLiteral("folder"));
  dialogs->answer_path(std::filesystem::path("/m/library"));
  editor.on_relink_folder_requested();
  dialogs->answer_path(std::nullopt);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[0].get_if<msg::RelinkMedia>()->media, "12");
  EXPECT_EQ(sent[0].get_if<msg::RelinkMedia>()->path, "/m/found.mp4");
  EXPECT_EQ(sent[1].get_if<msg::RelinkFolder>()->folder, "/m/library");
}

TEST_F(SessionHandlersTest, BrowsingConfirmsTheExportDestination) {
  auto& exports = globals.get<ExportBackend>();
  std::ofstream(export_default) << "an earlier export";
  exports.browse_output_clicked();
  ASSERT_EQ(dialogs->asked.size(), 1U);
  EXPECT_EQ(dialogs->asked[0].start_folder, videos.path());
  EXPECT_EQ(dialogs->asked[0].proposed_name, QStringLiteral("untitled.mp4"));
  EXPECT_EQ(dialogs->asked[0].filters[0].name, QStringLiteral("MP4 video"));
  // The user picked the default itself and confirmed replacing it.
  dialogs->answer_path(export_default);
  exports.start(exports.get_output_path(), 0, 0);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].get_if<msg::StartExport>()->request.path, export_default);

  exports.browse_output_clicked();
  dialogs->answer_path(std::nullopt);  // cancelled
  EXPECT_EQ(exports.get_output_path(), QString::fromStdString(export_default.string()));
}

TEST(ZenityArguments, FiltersAndProposedNames) {
  EXPECT_EQ(
      zenity_open_arguments(false, {{QStringLiteral("Velmora project"), {QStringLiteral("velmora")}}}),
      (QStringList{QStringLiteral("--file-selection"), QStringLiteral("--file-filter=Velmora project | *.velmora")}));
  EXPECT_EQ(zenity_open_arguments(true, {}),
            (QStringList{QStringLiteral("--file-selection"), QStringLiteral("--multiple"),
                         QStringLiteral("--separator=\n")}));
  EXPECT_EQ(
      zenity_save_arguments("/v", QStringLiteral("a b.mp4"), {{QStringLiteral("MP4 video"), {QStringLiteral("mp4")}}}),
      (QStringList{QStringLiteral("--file-selection"), QStringLiteral("--save"), QStringLiteral("--confirm-overwrite"),
                   QStringLiteral("--filename=/v/a b.mp4"), QStringLiteral("--file-filter=MP4 video | *.mp4")}));
}

TEST(ZenityDialogs, WithoutZenityTheAnswerIsEmptyAndLogged) {
  testing::app();
  test_support::TempDir empty_path("velmora-no-zenity");
  const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", empty_path.path().c_str(), 1);
  core::log::Capture log;
  std::optional<FileDialogs::Paths> answer;
  {
    auto dialogs = zenity_file_dialogs();
    dialogs->open_files(false, {}, [&answer](FileDialogs::Paths chosen) { answer = std::move(chosen); });
    EXPECT_TRUE(run_until([&] { return answer.has_value(); }));
  }
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->empty());
  EXPECT_TRUE(log.first("file dialog could not be shown").has_value());
}

}  // namespace
}  // namespace velmora::ui
