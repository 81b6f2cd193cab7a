// Desktop drags as Qt delivers them: one event with every URL.
#include <gtest/gtest.h>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QWindow>

#include "qt_app.hpp"
#include "ui_globals/app_state.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"
#include "velmora/core/log.hpp"
#include "wiring/desktop_drops.hpp"
#include "wiring_fixture.hpp"

namespace velmora::ui {
namespace {

namespace msg = worker::msg;

class DesktopDropsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    install_desktop_drops(window, globals, *inbox.handle);
    auto& state = globals.get<AppState>();
    // A timeline whose lanes start at (100, 500), 40 px high, 3 px per tick.
    state.set_launch_screen_open(false);
    state.set_timeline_drop_x(100);
    state.set_timeline_drop_y(500);
    state.set_timeline_drop_width(1000);
    state.set_timeline_drop_height(300);
    state.set_timeline_lane_height(40);
    state.set_timeline_origin_x(100);
    state.set_timeline_origin_y(500);
    globals.get<TimelineStore>().set_zoom(3.0F);
  }
  static QMimeData* urls(const QStringList& items) {
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& item : items) list.push_back(QUrl(item));
    data->setUrls(list);
    return data;
  }
  void enter(const QStringList& items, QPoint at) {
    std::unique_ptr<QMimeData> data(urls(items));
    QDragEnterEvent event(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
  }
  void drop(const QStringList& items, QPointF at) {
    std::unique_ptr<QMimeData> data(urls(items));
    QDropEvent event(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
  }
  GlobalHolder globals;
  testing::WorkerInbox inbox;
  QWindow window;
};

TEST_F(DesktopDropsTest, HoverCountsSupportedFilesAndSuggestsTheTrackKind) {
  struct Row {
    const char* name;
    QStringList items;
    bool active;
    int count;
    int kind;
  };
  auto& state = globals.get<AppState>();
  for (const Row& row : std::vector<Row>{
           {"two videos and a wav", {"file:///m/a.mp4", "file:///m/b.MOV", "file:///m/c.wav"}, true, 3, 0},
           {"audio only", {"file:///m/a.wav", "file:///m/b.FLAC"}, true, 2, 1},
           {"text only", {"file:///m/notes.txt"}, false, 0, 0},
           {"web links are not files", {"https://example.org/a.mp4"}, false, 0, 0},
       }) {
    SCOPED_TRACE(row.name);
    enter(row.items, QPoint(40, 60));
    EXPECT_EQ(state.get_os_drop_active(), row.active);
    EXPECT_EQ(state.get_os_drop_file_count(), row.count);
    if (row.active) {
      EXPECT_EQ(state.get_os_drop_track_kind(), row.kind);
      EXPECT_EQ(state.get_os_drop_x(), 40);
    }
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_FALSE(state.get_os_drop_active());
    EXPECT_EQ(state.get_os_drop_file_count(), 0);
    EXPECT_EQ(state.get_os_drop_x(), -1);
  }
  EXPECT_TRUE(inbox.drain().empty());
}

TEST_F(DesktopDropsTest, ADropSendsOneRequestWithTheSupportedFilesAndTheTarget) {
  core::log::Capture log;
  enter({"file:///m/a.mp4", "file:///m/notes.txt", "file:///m/b.wav"}, QPoint(400, 560));
  drop({"file:///m/a.mp4", "file:///m/notes.txt", "https://example.org/x.mp4", "file:///m/b.wav"}, QPointF(400, 560));
  EXPECT_FALSE(globals.get<AppState>().get_os_drop_active());
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  const auto* request = sent[0].get_if<msg::DropFiles>();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->paths, (std::vector<std::filesystem::path>{"/m/a.mp4", "/m/b.wav"}));
  ASSERT_TRUE(request->target.has_value());
  EXPECT_EQ(request->target->tick, 100);  // (400 - 100) / 3
  const auto warned = log.first("ignored unsupported dropped file");
  ASSERT_TRUE(warned.has_value());
  EXPECT_EQ(warned->field("path"), std::string_view("/m/notes.txt"));
  EXPECT_EQ(log.count(core::log::Level::Warn), 1U);

  // Outside the lanes: no target; only unsupported files: nothing sent.
  drop({"file:///m/c.mp4"}, QPointF(10, 10));
  sent = inbox.drain();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_FALSE(sent[0].get_if<msg::DropFiles>()->target.has_value());
  drop({"file:///m/notes.txt"}, QPointF(400, 560));
  EXPECT_TRUE(inbox.drain().empty());
}

}  // namespace
}  // namespace velmora::ui
