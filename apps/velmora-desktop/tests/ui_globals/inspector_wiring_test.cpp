// The inspector's wiring: which callbacks get handlers, the catalogue lists,
// the font search and the font families delivered from their thread.
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/models/sticker.hpp"
#include "velmora/text/text_renderer.hpp"
#include "wiring/inspector_wiring.hpp"
#include "wiring/projection_handlers.hpp"
#include "wiring_fixture.hpp"

namespace velmora::ui {
namespace {

QString field(const QVariant& row, const char* name) { return row.toMap().value(QLatin1String(name)).toString(); }
bool flag(const QVariant& row, const char* name) { return row.toMap().value(QLatin1String(name)).toBool(); }
QStringList ids(const QVariantList& rows) {
  QStringList out;
  for (const QVariant& row : rows) out.push_back(field(row, "id"));
  return out;
}

TEST(InspectorWiring, EveryCallbackButTheLutOnesGetsAHandler) {
  testing::app();
  GlobalHolder globals;
  testing::WorkerInbox inbox;
  // As start-up does: the row samples come with the other pure projection answers.
  install_projection_handlers(globals);
  const auto fonts = wire_inspector(globals, *inbox.handle);
  const auto& i = globals.get<InspectorBackend>();
  const bool inspector_handlers[] = {
      i.has_resolve_selection_handler(),
      i.has_sample_transform_handler(),
      i.has_compensate_anchor_position_handler(),
      i.has_sample_audio_handler(),
      i.has_sample_scalar_param_handler(),
      i.has_set_param_keyframe_handler(),
      i.has_remove_param_keyframe_handler(),
      i.has_set_param_constant_handler(),
      i.has_set_clip_speed_handler(),
      i.has_set_clip_pitch_handler(),
      i.has_set_denoise_handler(),
      i.has_set_speed_curve_handler(),
      i.has_set_speed_curve_point_handler(),
      i.has_set_clip_audio_handler(),
      i.has_set_clip_fades_handler(),
      i.has_can_duck_under_voice_handler(),
      i.has_duck_under_voice_handler(),
      i.has_detect_beats_handler(),
      i.has_clear_beats_handler(),
      i.has_set_clip_crop_handler(),
      i.has_set_clip_blend_mode_handler(),
      i.has_set_clip_motion_blur_handler(),
      i.has_set_clip_mask_kind_handler(),
      i.has_set_clip_mask_invert_handler(),
      i.has_toggle_clip_chroma_handler(),
      i.has_set_clip_chroma_color_handler(),
      i.has_toggle_clip_style_handler(),
      i.has_set_clip_style_color_handler(),
      i.has_preview_clip_style_handler(),
      i.has_preview_clip_style_color_handler(),
      i.has_clear_clip_styles_handler(),
      i.has_set_clip_filter_handler(),
      i.has_set_clip_animation_handler(),
      i.has_set_clip_adjust_handler(),
      i.has_preview_clip_look_handler(),
      i.has_fit_clip_handler(),
      i.has_set_text_generator_handler(),
      i.has_preview_text_generator_handler(),
      i.has_clear_text_generator_handler(),
      i.has_set_shape_generator_handler(),
      i.has_preview_shape_generator_handler(),
      i.has_clear_shape_generator_handler(),
      i.has_filter_fonts_handler(),
  };
  for (std::size_t n = 0; n < std::size(inspector_handlers); ++n) EXPECT_TRUE(inspector_handlers[n]) << n;
  EXPECT_FALSE(i.has_refresh_luts_handler());
  EXPECT_FALSE(i.has_set_clip_lut_handler());
  EXPECT_FALSE(i.has_pick_clip_lut_handler());
  const auto& k = globals.get<KeyframeBackend>();
  EXPECT_TRUE(k.has_ticks_handler() && k.has_retime_handler() && k.has_remove_at_handler());
  const auto& e = globals.get<EffectsBackend>();
  EXPECT_TRUE(e.has_add_effect_handler() && e.has_remove_effect_handler() && e.has_set_effect_param_handler() &&
              e.has_set_effect_param_color_handler() && e.has_set_effect_param_vec2_handler() &&
              e.has_add_transition_handler() && e.has_remove_transition_handler() && e.has_set_transition_handler());
  EXPECT_EQ(i.get_blend_modes().count(), 13);
  EXPECT_EQ(e.get_stickers().count(), 8);
}

TEST(InspectorWiring, CatalogueListsKeepTheCataloguesOrderAndFlags) {
  const InspectorCatalogues lists = inspector_catalogues();
  ASSERT_EQ(lists.blend_modes.size(), 13);
  EXPECT_EQ(field(lists.blend_modes.front(), "id"), "normal");
  EXPECT_EQ(field(lists.blend_modes.front(), "label"), "Normal");
  EXPECT_EQ(field(lists.blend_modes.back(), "id"), "exclusion");
  EXPECT_EQ(field(lists.blend_modes.back(), "label"), "Exclusion");
  EXPECT_EQ(ids(lists.mask_kinds), (QStringList{"linear", "mirror", "circle", "rectangle", "heart", "star"}));
  EXPECT_EQ(ids(lists.filters),
            (QStringList{"vivid", "warm", "cool", "mono", "fade", "chrome", "noir", "sunset", "forest", "berry"}));
  EXPECT_EQ(ids(lists.in_animations), (QStringList{"fade_in", "slide_up", "zoom_in", "spin_in", "bounce"}));
  EXPECT_EQ(ids(lists.out_animations), (QStringList{"fade_out", "slide_down", "zoom_out", "spin_out", "drop"}));
  EXPECT_EQ(ids(lists.combo_animations), (QStringList{"pulse", "rock", "swing", "flicker", "breathe"}));
  EXPECT_EQ(lists.text_in_animations.size(), 10);
  EXPECT_EQ(ids(lists.text_out_animations).mid(5),
            (QStringList{"char_fade_out", "char_fall_away", "char_typewriter_out"}));
  EXPECT_EQ(lists.text_combo_animations.size(), 13);
  for (const QVariant& row : lists.in_animations) {
    EXPECT_TRUE(flag(row, "has_speed") && flag(row, "has_intensity") && !flag(row, "has_stagger"));
  }
  for (const QVariant& row : lists.text_in_animations.mid(5)) {
    EXPECT_TRUE(flag(row, "has_speed") && flag(row, "has_intensity") && flag(row, "has_stagger"));
  }
  for (const QVariantList* list :
       {&lists.blend_modes, &lists.mask_kinds, &lists.filters, &lists.effects, &lists.transitions}) {
    for (const QVariant& row : *list) {
      EXPECT_FALSE(flag(row, "has_speed") || flag(row, "has_intensity") || flag(row, "has_stagger"))
          << field(row, "id").toStdString();
    }
  }
  EXPECT_EQ(lists.effects.size(), 12);
  EXPECT_EQ(field(lists.effects[6], "label"), "Film Grain");
  EXPECT_EQ(ids(lists.transitions).front(), "crossfade");
  EXPECT_EQ(field(lists.transitions.front(), "label"), "Cross Fade");
  EXPECT_EQ(lists.transitions.size(), 8);
}

TEST(InspectorWiring, StickerTilesShowTheFirstFrameAtTheStickersSize) {
  const InspectorCatalogues lists = inspector_catalogues();
  const auto specs = models::sticker_specs();
  ASSERT_EQ(lists.stickers.size(), 8);
  for (qsizetype n = 0; n < lists.stickers.size(); ++n) {
    const QVariantMap tile = lists.stickers[n].toMap();
    const auto& entry = specs[static_cast<std::size_t>(n)];
    SCOPED_TRACE(std::string(entry.id));
    EXPECT_EQ(tile.value("id").toString().toStdString(), entry.id);
    EXPECT_EQ(tile.value("label").toString().toStdString(), entry.label);
    const QImage image = tile.value("thumbnail").value<QImage>();
    EXPECT_EQ(image.width(), static_cast<int>(entry.width));
    EXPECT_EQ(image.height(), static_cast<int>(entry.height));
  }
  EXPECT_EQ(field(lists.stickers[6], "id"), "star_spin");
  EXPECT_EQ(field(lists.stickers[7], "id"), "heart_beat");
}

TEST(InspectorWiring, FontSearchKeepsMatchingRowsInOrder) {
  struct Case {
    QString query;
    QStringList rows;
    QStringList kept;
  };
  const Case cases[] = {
      {"", {"b", "A"}, {"b", "A"}},
      {"ARIAL", {"Arial", "Arial Black", "Noto Sans"}, {"Arial", "Arial Black"}},
      {"sans", {"Noto Sans", "DejaVu Serif"}, {"Noto Sans"}},
      {QString::fromUtf8("ÉCOLE"), {QString::fromUtf8("Police école"), "Ecole"}, {QString::fromUtf8("Police école")}},
      {"x", {}, {}},
  };
  for (const Case& k : cases) EXPECT_EQ(filter_fonts(k.query, k.rows), k.kept) << k.query.toStdString();
}

TEST(InspectorWiring, FontFamiliesArriveOnTheUiThread) {
  testing::app();
  GlobalHolder globals;
  auto& inspector = globals.get<InspectorBackend>();
  FontFamilyLister lister(inspector, [] { return std::vector<std::string>{"Alpha", "Beta"}; });
  EXPECT_TRUE(inspector.get_font_families().isEmpty());
  ASSERT_TRUE(testing::run_until([&] { return !inspector.get_font_families().isEmpty(); }, 2000));
  EXPECT_EQ(inspector.get_font_families(), (QStringList{"Alpha", "Beta"}));

  // The real enumeration, as start-up runs it.
  GlobalHolder real;
  auto& listed = real.get<InspectorBackend>();
  const std::vector<std::string> expected = text::system_font_families();
  FontFamilyLister system(listed, text::system_font_families);
  ASSERT_TRUE(testing::run_until(
      [&] { return listed.get_font_families().size() == static_cast<qsizetype>(expected.size()); }, 2000));
  if (!expected.empty()) {
    EXPECT_EQ(listed.get_font_families().front().toStdString(), expected.front());
  }
}

TEST(InspectorWiring, FontFamiliesForAGoneInspectorAreDropped) {
  testing::app();
  std::atomic<bool> listed{false};
  std::optional<FontFamilyLister> lister;
  {
    GlobalHolder globals;
    lister.emplace(globals.get<InspectorBackend>(), [&listed] {
      listed = true;
      return std::vector<std::string>{"Alpha"};
    });
  }
  ASSERT_TRUE(testing::run_until([&] { return listed.load(); }, 2000));
  testing::run_posted();  // the delivery finds no inspector and does nothing
}

// At shutdown the owner waits for the listing (the thread must not outlive
// what it uses) and nothing is delivered afterwards.
TEST(InspectorWiring, StoppingTheFontListerJoinsItsThread) {
  testing::app();
  GlobalHolder globals;
  auto& inspector = globals.get<InspectorBackend>();
  using namespace std::chrono_literals;
  struct Case {
    std::chrono::milliseconds listing;
    std::chrono::milliseconds budget;
    bool in_time;
  };
  for (const Case& c : {Case{150ms, 2000ms, true}, Case{300ms, 20ms, false}}) {
    std::atomic<bool> returned{false};
    FontFamilyLister lister(inspector, [&returned, listing = c.listing] {
      std::this_thread::sleep_for(listing);
      returned = true;
      return std::vector<std::string>{"Alpha"};
    });
    EXPECT_EQ(lister.stop(std::chrono::steady_clock::now() + c.budget), c.in_time);
    EXPECT_TRUE(returned.load()) << "stop returned before the listing ended";
    testing::run_posted();
    EXPECT_TRUE(inspector.get_font_families().isEmpty());
  }
}

}  // namespace
}  // namespace velmora::ui
