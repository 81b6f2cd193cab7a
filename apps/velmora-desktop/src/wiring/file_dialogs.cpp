#include "wiring/file_dialogs.hpp"

#include <QtCore/QProcess>

#include "velmora/core/log.hpp"

namespace velmora::ui {
namespace {

constexpr std::string_view kDialogLog = "velmora_desktop::dialogs";

void add_filters(QStringList& arguments, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    QStringList patterns;
    for (const QString& extension : filter.extensions) patterns.push_back(QStringLiteral("*.") + extension);
    arguments.push_back(QStringLiteral("--file-filter=%1 | %2").arg(filter.name, patterns.join(QLatin1Char(' '))));
  }
}

// Runs zenity and hands its chosen lines to `done` on the UI thread; nothing
// when the user cancels or zenity cannot run. A dialog still open when its
// host goes is ended with it, and its answer (holding worker senders) too.
void run_zenity(QObject& host, const QStringList& arguments,
                std::function<void(std::vector<std::filesystem::path>)> done) {
  auto* process = new QProcess(&host);
  auto answered = std::make_shared<bool>(false);
  QObject::connect(process, &QProcess::finished, process, [process, done, answered](int code, QProcess::ExitStatus) {
    if (*answered) return;
    *answered = true;
    std::vector<std::filesystem::path> chosen;
    if (code == 0) {
      const QString text = QString::fromUtf8(process->readAllStandardOutput());
      for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        chosen.emplace_back(line.toStdString());
      }
    }
    process->deleteLater();
    done(std::move(chosen));
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, done, answered](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || *answered) return;
    *answered = true;
    core::log::error(kDialogLog, "file dialog could not be shown", {{"error", process->errorString().toStdString()}});
    process->deleteLater();
    done({});
  });
  process->start(QStringLiteral("zenity"), arguments);
}

class ZenityDialogs final : public FileDialogs {
 public:
  void open_files(bool many, const std::vector<FileFilter>& filters, std::function<void(Paths)> done) override {
    run_zenity(host_, zenity_open_arguments(many, filters), std::move(done));
  }
  void save_file(const std::filesystem::path& start_folder, const QString& proposed_name,
                 const std::vector<FileFilter>& filters, std::function<void(Path)> done) override {
    run_zenity(host_, zenity_save_arguments(start_folder, proposed_name, filters),
               [done](Paths chosen) { done(chosen.empty() ? Path{} : Path{chosen.front()}); });
  }
  void pick_folder(std::function<void(Path)> done) override {
    run_zenity(host_, {QStringLiteral("--file-selection"), QStringLiteral("--directory")},
               [done](Paths chosen) { done(chosen.empty() ? Path{} : Path{chosen.front()}); });
  }

 private:
  QObject host_;
};

}  // namespace

QStringList zenity_open_arguments(bool many, const std::vector<FileFilter>& filters) {
  QStringList arguments{QStringLiteral("--file-selection")};
  if (many) arguments << QStringLiteral("--multiple") << QStringLiteral("--separator=\n");
  add_filters(arguments, filters);
  return arguments;
}

QStringList zenity_save_arguments(const std::filesystem::path& start_folder, const QString& proposed_name,
                                  const std::vector<FileFilter>& filters) {
  QStringList arguments{QStringLiteral("--file-selection"), QStringLiteral("--save"),
                        QStringLiteral("--confirm-overwrite")};
  const std::filesystem::path proposed = start_folder.empty() ? std::filesystem::path(proposed_name.toStdString())
                                                              : start_folder / proposed_name.toStdString();
  arguments.push_back(QStringLiteral("--filename=") + QString::fromStdString(proposed.string()));
  add_filters(arguments, filters);
  return arguments;
}

std::shared_ptr<FileDialogs> zenity_file_dialogs() { return std::make_shared<ZenityDialogs>(); }

}  // namespace velmora::ui
