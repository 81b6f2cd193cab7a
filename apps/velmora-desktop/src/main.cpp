#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <memory>

#include <QtCore/QPointer>

#include "app.hpp"
#include "ui_globals/app_state.hpp"
#include "ui_globals/app_store.hpp"
#include "ui_globals/window_backend.hpp"
#include "velmora/core/log.hpp"
#include "velmora/settings/settings.hpp"
#include "wiring/desktop_drops.hpp"
#include "wiring/road.hpp"
#include "wiring/startup_storage.hpp"

namespace {

// The smoke test's road through the real window (VELMORA_UI_SMOKE_SHOT=<png>):
// show the editor body, save the first drawn frame to the file, then leave
// through the window's close request twice: editor to launch screen, then out.
void run_smoke_road(QQuickWindow& window, velmora::ui::GlobalHolder& globals, const QString& shot) {
  auto* done = new bool(false);
  QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, &globals, shot, done] {
    if (*done) {
      return;
    }
    *done = true;
    // One more frame so the editor body is laid out and drawn.
    QTimer::singleShot(200, &window, [&window, &globals, shot, done] {
      const bool saved = window.grabWindow().save(shot);
      velmora::core::log::info("velmora_desktop", saved ? "smoke screenshot saved" : "smoke screenshot failed");
      delete done;
      auto& backend = globals.get<velmora::ui::WindowBackend>();
      backend.invoke_close();
      backend.invoke_close();
    });
  });
  // The window may have drawn its last frame before the connection above
  // (it loads while the workers start): the switch to the editor body, and
  // an update asked for after connecting, bring a frame that it sees.
  globals.get<velmora::ui::AppState>().set_launch_screen_open(false);
  window.update();
}

}  // namespace

int main(int argc, char** argv) {
  // The filter comes first so start-up itself is logged under it.
  if (!velmora::core::log::init_from_env()) {
    velmora::core::log::warn("velmora_desktop", "VELMORA_LOG could not be parsed; using info");
  }
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Velmora"));
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora/app_icon.png")));
  auto globals = std::make_unique<velmora::ui::GlobalHolder>();

  // An unreadable settings file leaves the defaults (and the file as it is).
  const auto config = velmora::settings::default_config_path();
  const auto settings = velmora::settings::load(config);
  if (!settings) {
    velmora::core::log::warn("velmora_desktop",
                             "configuration could not be loaded; using in-memory defaults without overwriting it",
                             {{"path", config.string()}});
  }
  const auto theme = settings ? settings->theme : velmora::settings::Settings{}.theme;
  globals->get<velmora::ui::AppStore>().set_theme_index(static_cast<int>(theme));

  // The caches' places and the download quota.
  const auto storage =
      velmora::ui::resolve_startup_storage(settings ? settings->storage : velmora::settings::StorageSettings{});
  if (!storage) {
    std::fprintf(stderr, "velmora: %s\n", storage.error().c_str());
    return 1;
  }

  // The window is read only by the scale query, which runs after it loaded.
  auto engine = std::make_unique<QQmlApplicationEngine>();
  const auto scaled = std::make_shared<QPointer<QQuickWindow>>();
  const velmora::ui::RoadOptions options{
      .quit = [] { QCoreApplication::quit(); },
      .scale = [scaled] { return scaled->isNull() ? 1.0F : static_cast<float>((*scaled)->devicePixelRatio()); },
      .storage = velmora::storage::SharedStorageLayout(storage->layout),
      .download_quota_bytes = storage->download_quota_bytes};
  // The window loads before the preview worker makes its GPU context: with
  // the two overlapping, start-up now and then hung under Xvfb.
  if (!velmora::desktop::load_main_window(*engine, *globals)) {
    velmora::core::log::error("velmora_desktop", "main window could not be loaded");
    return 1;
  }
  auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
  *scaled = window;

  auto started = velmora::ui::start_road(*globals, options);
  if (!started) {
    std::fprintf(stderr, "velmora: %s\n", started.error().c_str());
    return 1;
  }

  if (window != nullptr) {
    velmora::ui::install_desktop_drops(*window, *globals, started->preview_worker->handle());
  }

  const QString shot = qEnvironmentVariable("VELMORA_UI_SMOKE_SHOT");
  if (!shot.isEmpty() && window != nullptr) {
    run_smoke_road(*window, *globals, shot);
  }
  const int result = QGuiApplication::exec();
  // Handlers hold the workers' senders: the window and its globals go first,
  // so the worker loops see their channels close and can be joined.
  engine.reset();
  globals.reset();
  velmora::ui::stop_road(std::move(*started));
  return result;
}
