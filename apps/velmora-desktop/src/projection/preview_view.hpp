#pragma once
// The preview's zoom and pan kept in range: the zoom between 0.1 and 8, and
// the frame never pushed further than its overhang past the viewport, so it
// cannot be scrolled out of sight.

namespace velmora::projection {

// Offset of the frame's centre from the viewport's centre (viewport pixels)
// and the zoom, where 1 shows the frame fitted into the viewport.
struct PreviewView {
  float pan_x = 0.0F;
  float pan_y = 0.0F;
  float zoom = 1.0F;
  friend bool operator==(const PreviewView&, const PreviewView&) = default;
};

// A zoom that is not finite becomes 1; any other is kept within 0.1..8.
float clamp_preview_zoom(float zoom);

// Sizes in pixels: the content (the canvas) and the viewport showing it.
struct PreviewFrame {
  float content_width = 0.0F;
  float content_height = 0.0F;
  float viewport_width = 0.0F;
  float viewport_height = 0.0F;
};

// The zoom clamped and the pan limited for it; a pan that is not a number
// becomes 0 (it would make the frame vanish).
PreviewView clamp_view(const PreviewFrame& frame, float zoom, float pan_x, float pan_y);

// The view moved by (dx, dy), in range.
PreviewView pan_view(const PreviewFrame& frame, float zoom, float pan_x, float pan_y, float dx, float dy);

// The view zoomed to `requested` about a focus point (viewport pixels from
// its top-left corner), which keeps the content under it in place.
PreviewView zoom_to(const PreviewFrame& frame, float zoom, float pan_x, float pan_y, float focus_x, float focus_y,
                    float requested);

}  // namespace velmora::projection
