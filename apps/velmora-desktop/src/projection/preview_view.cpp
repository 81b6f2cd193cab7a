#include "projection/preview_view.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::projection {

namespace {

constexpr float kMinPreviewZoom = 0.1F;
constexpr float kMaxPreviewZoom = 8.0F;

float view_fit(const PreviewFrame& f) {
  if (!(f.content_width > 0.0F) || !(f.content_height > 0.0F) || !(f.viewport_width > 0.0F) ||
      !(f.viewport_height > 0.0F)) {
    return 1.0F;
  }
  const float across = f.viewport_width / f.content_width;
  const float down = f.viewport_height / f.content_height;
  if (std::isnan(across) || std::isnan(down)) return across;
  return std::min(across, down);
}

// How far the frame may move either way on one axis: half of its overhang.
float pan_limit(float zoom, float content, float fit, float viewport) {
  const float m = (zoom * content * fit - viewport) * 0.5F;
  if (std::isnan(m)) return 0.0F;
  return std::max(m, 0.0F);
}

float clamp_pan(float pan, float limit) {
  if (std::isnan(pan)) return 0.0F;
  return std::clamp(pan, -limit, limit);
}

PreviewView view_in_range(const PreviewFrame& f, float clamped_zoom, float pan_x, float pan_y) {
  const float fit = view_fit(f);
  return {.pan_x = clamp_pan(pan_x, pan_limit(clamped_zoom, f.content_width, fit, f.viewport_width)),
          .pan_y = clamp_pan(pan_y, pan_limit(clamped_zoom, f.content_height, fit, f.viewport_height)),
          .zoom = clamped_zoom};
}

}  // namespace

float clamp_preview_zoom(float zoom) {
  if (!std::isfinite(zoom)) return 1.0F;
  return std::min(std::max(zoom, kMinPreviewZoom), kMaxPreviewZoom);
}

PreviewView clamp_view(const PreviewFrame& frame, float zoom, float pan_x, float pan_y) {
  return view_in_range(frame, clamp_preview_zoom(zoom), pan_x, pan_y);
}

PreviewView pan_view(const PreviewFrame& frame, float zoom, float pan_x, float pan_y, float dx, float dy) {
  return clamp_view(frame, zoom, pan_x + dx, pan_y + dy);
}

PreviewView zoom_to(const PreviewFrame& frame, float zoom, float pan_x, float pan_y, float focus_x, float focus_y,
                    float requested) {
  const float z = clamp_preview_zoom(requested);
  const float r = zoom > 0.0F ? z / zoom : 1.0F;
  const float ox = focus_x - frame.viewport_width * 0.5F;
  const float oy = focus_y - frame.viewport_height * 0.5F;
  return view_in_range(frame, z, ox - r * (ox - pan_x), oy - r * (oy - pan_y));
}

}  // namespace velmora::projection
