#pragma once
// File dialogs through the desktop portal's FileChooser on the session bus:
// the portal shows the desktop's own dialog (also inside a sandbox) and
// answers with a Response signal on a request object of ours. Used when the
// portal is on the bus; `zenity` otherwise.

#include <memory>

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>

#include "wiring/file_dialogs.hpp"

namespace velmora::ui {

inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kFileChooserInterface = "org.freedesktop.portal.FileChooser";
inline constexpr const char* kPortalRequestInterface = "org.freedesktop.portal.Request";

// One filter as the portal takes it, a(sa(us)): a name and its patterns,
// each a kind (0 glob, 1 MIME type) and the pattern.
struct PortalPattern {
  quint32 kind = 0;
  QString pattern;
};
struct PortalFilter {
  QString name;
  QList<PortalPattern> patterns;
};
QDBusArgument& operator<<(QDBusArgument& argument, const PortalPattern& pattern);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalPattern& pattern);
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter);

// Globs "*.ext" for each extension.
QList<PortalFilter> portal_filters(const std::vector<FileFilter>& filters);

// Whether the portal runs on `bus` or can be started there.
bool portal_present(const QDBusConnection& bus);

std::shared_ptr<FileDialogs> portal_file_dialogs(const QDBusConnection& bus);

// The portal on the session bus when there is one, zenity otherwise.
std::shared_ptr<FileDialogs> native_file_dialogs();

}  // namespace velmora::ui

Q_DECLARE_METATYPE(velmora::ui::PortalPattern)
Q_DECLARE_METATYPE(velmora::ui::PortalFilter)
