#include "wiring/project_handlers.hpp"

#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtGui/QColor>

#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/window_backend.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"
#include "velmora/storage/opener.hpp"

namespace velmora::ui {
namespace {

std::filesystem::path standard_folder(QStandardPaths::StandardLocation location) {
  const QStringList found = QStandardPaths::standardLocations(location);
  if (found.isEmpty() || found.front().isEmpty()) return {};
  return std::filesystem::path(found.front().toStdString());
}

}  // namespace

void open_chosen_project(GlobalHolder& globals, worker::WorkerHandle& worker, const session::DraftsRoot& drafts,
                         const std::filesystem::path& source) {
  auto imported = drafts.root.empty() ? storage::import_external(source) : storage::import_in_root(drafts.root, source);
  if (!imported) {
    core::log::error("velmora_desktop::session",
                     "couldn't import " + source.string() + ": " + imported.error().message());
    return;
  }
  session::change_session(globals, worker, drafts, session::OpenPath{*imported});
}

std::filesystem::path default_export_path() {
  for (const auto location : {QStandardPaths::MoviesLocation, QStandardPaths::HomeLocation}) {
    if (auto folder = standard_folder(location); !folder.empty()) return folder / "untitled.mp4";
  }
  return std::filesystem::temp_directory_path() / "untitled.mp4";
}

std::filesystem::path first_free_path(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return path;
  const std::string stem = path.stem().string();
  const std::string extension = path.extension().string();
  for (std::uint64_t n = 1;; ++n) {
    auto candidate = path.parent_path() / (stem + " (" + std::to_string(n) + ")" + extension);
    if (!std::filesystem::exists(candidate, error)) return candidate;
  }
}

void install_project_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker,
                              const ProjectHandlersContext& context) {
  namespace msg = worker::msg;
  auto& editor = globals.get<EditorStore>();
  auto& canvas = globals.get<CanvasBackend>();
  auto& exports = globals.get<ExportBackend>();
  auto& window = globals.get<WindowBackend>();
  GlobalHolder* const holder = &globals;
  const QThread* const ui_thread = QThread::currentThread();
  const session::DraftsRoot drafts = context.drafts;

  canvas.on_set_canvas([w = worker](int aspect, const QColor& colour) mutable {
    const auto channel = [](int value) { return static_cast<std::uint8_t>(value); };
    w.send(msg::SetCanvas{aspect, {channel(colour.red()), channel(colour.green()), channel(colour.blue())}});
  });
  editor.on_on_save_requested([w = worker](bool) mutable { w.send(msg::Save{}); });
  editor.on_on_new_requested(
      [w = worker, holder, drafts]() mutable { session::change_session(*holder, w, drafts, session::NewProject{}); });
  editor.on_on_open_project_requested([w = worker, holder, drafts](const QString& path) mutable {
    session::change_session(*holder, w, drafts, session::OpenPath{std::filesystem::path(path.toStdString())});
  });
  editor.on_on_delete_project_requested([w = worker, holder, drafts, ui_thread](const QString& project) mutable {
    if (QThread::currentThread() != ui_thread) return;
    session::delete_project(*holder, w, drafts, project);
  });
  editor.on_on_rename_project([w = worker](const QString& name) mutable {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    w.send(msg::RenameProject{trimmed.toStdString()});
  });
  if (context.dialogs) {
    const WeakGlobal<EditorStore> weak_editor = globals.as_weak<EditorStore>();
    editor.on_on_open_requested([w = worker, holder, drafts, dialogs = context.dialogs, weak_editor]() mutable {
      dialogs->open_files(false, {{QStringLiteral("Velmora project"), {QStringLiteral("velmora")}}},
                          [w, holder, drafts, weak_editor](const FileDialogs::Paths& chosen) mutable {
                            if (chosen.empty() || weak_editor.upgrade() == nullptr) return;
                            open_chosen_project(*holder, w, drafts, chosen.front());
                          });
    });
  }
  session::refresh_projects(globals, drafts);
  window.on_close([w = worker, holder, drafts, quit = context.quit, ui_thread]() mutable {
    if (QThread::currentThread() != ui_thread) return;
    session::request_close(*holder, w, drafts, quit);
  });

  // A default the user never confirmed must not replace a file that is there.
  const QString unconfirmed = QString::fromStdString(context.export_default.string());
  auto confirmed = std::make_shared<bool>(false);
  exports.set_output_path(unconfirmed);
  const WeakGlobal<ExportBackend> weak_exports = globals.as_weak<ExportBackend>();
  if (context.dialogs) {
    exports.on_browse_output_clicked([weak_exports, dialogs = context.dialogs, unconfirmed, confirmed] {
      auto* backend = weak_exports.upgrade();
      const std::filesystem::path current(backend != nullptr ? backend->get_output_path().toStdString() : "");
      std::error_code error;
      const std::filesystem::path folder =
          std::filesystem::is_directory(current.parent_path(), error) ? current.parent_path() : std::filesystem::path();
      const QString name =
          current.has_filename() ? QString::fromStdString(current.filename().string()) : QStringLiteral("untitled.mp4");
      dialogs->save_file(folder, name, {{QStringLiteral("MP4 video"), {QStringLiteral("mp4")}}},
                         [weak_exports, unconfirmed, confirmed](const FileDialogs::Path& chosen) {
                           auto* target = weak_exports.upgrade();
                           if (!chosen || target == nullptr) return;
                           const QString text = QString::fromStdString(chosen->string());
                           if (text == unconfirmed) *confirmed = true;
                           target->set_output_path(text);
                         });
    });
  }
  exports.on_start(
      [w = worker, unconfirmed, confirmed, weak_exports](const QString& path, int height, int rate) mutable {
        std::filesystem::path destination(path.toStdString());
        if (path == unconfirmed && !*confirmed) {
          destination = first_free_path(destination);
          if (auto* backend = weak_exports.upgrade()) {
            backend->set_output_path(QString::fromStdString(destination.string()));
          }
        }
        worker::ExportRequest request{.path = std::move(destination), .height = std::nullopt, .fps = std::nullopt};
        if (height > 0) request.height = static_cast<std::uint32_t>(height);
        if (rate > 0) request.fps = rate;
        w.send(msg::StartExport{std::move(request)});
      });
  exports.on_cancel([w = worker]() mutable { w.send(msg::CancelExport{}); });
  exports.on_reveal_output_clicked([weak_exports] {
    auto* backend = weak_exports.upgrade();
    if (backend == nullptr) return;
    const std::filesystem::path output(backend->get_output_path().toStdString());
    if (auto shown = storage::reveal_path(output); !shown) {
      core::log::error("velmora_desktop::wire_timeline", "failed to reveal export output", {{"error", shown.error()}});
    }
  });
}

}  // namespace velmora::ui
