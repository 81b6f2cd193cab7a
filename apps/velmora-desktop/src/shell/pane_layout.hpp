#pragma once

namespace velmora::shell {

// Below this window width the inspector gives way to the assistant.
inline constexpr float kNarrowWindowWidth = 1440;
// Room always kept for the preview beside and above the panes.
inline constexpr double kPreviewReserveWidth = 360;
inline constexpr double kPreviewReserveHeight = 300;

struct PaneMetrics {
  float pane_min_width = 260;
  float pane_max_width = 800;
  float timeline_min_height = 280;
  float timeline_max_height = 800;
  float grip_size = 5;
  float bar_height = 40;
  float space_8 = 8;
};

struct PaneFlags {
  bool library_open = true;
  bool inspector_open = true;
  bool agent_open = true;
  bool timeline_open = true;
};

struct PaneSizes {
  float library_width = 300;
  float inspector_width = 300;
  float assistant_width = 300;
  float timeline_height = 340;
  friend bool operator==(const PaneSizes&, const PaneSizes&) = default;
};

struct PaneLimits {
  float library_width = 0;
  float inspector_width = 0;
  float assistant_width = 0;
  float timeline_height = 0;
  friend bool operator==(const PaneLimits&, const PaneLimits&) = default;
};

struct PaneLayout {
  float window_width = 0;
  float body_height = 0;
  int theme_index = 2;
  PaneFlags flags;
  PaneMetrics metrics;

  [[nodiscard]] bool inspector_visible() const;
  [[nodiscard]] bool assistant_visible() const { return flags.agent_open; }
  [[nodiscard]] float content_width() const;
  [[nodiscard]] float side_grips_width() const;
  [[nodiscard]] int layout_signature() const;
  [[nodiscard]] PaneLimits limits(const PaneSizes& sizes) const;
  // Pulls the shown panes' sizes into range; hidden panes keep theirs.
  [[nodiscard]] PaneSizes clamp(PaneSizes sizes) const;
};

// min and max of lengths that ignore an operand that is not a number.
float length_min(float a, float b);
float length_max(float a, float b);

}  // namespace velmora::shell
