#include "ui_globals/holder.hpp"

#include <atomic>

#include <QtQml/qqml.h>

#include "ui_globals/app_state.hpp"
#include "ui_globals/app_store.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/frame_item.hpp"
#include "ui_globals/record_faces.hpp"
#include "ui_globals/timeline_actions.hpp"
#include "ui_globals/track_kind.hpp"
#include "ui_globals/view_globals.hpp"
#include "ui_globals/window_backend.hpp"

namespace velmora::ui {

namespace {

template <class G>
void register_holder_global(QObject* object, const char* name) {
  qmlRegisterSingletonInstance<G>("Velmora", 1, 0, name, static_cast<G*>(object));
}

void register_record_types() {
#define VELMORA_UI_REGISTER_FACE(Record, LIST) qRegisterMetaType<Record>();
  VELMORA_UI_RECORD_FACES(VELMORA_UI_REGISTER_FACE)
#undef VELMORA_UI_REGISTER_FACE
  qRegisterMetaType<ClipTrimResolution>();
  qmlRegisterUncreatableMetaObject(track_kind::staticMetaObject, "Velmora", 1, 0, "TrackKind",
                                   QStringLiteral("TrackKind holds the track kinds only"));
  qmlRegisterType<FrameItem>("Velmora", 1, 0, "FrameItem");
}

// The QML name: the class name without its namespace.
const char* unqualified_global_name(const char* class_name) {
  const char* name = class_name;
  for (const char* c = class_name; *c != '\0'; ++c) {
    if (*c == ':') name = c + 1;
  }
  return name;
}

}  // namespace

template <class G>
void GlobalHolder::make() {
  auto global = std::make_unique<G>(*this);
  slots_.at(G::kSlot) =
      Slot{global.get(), unqualified_global_name(G::staticMetaObject.className()), &register_holder_global<G>};
  owned_.at(G::kSlot) = std::move(global);
}

GlobalHolder::GlobalHolder() {
  // Slot order is initialisation order.
  make<AgentStore>();
  make<AiBackend>();
  make<AppState>();
  make<AppStore>();
  make<CanvasBackend>();
  make<CloudBackend>();
  make<DragBackend>();
  make<EditorStore>();
  make<EffectsBackend>();
  make<ExportBackend>();
  make<GraphBackend>();
  make<InspectorBackend>();
  make<KeyframeBackend>();
  make<LottieBackend>();
  make<PreviewBackend>();
  make<PreviewStore>();
  make<RulerBackend>();
  make<SelectionBackend>();
  make<SettingsBackend>();
  make<SfxBackend>();
  make<StripBackend>();
  make<TemplatesBackend>();
  make<TextPresetsBackend>();
  make<TimelineStore>();
  make<TimelineViewState>();
  make<TransportBackend>();
  make<TimelineLib>();
  make<TimelineActions>();
  make<UpdateBackend>();
  make<WindowBackend>();
  make<LibraryState>();
}

GlobalHolder::~GlobalHolder() {
  // Globals go in reverse slot order, so a later one may still use an
  // earlier one while it is destroyed.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) it->reset();
}

bool GlobalHolder::register_with_qml() const {
  static std::atomic<bool> registered{false};
  if (registered.exchange(true)) return false;
  register_record_types();
  for (const Slot& slot : slots_) {
    if (slot.object != nullptr) slot.register_fn(slot.object, slot.name);
  }
  return true;
}

}  // namespace velmora::ui
