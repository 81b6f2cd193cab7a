#pragma once

#include <cstdint>
#include <string_view>

namespace velmora::shell {

// Colours are 0xAARRGGBB, lengths logical pixels.
using Argb = std::uint32_t;

struct TextStyle {
  float size = 0;
  int weight = 400;
  bool italic = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct Typography {
  std::string_view family;
  std::string_view mono_family;
  TextStyle body, caption, title, heading, label, small;
};

// One look of the whole UI; the field order is the record's order.
struct Theme {
  Typography typography;
  Argb accent_alt, accent_hover, on_accent, accent;
  float radius_dialog, radius_popup, zero_length, radius_control;
  float pane_max_width, timeline_max_height, pane_min_width, timeline_min_height, grip_size, bar_height;
  float space_16, space_10, space_0, space_8, space_24, space_4, space_30, hairline, spare_length, space_2;
  float scrollbar_size;
  Argb scrollbar_thumb, scrollbar_thumb_pressed, scrollbar_thumb_hover;
  float scrollbar_thumb_width, scrollbar_thumb_min, scrollbar_thumb_radius;
  Argb scrollbar_track, grip_active, grip, danger, surface, card, card_border, text_disabled, toggle_off, hover_overlay,
      active_overlay, accent_soft, surface_raised, surface_high;
  float radius_panel;
  Argb bg, media_bg, divider, text_muted, text, text_secondary, track_lane, spare_color;
  float clip_extent, clip_radius, spare_extent;
};

inline constexpr int kGraphite = 0;
inline constexpr int kEmber = 1;
inline constexpr int kDarkBlue = 2;

// 0 Graphite, 1 Ember; any other index is Dark blue.
const Theme& theme_for_index(int index);

}  // namespace velmora::shell
