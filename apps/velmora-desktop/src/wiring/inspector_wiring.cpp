#include "wiring/inspector_wiring.hpp"

#include <thread>

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include "projection/library_keys.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "velmora/core/log.hpp"
#include "velmora/models/animation.hpp"
#include "velmora/models/effects.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/mask.hpp"
#include "velmora/models/sticker.hpp"
#include "velmora/models/transition.hpp"
#include "velmora/text/text_renderer.hpp"
#include "wiring/audio_speed_handlers.hpp"
#include "wiring/effect_handlers.hpp"
#include "wiring/inspector_looks.hpp"
#include "wiring/inspector_params.hpp"
#include "wiring/inspector_styles.hpp"
#include "wiring/qt_ui_port.hpp"

namespace velmora::ui {
namespace {

QString catalogue_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariantMap catalogue_entry(std::string_view id, std::string_view label, bool intensity = false, bool speed = false,
                            bool stagger = false) {
  return QVariantMap{{QStringLiteral("id"), catalogue_text(id)},
                     {QStringLiteral("label"), catalogue_text(label)},
                     {QStringLiteral("has_intensity"), intensity},
                     {QStringLiteral("has_speed"), speed},
                     {QStringLiteral("has_stagger"), stagger}};
}

// The animation rows of one slot; the text lists keep the per-character ones.
QVariantList animation_rows(models::AnimationKind kind, bool with_text_only) {
  QVariantList rows;
  for (const models::AnimationSpec& entry : models::animation_specs()) {
    if (entry.kind != kind || (entry.text_only && !with_text_only)) continue;
    rows.push_back(
        catalogue_entry(entry.id, entry.label, entry.supports_intensity, entry.supports_speed, entry.supports_stagger));
  }
  return rows;
}

QImage sticker_image(const models::StickerSpec& sticker) {
  const std::optional<projection::Image> image = projection::sticker_thumbnail(sticker);
  if (!image || image->empty()) return {};
  const core::RgbaImage& pixels = *image->pixels;
  return image_over_pixels(image->pixels, pixels.pixels.data(), pixels.width, pixels.height, QImage::Format_RGBA8888);
}

}  // namespace

InspectorCatalogues inspector_catalogues() {
  InspectorCatalogues out;
  for (const models::BlendMode mode : models::blend_modes()) {
    out.blend_modes.push_back(catalogue_entry(models::blend_mode_id(mode), models::blend_mode_label(mode)));
  }
  for (const models::MaskSpec& entry : models::mask_specs()) {
    out.mask_kinds.push_back(catalogue_entry(models::mask_kind_id(entry.kind), entry.label));
  }
  for (const models::FilterSpec& entry : models::filter_specs()) {
    out.filters.push_back(catalogue_entry(entry.id, entry.label));
  }
  out.in_animations = animation_rows(models::AnimationKind::In, false);
  out.out_animations = animation_rows(models::AnimationKind::Out, false);
  out.combo_animations = animation_rows(models::AnimationKind::Combo, false);
  out.text_in_animations = animation_rows(models::AnimationKind::In, true);
  out.text_out_animations = animation_rows(models::AnimationKind::Out, true);
  out.text_combo_animations = animation_rows(models::AnimationKind::Combo, true);
  for (const models::EffectSpec& entry : models::effect_specs()) {
    out.effects.push_back(catalogue_entry(entry.id, entry.label));
  }
  for (const models::TransitionSpec& entry : models::transition_specs()) {
    out.transitions.push_back(catalogue_entry(entry.id, entry.label));
  }
  for (const models::StickerSpec& entry : models::sticker_specs()) {
    out.stickers.push_back(QVariantMap{{QStringLiteral("thumbnail"), sticker_image(entry)},
                                       {QStringLiteral("id"), catalogue_text(entry.id)},
                                       {QStringLiteral("label"), catalogue_text(entry.label)}});
  }
  return out;
}

QStringList filter_fonts(const QString& query, const QStringList& rows) {
  if (query.isEmpty()) return rows;
  const QString needle = query.toLower();
  QStringList kept;
  for (const QString& row : rows) {
    if (row.toLower().contains(needle)) kept.push_back(row);
  }
  return kept;
}

// g++ 12 at -O2 misreads QList's growth inside the posted closure as a null
// dereference.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
FontFamilyLister::FontFamilyLister(InspectorBackend& inspector,
                                   std::function<std::vector<std::string>()> list_families) {
  const QPointer<InspectorBackend> target(&inspector);
  const std::shared_ptr<UiLoopGate> gate = UiLoopGate::open_on_application();
  const std::thread::id ui_thread = std::this_thread::get_id();
  std::promise<void> listed;
  listed_ = listed.get_future();
  thread_ = std::thread([target, gate, ui_thread, stopped = stopped_, list = std::move(list_families),
                         listed = std::move(listed)]() mutable {
    std::vector<std::string> names = list();
    listed.set_value();
    if (stopped->load()) return;
    auto posted = gate->post([target, ui_thread, stopped, names = std::move(names)] {
      if (std::this_thread::get_id() != ui_thread || target.isNull() || stopped->load()) return;
      QStringList families;
      for (const std::string& name : names) families.append(QString::fromStdString(name));
      target->set_font_families(families);
    });
    if (!posted) core::log::debug(kInspectorLog, "font families not delivered", {{"error", posted.error()}});
  });
}
#pragma GCC diagnostic pop

bool FontFamilyLister::stop(std::chrono::steady_clock::time_point deadline) {
  stopped_->store(true);
  if (!thread_.joinable()) return true;
  const bool in_time = listed_.wait_until(deadline) == std::future_status::ready;
  if (!in_time) core::log::warn(kInspectorLog, "font family listing still running at shutdown; waiting for it");
  thread_.join();
  return in_time;
}

FontFamilyLister::~FontFamilyLister() { (void)stop(std::chrono::steady_clock::now() + std::chrono::seconds(2)); }

std::unique_ptr<FontFamilyLister> wire_inspector(GlobalHolder& globals, const worker::WorkerHandle& worker) {
  auto& inspector = globals.get<InspectorBackend>();
  install_param_handlers(globals, worker);
  install_audio_speed_handlers(globals, worker);
  install_look_handlers(globals, worker);
  install_style_handlers(globals, worker);
  inspector.on_filter_fonts(filter_fonts);

  const InspectorCatalogues lists = inspector_catalogues();
  inspector.set_blend_modes(lists.blend_modes);
  inspector.set_mask_kinds(lists.mask_kinds);
  inspector.set_filters(lists.filters);
  inspector.set_in_animations(lists.in_animations);
  inspector.set_out_animations(lists.out_animations);
  inspector.set_combo_animations(lists.combo_animations);
  inspector.set_text_in_animations(lists.text_in_animations);
  inspector.set_text_out_animations(lists.text_out_animations);
  inspector.set_text_combo_animations(lists.text_combo_animations);
  auto& effects = globals.get<EffectsBackend>();
  effects.set_effects(lists.effects);
  effects.set_transitions(lists.transitions);
  effects.set_stickers(lists.stickers);
  install_effect_handlers(globals, worker);

  return std::make_unique<FontFamilyLister>(inspector, text::system_font_families);
}

}  // namespace velmora::ui
