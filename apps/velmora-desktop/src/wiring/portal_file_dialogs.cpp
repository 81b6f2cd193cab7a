#include "wiring/portal_file_dialogs.hpp"

#include <atomic>

#include <QtCore/QUrl>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusReply>

#include "velmora/core/log.hpp"
#include "wiring/portal_request.hpp"

namespace velmora::ui {
namespace {

constexpr std::string_view kPortalLog = "velmora_desktop::dialogs";
constexpr uint kResponseSuccess = 0;

void register_portal_types() {
  static const bool registered = [] {
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
    return true;
  }();
  (void)registered;
}

// The request object the portal makes for a handle token: the caller's unique
// name without its colon, dots as underscores.
QString expected_request_path(const QDBusConnection& bus, const QString& token) {
  QString sender = bus.baseService();
  sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QStringLiteral("%1/request/%2/%3").arg(QLatin1String(kPortalPath), sender, token);
}

QString next_token() {
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("velmora%1").arg(++counter);
}

std::vector<std::filesystem::path> local_paths(const QVariantMap& results) {
  std::vector<std::filesystem::path> paths;
  for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
    const QUrl url(uri);
    if (!url.isLocalFile()) {
      core::log::warn(kPortalLog, "ignoring a chosen file that is not local", {{"uri", uri.toStdString()}});
      continue;
    }
    paths.emplace_back(url.toLocalFile().toStdString());
  }
  return paths;
}

class PortalDialogs final : public FileDialogs {
 public:
  explicit PortalDialogs(QDBusConnection bus) : bus_(std::move(bus)) { register_portal_types(); }

  void open_files(bool many, const std::vector<FileFilter>& filters, std::function<void(Paths)> done) override {
    QVariantMap options{{QStringLiteral("multiple"), many}, {QStringLiteral("modal"), true}};
    if (!filters.empty()) options.insert(QStringLiteral("filters"), QVariant::fromValue(portal_filters(filters)));
    (new PortalRequest(bus_, std::move(done), &host_))->start(QStringLiteral("OpenFile"), std::move(options));
  }
  void save_file(const std::filesystem::path& start_folder, const QString& proposed_name,
                 const std::vector<FileFilter>& filters, std::function<void(Path)> done) override {
    QVariantMap options{{QStringLiteral("current_name"), proposed_name}, {QStringLiteral("modal"), true}};
    if (!start_folder.empty()) {
      // A byte string ending in NUL, as file names are not always UTF-8.
      QByteArray folder = QByteArray::fromStdString(start_folder.string());
      folder.append('\0');
      options.insert(QStringLiteral("current_folder"), folder);
    }
    if (!filters.empty()) options.insert(QStringLiteral("filters"), QVariant::fromValue(portal_filters(filters)));
    (new PortalRequest(bus_, first_of(std::move(done)), &host_))->start(QStringLiteral("SaveFile"), std::move(options));
  }
  void pick_folder(std::function<void(Path)> done) override {
    QVariantMap options{{QStringLiteral("directory"), true}, {QStringLiteral("modal"), true}};
    (new PortalRequest(bus_, first_of(std::move(done)), &host_))->start(QStringLiteral("OpenFile"), std::move(options));
  }

 private:
  static PortalRequest::Done first_of(std::function<void(Path)> done) {
    return [done = std::move(done)](Paths chosen) { done(chosen.empty() ? Path{} : Path{chosen.front()}); };
  }

  QDBusConnection bus_;
  QObject host_;
};

}  // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const PortalPattern& pattern) {
  argument.beginStructure();
  argument << pattern.kind << pattern.pattern;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalPattern& pattern) {
  argument.beginStructure();
  argument >> pattern.kind >> pattern.pattern;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter) {
  argument.beginStructure();
  argument << filter.name << filter.patterns;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter) {
  argument.beginStructure();
  argument >> filter.name >> filter.patterns;
  argument.endStructure();
  return argument;
}

QList<PortalFilter> portal_filters(const std::vector<FileFilter>& filters) {
  QList<PortalFilter> converted;
  for (const FileFilter& filter : filters) {
    PortalFilter portal{filter.name, {}};
    for (const QString& extension : filter.extensions) portal.patterns.push_back({0, QStringLiteral("*.") + extension});
    converted.push_back(std::move(portal));
  }
  return converted;
}

PortalRequest::PortalRequest(QDBusConnection bus, Done done, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), done_(std::move(done)) {}

PortalRequest::~PortalRequest() { stop_listening(); }

bool PortalRequest::listen(const QString& path) {
  path_ = path;
  return bus_.connect(QLatin1String(kPortalService), path_, QLatin1String(kPortalRequestInterface),
                      QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
}

void PortalRequest::stop_listening() {
  if (path_.isEmpty()) return;
  bus_.disconnect(QLatin1String(kPortalService), path_, QLatin1String(kPortalRequestInterface),
                  QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
  path_.clear();
}

void PortalRequest::start(const QString& method, QVariantMap options) {
  // Listening before the call closes the race with a quick answer.
  const QString token = next_token();
  options.insert(QStringLiteral("handle_token"), token);
  if (!listen(expected_request_path(bus_, token))) {
    core::log::error(kPortalLog, "file dialog could not be shown",
                     {{"error", bus_.lastError().message().toStdString()}});
    answer({});
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                                     QLatin1String(kFileChooserInterface), method);
  call << QString() << QString() << options;  // no parent window, no title of our own
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
      core::log::error(kPortalLog, "file dialog could not be shown",
                       {{"error", reply.error().message().toStdString()}});
      answer({});
      return;
    }
    // An older portal names its request object itself.
    const QString handle = reply.value().path();
    if (!answered_ && handle != path_) {
      stop_listening();
      listen(handle);
    }
  });
}

void PortalRequest::response(uint code, const QVariantMap& results) {
  answer(code == kResponseSuccess ? local_paths(results) : std::vector<std::filesystem::path>{});
}

void PortalRequest::answer(std::vector<std::filesystem::path> chosen) {
  if (answered_) return;
  answered_ = true;
  stop_listening();
  deleteLater();
  // Moved out first: the answer may drop the last reference to the dialogs.
  Done done = std::move(done_);
  if (done) done(std::move(chosen));
}

bool portal_present(const QDBusConnection& bus) {
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  if (bus.interface()->isServiceRegistered(QLatin1String(kPortalService)).value()) return true;
  const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
  return activatable.isValid() && activatable.value().contains(QLatin1String(kPortalService));
}

std::shared_ptr<FileDialogs> portal_file_dialogs(const QDBusConnection& bus) {
  return std::make_shared<PortalDialogs>(bus);
}

std::shared_ptr<FileDialogs> native_file_dialogs() {
  // Without a session bus address libdbus would try to launch a bus of its
  // own, which would outlive the program.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return zenity_file_dialogs();
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (portal_present(bus)) return portal_file_dialogs(bus);
  return zenity_file_dialogs();
}

}  // namespace velmora::ui
