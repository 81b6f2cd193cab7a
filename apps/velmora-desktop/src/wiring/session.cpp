#include "wiring/session.hpp"

#include <QtCore/QTimer>
#include <QtCore/QVariantMap>

#include "ui_globals/app_state.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"

namespace velmora::ui::session {
namespace {

constexpr std::string_view kSessionLog = "velmora_desktop::session";
constexpr int kDeletePollMs = 20;
constexpr int kDeletePollLimit = 3000;  // a minute

QString path_text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

std::filesystem::path drafts_dir(const DraftsRoot& drafts) {
  return drafts.root.empty() ? storage::root_dir() : drafts.root;
}

// A listed row carries the project file's path; a bare draft id names the
// draft under the root.
std::filesystem::path project_file_of(const DraftsRoot& drafts, const QString& text) {
  const std::string raw = text.toStdString();
  if (storage::is_valid_draft_id(raw)) return drafts_dir(drafts) / raw / storage::kProjectFileName;
  return std::filesystem::path(raw);
}

}  // namespace

QVariantList project_rows(const DraftsRoot& drafts) {
  std::vector<storage::DraftSummary> summaries;
  if (drafts.root.empty()) {
    summaries = storage::list();
  } else if (auto listed = storage::list_in_root(drafts.root)) {
    summaries = std::move(*listed);
  }
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(summaries.size()));
  const auto now = std::chrono::system_clock::now();
  for (const auto& summary : summaries) {
    QVariantMap row;
    row.insert(QStringLiteral("modified"), QString::fromStdString(storage::relative_time(summary.modified, now)));
    row.insert(QStringLiteral("name"), QString::fromStdString(summary.name));
    row.insert(QStringLiteral("path"), path_text(summary.project_path));
    rows.push_back(row);
  }
  return rows;
}

void refresh_projects(GlobalHolder& globals, const DraftsRoot& drafts) {
  globals.get<EditorStore>().set_projects(project_rows(drafts));
}

void request_close(GlobalHolder& globals, worker::WorkerHandle& worker, const DraftsRoot& drafts,
                   const std::function<void()>& quit) {
  auto& state = globals.get<AppState>();
  if (state.get_launch_screen_open()) {
    if (quit) quit();
    return;
  }
  worker.send(worker::msg::Save{});
  refresh_projects(globals, drafts);
  state.set_launch_screen_open(true);
}

void change_session(GlobalHolder& globals, worker::WorkerHandle& worker, const DraftsRoot& drafts,
                    const SessionChange& change) {
  const bool editor_shown = !globals.get<AppState>().get_launch_screen_open();
  const auto leading_save = [&] {
    if (editor_shown) worker.send(worker::msg::Save{});
  };
  if (const auto* open = std::get_if<OpenPath>(&change)) {
    leading_save();
    worker.send(worker::msg::Open{open->path});
    return;
  }
  // The draft is made here and the new project saved into it at once; the
  // worker's new project itself is unbound, so moving the worker off a
  // deleted draft leaves no empty one behind.
  auto slot = storage::create_slot_in_root(drafts_dir(drafts));
  if (!slot) {
    core::log::error(kSessionLog, "couldn't create a new project: " + slot.error().message());
    return;
  }
  leading_save();
  worker.send(worker::msg::NewProject{});
  worker.send(worker::msg::Save{slot->project_path});
}

void delete_project(GlobalHolder& globals, worker::WorkerHandle& worker, const DraftsRoot& drafts,
                    const QString& project) {
  const std::filesystem::path file = project_file_of(drafts, project);
  const auto remove_and_refresh = [&globals, drafts, file] {
    if (drafts.root.empty()) {
      storage::delete_draft(file);
    } else {
      storage::delete_in_root(drafts.root, file);
    }
    refresh_projects(globals, drafts);
  };
  auto& editor = globals.get<EditorStore>();
  const QString held = editor.get_project_file_path();
  if (held.isEmpty() || std::filesystem::path(held.toStdString()).lexically_normal() != file.lexically_normal()) {
    remove_and_refresh();
    return;
  }
  // The worker may still save the draft (a queued save, an autosave), and a
  // failed save would refuse the next session: it leaves the draft first,
  // and the draft goes once it has. The UI thread only looks for the answer.
  auto [reply, answer] = core::channel<worker::RpcResult<worker::NewProjectRpcResult>>();
  if (!worker.send(worker::msg::NewProjectRpc{std::move(reply), std::make_shared<worker::ClaimState>()})) {
    remove_and_refresh();  // no worker holds it any more
    return;
  }
  auto pending = std::make_shared<core::Receiver<worker::RpcResult<worker::NewProjectRpcResult>>>(std::move(answer));
  auto* poll = new QTimer(&editor);
  poll->setInterval(kDeletePollMs);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, pending, remove_and_refresh, file, tries = 0]() mutable {
    auto got = pending->try_recv();
    if (!got) {
      if (got.error() == core::TryRecvError::Empty && ++tries < kDeletePollLimit) return;
      core::log::error(kSessionLog, "couldn't delete project: the editor did not let go of it",
                       {{"path", file.string()}});
    } else if (!*got) {
      core::log::error(kSessionLog, "couldn't delete project: the editor did not let go of it",
                       {{"path", file.string()}, {"error", got->error()}});
    } else {
      remove_and_refresh();
    }
    poll->stop();
    poll->deleteLater();
  });
  poll->start();
}

}  // namespace velmora::ui::session
