#include "shell/pane_layout.hpp"

#include <cmath>
#include <limits>

namespace velmora::shell {

float length_min(float a, float b) { return std::fmin(a, b); }
float length_max(float a, float b) { return std::fmax(a, b); }

bool PaneLayout::inspector_visible() const {
  return flags.inspector_open && (window_width >= kNarrowWindowWidth || !flags.agent_open);
}

float PaneLayout::content_width() const {
  const float w = window_width - 2 * metrics.space_8;
  return w > 0 ? w : 0;
}

float PaneLayout::side_grips_width() const {
  const int shown = int{flags.library_open} + int{inspector_visible()} + int{flags.agent_open};
  return static_cast<float>(shown) * metrics.grip_size;
}

int PaneLayout::layout_signature() const {
  const double value = static_cast<double>(theme_index) * 32 + (flags.library_open ? 1 : 0) +
                       (flags.inspector_open ? 2 : 0) + (flags.agent_open ? 4 : 0) + (flags.timeline_open ? 8 : 0) +
                       (window_width < kNarrowWindowWidth ? 16 : 0);
  if (value >= std::numeric_limits<int>::max()) {
    return std::numeric_limits<int>::max();
  }
  if (value <= std::numeric_limits<int>::min()) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);
}

PaneLimits PaneLayout::limits(const PaneSizes& s) const {
  const double library = flags.library_open ? s.library_width : 0.0;
  const double inspector = inspector_visible() ? s.inspector_width : 0.0;
  const double assistant = flags.agent_open ? s.assistant_width : 0.0;
  const double base = static_cast<double>(content_width()) - kPreviewReserveWidth - side_grips_width();
  const auto side_limit = [&](double others) {
    const auto available = static_cast<float>(base - others);
    return length_max(metrics.pane_min_width, length_min(metrics.pane_max_width, available));
  };
  const auto timeline_available = static_cast<float>(static_cast<double>(body_height) - metrics.bar_height -
                                                     metrics.space_8 - metrics.grip_size - kPreviewReserveHeight);
  return PaneLimits{
      .library_width = side_limit(inspector + assistant),
      .inspector_width = side_limit(library + assistant),
      .assistant_width = side_limit(library + inspector),
      .timeline_height =
          length_max(metrics.timeline_min_height, length_min(metrics.timeline_max_height, timeline_available)),
  };
}

PaneSizes PaneLayout::clamp(PaneSizes s) const {
  // Each limit is read at its own step, after the widths the earlier steps
  // wrote; the side panes go round twice so they settle against each other.
  for (int round = 0; round < 2; ++round) {
    if (flags.library_open) {
      s.library_width = length_max(metrics.pane_min_width, length_min(s.library_width, limits(s).library_width));
    }
    if (inspector_visible()) {
      s.inspector_width = length_max(metrics.pane_min_width, length_min(s.inspector_width, limits(s).inspector_width));
    }
    if (assistant_visible()) {
      s.assistant_width = length_max(metrics.pane_min_width, length_min(s.assistant_width, limits(s).assistant_width));
    }
  }
  if (flags.timeline_open) {
    s.timeline_height =
        length_max(metrics.timeline_min_height, length_min(s.timeline_height, limits(s).timeline_height));
  }
  return s;
}

}  // namespace velmora::shell
