#pragma once
// The handlers' tests keep the preview worker's receiving end: a callback is
// invoked and the requests it queued are taken off in order.

#include <vector>

#include "velmora/core/channel.hpp"
#include "wiring/file_dialogs.hpp"
#include "worker/handle.hpp"

namespace velmora::ui::testing {

struct WorkerInbox {
  WorkerInbox() {
    auto [tx, rx] = core::channel<worker::WorkerMsg>();
    handle.emplace(std::move(tx));
    receiver.emplace(std::move(rx));
  }
  // Every request queued so far, in order.
  std::vector<worker::WorkerMsg> drain() {
    std::vector<worker::WorkerMsg> out;
    while (auto next = receiver->try_recv()) out.push_back(std::move(*next));
    return out;
  }
  std::optional<worker::WorkerHandle> handle;
  std::optional<core::Receiver<worker::WorkerMsg>> receiver;
};

// Stands in for the desktop's file dialogs: remembers what was asked and
// answers when the test says so.
class FakeDialogs final : public FileDialogs {
 public:
  struct Asked {
    QString kind;  // "open", "open many", "save", "folder"
    std::vector<FileFilter> filters;
    std::filesystem::path start_folder;
    QString proposed_name;
  };
  void open_files(bool many, const std::vector<FileFilter>& filters, std::function<void(Paths)> done) override {
    asked.push_back({many ? QStringLiteral("open many") : QStringLiteral("open"), filters, {}, {}});
    answer_paths = std::move(done);
  }
  void save_file(const std::filesystem::path& start_folder, const QString& proposed_name,
                 const std::vector<FileFilter>& filters, std::function<void(Path)> done) override {
    asked.push_back({QStringLiteral("save"), filters, start_folder, proposed_name});
    answer_path = std::move(done);
  }
  void pick_folder(std::function<void(Path)> done) override {
    asked.push_back({QStringLiteral("folder"), {}, {}, {}});
    answer_path = std::move(done);
  }
  std::vector<Asked> asked;
  std::function<void(Paths)> answer_paths;
  std::function<void(Path)> answer_path;
};

}  // namespace velmora::ui::testing
