#include "projection/placement.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::projection {

namespace {

// How far a scaled text box moves to hug the canvas edge its alignment names.
float text_align_offset(std::int32_t align, float canvas, float box) {
  if (align == 2) return (canvas - box) / 2.0F;
  if (align == 0) return (box - canvas) / 2.0F;
  return 0.0F;
}

std::pair<float, float> frame_text_offsets(const PlacementFrame& frame, float box_width, float box_height,
                                           float canvas_width, float canvas_height) {
  if (!frame.is_text) return {0.0F, 0.0F};
  return {text_align_offset(frame.align_h, canvas_width, box_width),
          text_align_offset(frame.align_v, canvas_height, box_height)};
}

}  // namespace

ClipPlacement clip_placement(const Clip& clip, std::uint32_t canvas_width, std::uint32_t canvas_height) {
  return clip_placement(clip, constant_transform(clip), canvas_width, canvas_height);
}

PlacementFrame placement_frame(const Clip& clip) {
  const bool identity_crop =
      clip.crop_width == 1.0F && clip.crop_height == 1.0F && clip.crop_x == 0.0F && clip.crop_y == 0.0F;
  const bool is_media = !clip.media_id.empty();
  return {.media_width = clip.media_width,
          .media_height = clip.media_height,
          .align_h = clip.text_style.align_h,
          .align_v = clip.text_style.align_v,
          .is_media = is_media,
          .is_text = !is_media && clip.generator == Text("text"),
          .natural_crop = identity_crop || clip.crop_width <= 0.0F || clip.crop_height <= 0.0F};
}

std::pair<float, float> text_align_offsets(const Clip& clip, float box_width, float box_height, float canvas_width,
                                           float canvas_height) {
  return frame_text_offsets(placement_frame(clip), box_width, box_height, canvas_width, canvas_height);
}

ClipPlacement clip_placement(const Clip& clip, const SampledTransform& t, std::uint32_t canvas_width,
                             std::uint32_t canvas_height) {
  return clip_placement(placement_frame(clip), t, canvas_width, canvas_height);
}

ClipPlacement clip_placement(const PlacementFrame& frame, const SampledTransform& t, std::uint32_t canvas_width,
                             std::uint32_t canvas_height) {
  const auto cw = static_cast<float>(canvas_width);
  const auto ch = static_cast<float>(canvas_height);
  const bool natural = frame.media_width >= 1 && frame.media_height >= 1;
  const auto nw = static_cast<float>(frame.media_width);
  const auto nh = static_cast<float>(frame.media_height);

  float base_w = cw;
  float base_h = ch;
  if (frame.is_media) {
    if (natural) {
      float fit = std::min(cw / nw, ch / nh);
      if (std::isnan(fit)) fit = cw / nw;
      base_w = nw * fit;
      base_h = nh * fit;
    }
  } else if (natural && frame.natural_crop) {
    base_w = nw;
    base_h = nh;
  }

  const float width = t.scale_x * base_w;
  const float height = t.scale_y * base_h;
  const auto [dx, dy] = frame_text_offsets(frame, width, height, cw, ch);

  const float anchor_x = t.position_x * cw + cw / 2.0F + dx;
  const float anchor_y = t.position_y * ch + ch / 2.0F + dy;
  const float theta = t.rotation * kRadiansPerDegree;
  const float u = (0.5F - t.anchor_x) * width;
  const float v = (0.5F - t.anchor_y) * height;
  const float cos_t = std::cos(theta);
  const float sin_t = std::sin(theta);
  return {.centre_x = anchor_x + (u * cos_t - v * sin_t),
          .centre_y = anchor_y + (u * sin_t + v * cos_t),
          .width = width,
          .height = height,
          .rotation = theta,
          .opacity = std::clamp(t.opacity, 0.0F, 1.0F)};
}

}  // namespace velmora::projection
