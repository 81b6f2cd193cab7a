// The portal file dialogs against a fake FileChooser on a message bus of the
// test's own: what each dialog asks the portal, and how the Response signal
// (files, cancel) reaches the answer on the UI thread.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QProcess>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVirtualObject>

#include "qt_app.hpp"
#include "velmora/core/log.hpp"
#include "wiring/portal_file_dialogs.hpp"

namespace velmora::ui {
namespace {

using namespace std::chrono_literals;

// Stands in for the desktop portal: records each FileChooser call and
// answers with the request object's path, as the portal does.
class FakeFileChooser final : public QDBusVirtualObject {
 public:
  struct Call {
    QString method;
    QVariantMap options;
    QString handle;
  };
  // An older portal ignores the token and names its request itself.
  bool own_handle_names = false;
  std::vector<Call> calls;

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String(kFileChooserInterface)) return false;
    const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().at(2));
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString token = own_handle_names ? QStringLiteral("portal%1").arg(calls.size())
                                           : options.value(QStringLiteral("handle_token")).toString();
    const QString handle = QStringLiteral("%1/request/%2/%3").arg(QLatin1String(kPortalPath), sender, token);
    calls.push_back({message.member(), options, handle});
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
};

class PortalDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_daemon = new QProcess;
    bus_daemon->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(bus_daemon->waitForStarted(5000)) << "dbus-daemon is needed (scripts/install-deps.sh)";
    ASSERT_TRUE(bus_daemon->waitForReadyRead(5000));
    address = QString::fromUtf8(bus_daemon->readLine()).trimmed();
  }
  static void TearDownTestSuite() {
    QDBusConnection::disconnectFromBus(QStringLiteral("velmora-portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("velmora-client"));
    bus_daemon->terminate();
    bus_daemon->waitForFinished(5000);
    delete bus_daemon;
  }
  void SetUp() override {
    testing::app();
    ASSERT_TRUE(portal_bus.isConnected());
    ASSERT_TRUE(client_bus.isConnected());
  }
  void TearDown() override {
    portal_bus.unregisterObject(QLatin1String(kPortalPath));
    portal_bus.unregisterService(QLatin1String(kPortalService));
  }
  void serve() {
    ASSERT_TRUE(portal_bus.registerService(QLatin1String(kPortalService)));
    ASSERT_TRUE(portal_bus.registerVirtualObject(QLatin1String(kPortalPath), &chooser));
  }
  // The portal's Response on the request object of call `index`.
  void respond(std::size_t index, uint code, const QStringList& uris) {
    ASSERT_TRUE(testing::run_until([&] { return chooser.calls.size() > index; }));
    QDBusMessage signal = QDBusMessage::createSignal(
        chooser.calls[index].handle, QLatin1String(kPortalRequestInterface), QStringLiteral("Response"));
    signal << code << QVariantMap{{QStringLiteral("uris"), uris}};
    ASSERT_TRUE(portal_bus.send(signal));
  }

  static inline QProcess* bus_daemon = nullptr;
  static inline QString address;
  QDBusConnection portal_bus = QDBusConnection::connectToBus(address, QStringLiteral("velmora-portal"));
  QDBusConnection client_bus = QDBusConnection::connectToBus(address, QStringLiteral("velmora-client"));
  FakeFileChooser chooser;
};

TEST_F(PortalDialogsTest, OpeningFilesAsksWithFiltersAndAnswersWithTheLocalFiles) {
  serve();
  EXPECT_TRUE(portal_present(client_bus));
  auto dialogs = portal_file_dialogs(client_bus);
  for (const bool many : {true, false}) {
    SCOPED_TRACE(many ? "many" : "one");
    chooser.calls.clear();
    std::optional<FileDialogs::Paths> answer;
    core::log::Capture log;
    dialogs->open_files(many,
                        {{QStringLiteral("Media"), {QStringLiteral("mp4"), QStringLiteral("mov")}},
                         {QStringLiteral("Images"), {QStringLiteral("png")}}},
                        [&](FileDialogs::Paths chosen) { answer = std::move(chosen); });
    respond(0, 0,
            {QStringLiteral("file:///tmp/trip%20one.mp4"), QStringLiteral("https://example.com/x.mp4"),
             QStringLiteral("file:///tmp/b.mov")});
    ASSERT_TRUE(testing::run_until([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, (FileDialogs::Paths{"/tmp/trip one.mp4", "/tmp/b.mov"}));
    EXPECT_EQ(log.find([](const core::log::Event& e) { return e.level == core::log::Level::Warn; }).size(), 1U);

    ASSERT_EQ(chooser.calls.size(), 1U);
    const auto& call = chooser.calls[0];
    EXPECT_EQ(call.method, QStringLiteral("OpenFile"));
    EXPECT_EQ(call.options.value(QStringLiteral("multiple")).toBool(), many);
    EXPECT_FALSE(call.options.value(QStringLiteral("directory")).toBool());
    EXPECT_TRUE(call.options.value(QStringLiteral("handle_token")).toString().startsWith(QStringLiteral("velmora")));
    const auto filters =
        qdbus_cast<QList<PortalFilter>>(call.options.value(QStringLiteral("filters")).value<QDBusArgument>());
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0].name, QStringLiteral("Media"));
    ASSERT_EQ(filters[0].patterns.size(), 2);
    EXPECT_EQ(filters[0].patterns[0].kind, 0U);
    EXPECT_EQ(filters[0].patterns[0].pattern, QStringLiteral("*.mp4"));
    EXPECT_EQ(filters[0].patterns[1].pattern, QStringLiteral("*.mov"));
    EXPECT_EQ(filters[1].name, QStringLiteral("Images"));
    EXPECT_EQ(filters[1].patterns[0].pattern, QStringLiteral("*.png"));
  }
}

TEST_F(PortalDialogsTest, SavingAndFolderPicksAnswerOnePathOrNothing) {
  serve();
  auto dialogs = portal_file_dialogs(client_bus);
  struct Row {
    const char* name;
    bool folder;  // else save
    bool older_portal;
    uint code;  // 0 chosen, 1 cancelled, 2 ended otherwise
    FileDialogs::Path expected;
  };
  for (const Row& row : std::vector<Row>{
           {"save", false, false, 0, "/home/me/Videos/cut.mp4"},
           {"save cancelled", false, false, 1, std::nullopt},
           {"folder", true, false, 0, "/home/me/Videos/cut.mp4"},
           {"folder, the portal failed", true, false, 2, std::nullopt},
           {"save on an older portal", false, true, 0, "/home/me/Videos/cut.mp4"},
       }) {
    SCOPED_TRACE(row.name);
    chooser.calls.clear();
    chooser.own_handle_names = row.older_portal;
    bool answered = false;
    FileDialogs::Path answer;
    const auto done = [&](FileDialogs::Path chosen) {
      answered = true;
      answer = std::move(chosen);
    };
    if (row.folder) {
      dialogs->pick_folder(done);
    } else {
      dialogs->save_file("/home/me/Videos", QStringLiteral("untitled.mp4"), {}, done);
    }
    ASSERT_TRUE(testing::run_until([&] { return !chooser.calls.empty(); }));
    // Let the call's reply arrive, so an older portal's own name is heard.
    for (int i = 0; i < 20; ++i) testing::run_posted();
    respond(0, row.code, {QStringLiteral("file:///home/me/Videos/cut.mp4")});
    ASSERT_TRUE(testing::run_until([&] { return answered; }));
    EXPECT_EQ(answer, row.expected);
    const auto& options = chooser.calls[0].options;
    if (row.folder) {
      EXPECT_EQ(chooser.calls[0].method, QStringLiteral("OpenFile"));
      EXPECT_TRUE(options.value(QStringLiteral("directory")).toBool());
    } else {
      EXPECT_EQ(chooser.calls[0].method, QStringLiteral("SaveFile"));
      EXPECT_EQ(options.value(QStringLiteral("current_name")).toString(), QStringLiteral("untitled.mp4"));
      EXPECT_EQ(options.value(QStringLiteral("current_folder")).toByteArray(), QByteArray("/home/me/Videos\0", 16));
      EXPECT_FALSE(options.contains(QStringLiteral("filters")));
    }
  }
}

TEST_F(PortalDialogsTest, WithoutAPortalTheDialogAnswersEmptyAndLogs) {
  EXPECT_FALSE(portal_present(client_bus));
  auto dialogs = portal_file_dialogs(client_bus);
  core::log::Capture log;
  std::optional<FileDialogs::Paths> answer;
  dialogs->open_files(false, {}, [&](FileDialogs::Paths chosen) { answer = std::move(chosen); });
  ASSERT_TRUE(testing::run_until([&] { return answer.has_value(); }));
  EXPECT_TRUE(answer->empty());
  EXPECT_TRUE(log.contains(core::log::Level::Error, "velmora_desktop::dialogs", "file dialog could not be shown"));
}

TEST_F(PortalDialogsTest, ADialogOpenWhenItsOwnerGoesNeverAnswers) {
  serve();
  auto dialogs = portal_file_dialogs(client_bus);
  auto answered = std::make_shared<bool>(false);
  dialogs->open_files(false, {}, [answered](const FileDialogs::Paths&) { *answered = true; });
  ASSERT_TRUE(testing::run_until([&] { return !chooser.calls.empty(); }));
  dialogs.reset();
  respond(0, 0, {QStringLiteral("file:///tmp/a.mp4")});
  for (int i = 0; i < 50; ++i) {
    testing::run_posted();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(*answered);
}

}  // namespace
}  // namespace velmora::ui
