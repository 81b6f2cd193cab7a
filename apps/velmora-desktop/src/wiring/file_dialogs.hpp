#pragma once
// Native file dialogs behind one asynchronous interface: a call returns at
// once and the answer comes later on the UI thread (an empty answer when the
// user cancels or no dialog could be shown): the desktop portal or `zenity`
// (portal_file_dialogs.hpp).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace velmora::ui {

struct FileFilter {
  QString name;
  QStringList extensions;  // without the dot
};

class FileDialogs {
 public:
  using Paths = std::vector<std::filesystem::path>;
  using Path = std::optional<std::filesystem::path>;
  virtual ~FileDialogs() = default;
  virtual void open_files(bool many, const std::vector<FileFilter>& filters, std::function<void(Paths)> done) = 0;
  virtual void save_file(const std::filesystem::path& start_folder, const QString& proposed_name,
                         const std::vector<FileFilter>& filters, std::function<void(Path)> done) = 0;
  virtual void pick_folder(std::function<void(Path)> done) = 0;
};

// The command line zenity is run with for each dialog.
QStringList zenity_open_arguments(bool many, const std::vector<FileFilter>& filters);
QStringList zenity_save_arguments(const std::filesystem::path& start_folder, const QString& proposed_name,
                                  const std::vector<FileFilter>& filters);

std::shared_ptr<FileDialogs> zenity_file_dialogs();

}  // namespace velmora::ui
