#pragma once
// One FileChooser call and the Response it waits for. The object lives under
// the dialogs' host, so a dialog still open when the host goes is dropped
// with its answer.

#include <filesystem>
#include <functional>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusObjectPath>

namespace velmora::ui {

class PortalRequest final : public QObject {
  Q_OBJECT

 public:
  using Done = std::function<void(std::vector<std::filesystem::path>)>;
  PortalRequest(QDBusConnection bus, Done done, QObject* parent);
  ~PortalRequest() override;
  PortalRequest(const PortalRequest&) = delete;
  PortalRequest& operator=(const PortalRequest&) = delete;

  // Calls `method` ("OpenFile" or "SaveFile") with a fresh handle token.
  void start(const QString& method, QVariantMap options);

 public Q_SLOTS:
  void response(uint code, const QVariantMap& results);

 private:
  bool listen(const QString& path);
  void stop_listening();
  void answer(std::vector<std::filesystem::path> chosen);

  QDBusConnection bus_;
  Done done_;
  QString path_;
  bool answered_ = false;
};

}  // namespace velmora::ui
