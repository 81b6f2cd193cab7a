#include "shell/theme.hpp"

namespace velmora::shell {
namespace {

constexpr Typography kTypography{
    .family = "",
    .mono_family = "monospace",
    .body = {13, 400, false},
    .caption = {11, 400, false},
    .title = {15, 600, false},
    .heading = {13, 600, false},
    .label = {12, 500, false},
    .small = {12, 400, false},
};

// Everything but colours and four radii is shared by the three looks.
constexpr Theme with_shared_lengths(Theme t) {
  t.typography = kTypography;
  t.zero_length = 0;
  t.pane_max_width = 800;
  t.timeline_max_height = 800;
  t.pane_min_width = 260;
  t.timeline_min_height = 280;
  t.grip_size = 5;
  t.bar_height = 40;
  t.space_16 = 16;
  t.space_10 = 10;
  t.space_0 = 0;
  t.space_8 = 8;
  t.space_24 = 24;
  t.space_4 = 4;
  t.space_30 = 30;
  t.hairline = 1;
  t.spare_length = 3;
  t.space_2 = 2;
  t.scrollbar_size = 10;
  t.scrollbar_thumb_width = 2;
  t.scrollbar_thumb_min = 24;
  t.scrollbar_thumb_radius = 1;
  t.clip_extent = 58;
  t.clip_radius = 4;
  t.spare_extent = 60;
  return t;
}

constexpr Theme make_graphite() {
  Theme t{};
  t.accent_alt = 0xFF00A3FF;
  t.accent_hover = 0xFF2BEFD6;
  t.on_accent = 0xFF0A0A0A;
  t.accent = 0xFF00E5C7;
  t.radius_dialog = 8;
  t.radius_popup = 6;
  t.radius_control = 3;
  t.radius_panel = 6;
  t.scrollbar_thumb = 0xE6636363;
  t.scrollbar_thumb_pressed = 0xFF9A9A9A;
  t.scrollbar_thumb_hover = 0xFF7A7A7A;
  t.scrollbar_track = 0x992C2C2E;
  t.grip_active = 0xFF141414;
  t.grip = 0xFF141414;
  t.danger = 0xFFFF6B6B;
  t.surface = 0xFF141414;
  t.card = 0xFF1F1F1F;
  t.card_border = 0x45329285;
  t.text_disabled = 0x44FFFFFF;
  t.toggle_off = 0xFF3A3A3A;
  t.hover_overlay = 0x10FFFFFF;
  t.active_overlay = 0x1CFFFFFF;
  t.accent_soft = 0x2400E5C7;
  t.surface_raised = 0xFF262626;
  t.surface_high = 0xFF303030;
  t.bg = 0xFF141414;
  t.media_bg = 0xFF000000;
  t.divider = 0xFF161616;
  t.text_muted = 0xFF737373;
  t.text = 0xFFFFFFFF;
  t.text_secondary = 0xFFA3A3A3;
  t.track_lane = 0xFF292929;
  t.spare_color = 0xFF373737;
  return with_shared_lengths(t);
}

constexpr Theme make_ember() {
  Theme t{};
  t.accent_alt = 0xFFFF5E3D;
  t.accent_hover = 0xFFFFC878;
  t.on_accent = 0xFF221405;
  t.accent = 0xFFFFB454;
  t.radius_dialog = 10;
  t.radius_popup = 7;
  t.radius_control = 4;
  t.radius_panel = 7;
  t.scrollbar_thumb = 0xE66B5F53;
  t.scrollbar_thumb_pressed = 0xFFA08E7C;
  t.scrollbar_thumb_hover = 0xFF837567;
  t.scrollbar_track = 0x99322A23;
  t.grip_active = 0xFF191512;
  t.grip = 0xFF191512;
  t.danger = 0xFFFF7A6B;
  t.surface = 0xFF191512;
  t.card = 0xFF2A221C;
  t.card_border = 0x45FFB454;
  t.text_disabled = 0x44F4EDE3;
  t.toggle_off = 0xFF3D342C;
  t.hover_overlay = 0x10F4EDE3;
  t.active_overlay = 0x1CF4EDE3;
  t.accent_soft = 0x24FFB454;
  t.surface_raised = 0xFF241E19;
  t.surface_high = 0xFF2E2620;
  t.bg = 0xFF191512;
  t.media_bg = 0xFF0B0908;
  t.divider = 0xFF1E1915;
  t.text_muted = 0xFF7C7164;
  t.text = 0xFFF4EDE3;
  t.text_secondary = 0xFFB0A395;
  t.track_lane = 0xFF272019;
  t.spare_color = 0xFF3A3128;
  return with_shared_lengths(t);
}

constexpr Theme make_dark_blue() {
  Theme t{};
  t.accent_alt = 0xFF5B8DEF;
  t.accent_hover = 0xFFE6B422;
  t.on_accent = 0xFF0D0F14;
  t.accent = 0xFFD4A017;
  t.radius_dialog = 8;
  t.radius_popup = 6;
  t.radius_control = 3;
  t.radius_panel = 6;
  t.scrollbar_thumb = 0xE65C6578;
  t.scrollbar_thumb_pressed = 0xFF9AA3B5;
  t.scrollbar_thumb_hover = 0xFF748099;
  t.scrollbar_track = 0x992A3142;
  t.grip_active = 0xFF1C2230;
  t.grip = 0xFF12161F;
  t.danger = 0xFFFF6B6B;
  t.surface = 0xFF12161F;
  t.card = 0xFF151A26;
  t.card_border = 0x45D4A017;
  t.text_disabled = 0x44EEF0F4;
  t.toggle_off = 0xFF2A3142;
  t.hover_overlay = 0x10EEF0F4;
  t.active_overlay = 0x1CEEF0F4;
  t.accent_soft = 0xFF12161F;
  t.surface_raised = 0xFF1A2030;
  t.surface_high = 0xFF222A3A;
  t.bg = 0xFF12161F;
  t.media_bg = 0xFF080B12;
  t.divider = 0xFF12161F;
  t.text_muted = 0xFF5C6578;
  t.text = 0xFFEEF0F4;
  t.text_secondary = 0xFF9AA3B5;
  t.track_lane = 0xFF161C28;
  t.spare_color = 0xFF252D3D;
  return with_shared_lengths(t);
}

constexpr Theme kGraphiteTheme = make_graphite();
constexpr Theme kEmberTheme = make_ember();
constexpr Theme kDarkBlueTheme = make_dark_blue();

}  // namespace

const Theme& theme_for_index(int index) {
  switch (index) {
    case kGraphite: return kGraphiteTheme;
    case kEmber: return kEmberTheme;
    default: return kDarkBlueTheme;
  }
}

}  // namespace velmora::shell
