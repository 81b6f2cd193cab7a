// Qt Quick Test runner for the window shell's QML tests: the setup object
// registers the real UI globals and the window's helpers before any test
// file is compiled, as the program does.
#include <memory>

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QtGui/QAccessible>
#include <QtQml/QQmlEngine>

#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/window_backend.hpp"
#include "window/window_setup.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

// Fills the list and record globals the way the data side publishes them,
// since QML cannot build records itself.
class TestData : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList calls READ calls NOTIFY calls_changed)

 public:
  explicit TestData(velmora::ui::GlobalHolder& globals) : globals_(globals) {}

  // Rows are maps with the project summary's fields (name, modified, path).
  Q_INVOKABLE void set_projects(const QVariantList& rows) {
    globals_.get<velmora::ui::EditorStore>().set_projects(rows);
  }
  // Maps with id, name, path and missing become the open project's media.
  Q_INVOKABLE void set_project_media(const QVariantList& items) {
    auto& store = globals_.get<velmora::ui::EditorStore>();
    velmora::ui::Project project = store.get_project();
    QVariantList media;
    for (const QVariant& item : items) {
      const QVariantMap fields = item.toMap();
      velmora::ui::Media m;
      m.write_id(fields.value(QStringLiteral("id")).toString());
      m.write_name(fields.value(QStringLiteral("name")).toString());
      m.write_path(fields.value(QStringLiteral("path")).toString());
      m.write_missing(fields.value(QStringLiteral("missing")).toBool());
      media.append(QVariant::fromValue(m));
    }
    project.write_media(media);
    store.set_project(project);
  }

  // What an assistive tool's set-value does to a text field: it replaces the
  // whole text through the item's accessible interface.
  Q_INVOKABLE bool accessible_set_value(QObject* item, const QString& text) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
    if (accessible == nullptr) return false;
    if (auto* editable = accessible->editableTextInterface()) {
      const int length = accessible->textInterface() ? accessible->textInterface()->characterCount() : 0;
      editable->replaceText(0, length, text);
    } else {
      accessible->setText(QAccessible::Value, text);
    }
    return true;
  }

  // The launch screen's and the dialogs' callbacks, as "name" or
  // "name:argument", in the order they were invoked. The real handlers
  // belong to the wiring, which these tests do not start.
  QStringList calls() const { return calls_; }
  Q_SIGNAL void calls_changed();
  Q_INVOKABLE void clear_calls() {
    calls_.clear();
    Q_EMIT calls_changed();
  }
  Q_INVOKABLE void record_calls() { install(true); }
  Q_INVOKABLE void stop_recording() { install(false); }

 private:
  void note(const QString& call) {
    calls_.append(call);
    Q_EMIT calls_changed();
  }
  void install(bool on) {
    using namespace velmora::ui;
    auto& editor = globals_.get<EditorStore>();
    auto& window = globals_.get<WindowBackend>();
    auto& templates = globals_.get<TemplatesBackend>();
    auto& update = globals_.get<UpdateBackend>();
    auto named = [this, on](const QString& name) -> std::function<void()> {
      if (!on) return {};
      return [this, name] { note(name); };
    };
    auto with_text = [this, on](const QString& name) -> std::function<void(const QString&)> {
      if (!on) return {};
      return [this, name](const QString& arg) { note(name + QLatin1Char(':') + arg); };
    };
    editor.on_on_new_requested(named(QStringLiteral("new")));
    editor.on_on_open_requested(named(QStringLiteral("open")));
    editor.on_on_open_project_requested(with_text(QStringLiteral("open_project")));
    editor.on_on_delete_project_requested(with_text(QStringLiteral("delete_project")));
    editor.on_on_relink_folder_requested(named(QStringLiteral("relink_folder")));
    editor.on_on_relink_media_requested(with_text(QStringLiteral("relink_media")));
    if (on) {
      editor.on_on_media_deleted([this](const QString& id, bool with_clips) {
        note(QStringLiteral("media_deleted:%1:%2")
                 .arg(id, with_clips ? QStringLiteral("true") : QStringLiteral("false")));
      });
    } else {
      editor.on_on_media_deleted({});
    }
    window.on_begin_move(named(QStringLiteral("begin_move")));
    window.on_minimize(named(QStringLiteral("minimize")));
    window.on_toggle_maximize(named(QStringLiteral("toggle_maximize")));
    window.on_close(named(QStringLiteral("close")));
    templates.on_refresh(with_text(QStringLiteral("refresh")));
    update.on_open_update(named(QStringLiteral("open_update")));
  }

  velmora::ui::GlobalHolder& globals_;
  QStringList calls_;
};

class Setup : public QObject {
  Q_OBJECT

 public Q_SLOTS:
  void qmlEngineAvailable(QQmlEngine* engine) {
    if (!globals_) {
      globals_ = std::make_unique<velmora::ui::GlobalHolder>();
      globals_->register_with_qml();
      test_data_ = std::make_unique<TestData>(*globals_);
      qmlRegisterSingletonInstance("VelmoraTest", 1, 0, "TestData", test_data_.get());
    }
    velmora::window::register_window_helpers(*engine);
  }

 private:
  std::unique_ptr<velmora::ui::GlobalHolder> globals_;
  std::unique_ptr<TestData> test_data_;
};

QUICK_TEST_MAIN_WITH_SETUP(velmora_shell_qml, Setup)

#include "runner.moc"
