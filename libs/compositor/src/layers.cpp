// Layer records and the packing of their uniforms.

#include "velmora/compositor/layers.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "resample.hpp"

namespace velmora::compositor {

bool ColorGrade::any_nonzero() const {
  const float values[] = {brightness, contrast,   saturation, exposure,  temperature, tint,
                          hue,        highlights, shadows,    sharpness, vignette};
  for (const float v : values) {
    if (v != 0.0F) return true;
  }
  return false;
}

CompositeLayer& CompositeLayer::with_color_grade(const std::optional<ColorGrade>& values) {
  if (values) {
    grade.values = *values;
    grade.enabled = values->any_nonzero() ? 1U : 0U;
  } else {
    grade = LayerColorGrade{};
  }
  return *this;
}

CompositeLayer& CompositeLayer::with_lut(std::optional<LutRef> lut_ref) {
  if (lut_ref && lut_ref->lut && lut_ref->strength > 0.0F) {
    lut = std::move(lut_ref);
  } else {
    lut.reset();
  }
  return *this;
}

CompositeLayer& CompositeLayer::with_blur_passes(std::vector<LayerPlacement> samples) {
  motion_blur_samples = std::move(samples);
  return *this;
}

PlacementAffine placement_affine(std::uint32_t width, std::uint32_t height, const LayerPlacement& placement,
                                 float extra_rotation) {
  const float theta = placement.rotation + extra_rotation;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float sx = placement.width;
  const float sy = placement.height;
  PlacementAffine out;
  out.linear = {2.0F * c * sx / w, -2.0F * s * sx / h, -2.0F * s * sy / w, -2.0F * c * sy / h};
  out.trans_opacity = {2.0F * placement.center_x / w - 1.0F, 1.0F - 2.0F * placement.center_y / h, placement.opacity,
                       0.0F};
  return out;
}

std::array<Vec4, 3> pack_grade(const LayerColorGrade& grade, bool require_nonzero) {
  const auto& g = grade.values;
  if (grade.enabled != 1U || (require_nonzero && !g.any_nonzero())) return {};
  return {Vec4{g.brightness, g.contrast, g.saturation, 1.0F}, Vec4{g.exposure, g.temperature, g.tint, g.hue},
          Vec4{g.highlights, g.shadows, g.sharpness, g.vignette}};
}

std::array<Vec4, 5> pack_effects(const CompositeLayer& layer) {
  const float half_w = layer.placement.width / 2.0F;
  const float half_h = layer.placement.height / 2.0F;
  std::array<Vec4, 5> fx{};
  if (const auto& m = layer.mask) {
    fx[0] = {static_cast<float>(m->kind), m->feather, m->invert ? 1.0F : 0.0F, 1.0F};
    fx[3] = {half_w, half_h, m->rotation, m->roundness};
    fx[4] = {m->center_x, m->center_y, std::max(m->size_x, 0.001F), std::max(m->size_y, 0.001F)};
  } else {
    fx[3] = {half_w, half_h, 0.0F, 0.0F};
    fx[4] = {0.0F, 0.0F, 1.0F, 1.0F};
  }
  if (const auto& k = layer.chroma_key) {
    fx[1] = {k->r, k->g, k->b, 1.0F};
    fx[2] = {k->strength, k->shadow, 0.0F, 0.0F};
  }
  return fx;
}

std::vector<std::uint8_t> uniform_bytes(std::span<const Vec4> members) {
  std::vector<std::uint8_t> bytes(members.size() * sizeof(Vec4));
  if (!members.empty()) std::memcpy(bytes.data(), members.data(), bytes.size());
  return bytes;
}

std::expected<RgbaUpload, CompositorError> rgba_upload_pixels(std::uint32_t max_dimension, const core::RgbaImage& image,
                                                              std::size_t byte_count) {
  const std::size_t n = std::min(byte_count, image.pixels.size());
  RgbaUpload out;
  out.pixels.resize(n);
  const std::uint8_t* src = image.pixels.data();
  std::uint8_t* dst = out.pixels.data();
  unsigned all_alpha = 255;
  for (std::size_t i = 0; i + 3 < n; i += 4) {
    const unsigned a = src[i + 3];
    all_alpha &= a;
    for (std::size_t ch = 0; ch < 3; ++ch) dst[i + ch] = static_cast<std::uint8_t>((src[i + ch] * a + 127U) / 255U);
    dst[i + 3] = static_cast<std::uint8_t>(a);
  }
  out.width = image.width;
  out.height = image.height;
  out.opaque = all_alpha == 255 && n >= std::size_t{4} * image.width * image.height;
  if (image.width <= max_dimension && image.height <= max_dimension) return out;
  const auto fitted = fit_within_texture_limit(image.width, image.height, max_dimension);
  if (!fitted) return std::unexpected(CompositorError::malformed_frame("GPU reports a zero 2D texture limit"));
  auto resampled =
      resample_lanczos3(out.pixels, image.width, image.height, fitted->width, fitted->height, AlphaMode::Premultiplied);
  if (!resampled) return std::unexpected(CompositorError::malformed_frame("invalid RGBA upload buffer"));
  out.pixels = std::move(*resampled);
  out.width = fitted->width;
  out.height = fitted->height;
  return out;
}

std::optional<PixelCopy> pixel_copy_of(const CompositeLayer& layer, bool opaque, const gpu::Texture& texture,
                                       std::uint32_t texture_width, std::uint32_t texture_height) {
  const auto& p = layer.placement;
  const bool plain = opaque && !layer.mask && !layer.chroma_key && p.opacity == 1.0F && p.rotation == 0.0F &&
                     layer.uv_rect == std::array<float, 4>{0.0F, 0.0F, 1.0F, 1.0F};
  if (!plain || p.width != static_cast<float>(texture_width) || p.height != static_cast<float>(texture_height)) {
    return std::nullopt;
  }
  // Whole-pixel edges only: elsewhere the sampler blends neighbouring texels.
  const double left = static_cast<double>(p.center_x) - static_cast<double>(p.width) / 2.0;
  const double top = static_cast<double>(p.center_y) - static_cast<double>(p.height) / 2.0;
  if (left != std::floor(left) || top != std::floor(top) || std::abs(left) > 1e9 || std::abs(top) > 1e9) {
    return std::nullopt;
  }
  return PixelCopy{texture, static_cast<std::int64_t>(left), static_cast<std::int64_t>(top), texture_width,
                   texture_height};
}

std::optional<PlacedBitmap> placed_bitmap_of(const CompositeLayer& layer, bool opaque, std::uint32_t width,
                                             std::uint32_t height) {
  const auto* rgba = std::get_if<content::Rgba>(&layer.content);
  const auto& p = layer.placement;
  if (rgba == nullptr || !rgba->image || !opaque || layer.mask || layer.chroma_key || p.opacity != 1.0F ||
      p.rotation != 0.0F) {
    return std::nullopt;
  }
  const double half_w = static_cast<double>(p.width) / 2.0;
  const double half_h = static_cast<double>(p.height) / 2.0;
  const double cx = static_cast<double>(p.center_x);
  const double cy = static_cast<double>(p.center_y);
  // Every pixel centre inside the quad (NaN fails every comparison).
  if (!(cx - half_w <= 0.0 && cx + half_w >= width && cy - half_h <= 0.0 && cy + half_h >= height)) {
    return std::nullopt;
  }
  return PlacedBitmap{rgba->image, p, layer.uv_rect};
}

}  // namespace velmora::compositor
