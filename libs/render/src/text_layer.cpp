#include "velmora/render/text_layer.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "velmora/text/animated.hpp"

#include "bounce.hpp"

namespace velmora::render::text_anim {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// NaN counts as 0.
float clamp_unit(float v) { return v > 0.0F ? (v < 1.0F ? v : 1.0F) : 0.0F; }

using render::detail::bounce_out;

float visible_when(bool on) { return on ? 1.0F : 0.0F; }

// Clusters start one after another from the first.
void entrance_phase(std::string_view id, float l, ClusterDelta& d) {
  if (id == "char_typewriter" || id == "typewriter") {
    d.opacity = visible_when(l > 0.0F);
  } else if (id == "char_fade_in") {
    d.opacity = l;
  } else if (id == "char_pop_in") {
    d.scale = 0.2F + 0.8F * l;
    d.opacity = l;
  } else if (id == "char_slide_in") {
    d.offset.x = 24.0F * (1.0F - l);
    d.opacity = l;
  } else if (id == "char_bounce_in") {
    d.offset.y = 18.0F * (1.0F - l);
    d.scale = 0.4F + 0.6F * static_cast<float>(bounce_out(static_cast<double>(l)));
    d.opacity = l;
  }
}

// The last cluster leaves first.
void exit_phase(std::string_view id, float t, ClusterDelta& d) {
  if (id == "char_typewriter_out") {
    d.opacity = visible_when(t < 1.0F);
  } else if (id == "char_fade_out") {
    d.opacity = 1.0F - t;
  } else if (id == "char_fall_away") {
    d.offset.y = 28.0F * t;
    d.scale = 1.0F - 0.35F * t;
    d.opacity = 1.0F - t;
  }
}

void combo_phase(std::string_view id, std::size_t index, float x, float u, float w, ClusterDelta& d) {
  const float g = std::sin(2.0F * kPi * (x + u));
  if (id == "pop") {
    d.scale = 1.0F + 0.18F * std::fmax(std::sin(kPi * x + kPi * u), 0.0F);
  } else if (id == "wave") {
    d.offset.y = 8.0F * g;
    d.rotation = 0.12F * g;
  } else if (id == "text_fade") {
    d.opacity = (std::sin(2.0F * x + kPi * u) * 0.5F + 0.5F) * 0.45F + 0.55F;
  } else if (id == "text_slide") {
    d.offset.x = 5.0F * g;
  } else if (id == "char_pulse") {
    d.scale = 1.0F + 0.12F * std::sin(3.0F * x + 2.0F * kPi * u);
  } else if (id == "text_bounce") {
    d.offset.y = 6.0F * std::fabs(g);
    d.scale = 1.0F + 0.08F * std::fabs(g);
  } else if (id == "typewriter") {
    // Types the text over the first 85% of each loop, then holds it.
    const float wl = std::clamp(0.4F * w / 0.55F, 0.05F, 0.95F);
    const float l = clamp_unit((std::fmin(u / 0.85F, 1.0F) - x * (1.0F - wl)) / wl);
    d.opacity = visible_when(l > 0.0F);
  } else if (id == "char_jitter") {
    // A fresh pseudo-random nudge twelve times per loop.
    const float c = std::floor(12.0F * u);
    const float h = 43758.547F * std::sin(78.233F * c + 12.9898F * static_cast<float>(index));
    const float g1 = 2.0F * (h - std::trunc(h)) - 1.0F;
    const float h2 = 1.37F * h;
    const float g2 = 2.0F * (h2 - std::trunc(h2)) - 1.0F;
    d.offset = Vec2{2.5F * g1, 2.5F * g2};
    d.rotation = 0.05F * g1;
  }
}

// Little-endian bytes of the atlas key's input.
class KeyBytes {
 public:
  void bytes(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
  void u8(std::uint8_t v) { out_.push_back(v); }
  void flag(bool v) { u8(v ? 1 : 0); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  // A terminated string, so that adjacent strings cannot run together.
  void str(std::string_view s) {
    bytes(s);
    u8(0xFF);
  }
  void color(const text::Rgba& c) {
    u64(c.size());
    for (const std::uint8_t b : c) u8(b);
  }
  [[nodiscard]] const std::string& data() const { return out_; }

 private:
  std::string out_;
};

std::uint64_t rotl(std::uint64_t v, int s) { return (v << s) | (v >> (64 - s)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  void compress(std::uint64_t m, int rounds) {
    v3 ^= m;
    for (int i = 0; i < rounds; ++i) round();
    v0 ^= m;
  }
};

}  // namespace

namespace detail {

std::uint64_t siphash(std::span<const std::uint8_t> bytes, std::uint64_t k0, std::uint64_t k1, int c_rounds,
                      int d_rounds) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m = 0;
    for (std::size_t j = 0; j < 8; ++j) m |= std::uint64_t{bytes[i + j]} << (8 * j);
    s.compress(m, c_rounds);
  }
  std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xFFU) << 56U;
  for (std::size_t j = whole; j < bytes.size(); ++j) last |= std::uint64_t{bytes[j]} << (8 * (j - whole));
  s.compress(last, c_rounds);
  s.v2 ^= 0xFFU;
  for (int i = 0; i < d_rounds; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace detail

ClusterDelta sample_cluster(const TextAnimation& animation, std::size_t index, float x) {
  const float p = clamp_unit(animation.progress);
  // The share of the whole run each cluster takes.
  const float w = std::clamp(0.55F * std::fmax(animation.stagger, 0.05F), 0.05F, 0.95F);
  ClusterDelta d;
  switch (animation.phase) {
    case AnimationPhase::In: entrance_phase(animation.id, clamp_unit((p - x * (1.0F - w)) / w), d); break;
    case AnimationPhase::Out: exit_phase(animation.id, clamp_unit((p - (1.0F - w) * (1.0F - x)) / w), d); break;
    case AnimationPhase::Combo: combo_phase(animation.id, index, x, p - std::trunc(p), w, d); break;
  }
  const float k = animation.intensity > 0.0F ? std::fmin(animation.intensity, 2.0F) : 0.0F;
  return ClusterDelta{Vec2{d.offset.x * k, d.offset.y * k}, (d.scale - 1.0F) * k + 1.0F, d.rotation * k,
                      (d.opacity - 1.0F) * k + 1.0F};
}

std::vector<ClusterDelta> cluster_deltas(std::span<const text::ClusterBox> clusters, const TextAnimation& animation) {
  const auto n = static_cast<float>(std::max<std::size_t>(clusters.size(), 1));
  std::vector<ClusterDelta> out;
  out.reserve(clusters.size());
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    out.push_back(sample_cluster(animation, i, static_cast<float>(i) / n));
  }
  return out;
}

std::vector<compositor::GlyphInstance> place_clusters(std::span<const text::ClusterBox> clusters,
                                                      std::span<const ClusterDelta> deltas, Vec2 top_left,
                                                      Vec2 content_scale, float layer_rotation, float layer_opacity) {
  const float fx = content_scale.x;
  const float fy = content_scale.y;
  const std::size_t n = std::min(clusters.size(), deltas.size());
  std::vector<compositor::GlyphInstance> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const text::ClusterBox& c = clusters[i];
    if (c.image.width == 0 || c.image.height == 0) continue;  // a space: no ink
    const ClusterDelta& d = deltas[i];
    const Vec2 size{static_cast<float>(c.image.width) * fx, static_cast<float>(c.image.height) * fy};
    const Vec2 corner{top_left.x + c.x * fx, top_left.y + c.y * fy};
    const Vec2 centre{corner.x + size.x / 2.0F, corner.y + size.y / 2.0F};
    // Scaling pivots on the baseline under the cluster's centre, so letters
    // grow out of the line rather than out of their middle.
    const Vec2 pivot{centre.x, top_left.y + c.baseline * fy};
    compositor::GlyphInstance g;
    g.center_x = pivot.x + (centre.x - pivot.x) * d.scale + d.offset.x * fx;
    g.center_y = pivot.y + (centre.y - pivot.y) * d.scale + d.offset.y * fy;
    g.width = size.x * d.scale;
    g.height = size.y * d.scale;
    g.glyph_index = static_cast<std::uint32_t>(i);
    g.rotation = layer_rotation + d.rotation;
    g.opacity = clamp_unit(layer_opacity * d.opacity);
    out.push_back(g);
  }
  return out;
}

std::uint64_t atlas_key(std::string_view text, const text::TextStyle& style) {
  KeyBytes k;
  k.str(text);
  k.f32(style.size);
  k.f32(style.line_height);
  k.color(style.color);
  k.u64(style.family.kind.index());
  if (const auto* named = std::get_if<text::FontFamily::Named>(&style.family.kind)) k.str(named->name);
  k.flag(style.bold);
  k.flag(style.italic);
  k.f32(style.letter_spacing);
  k.u64(style.align);
  k.u32(style.wrap_width ? std::bit_cast<std::uint32_t>(*style.wrap_width) : 0U);
  k.flag(style.underline);
  if (style.stroke) {
    k.u64(1);
    k.color(style.stroke->color);
    k.f32(style.stroke->width);
  } else {
    k.u64(0);
  }
  if (style.shadow) {
    k.u64(1);
    k.color(style.shadow->color);
    k.f32(style.shadow->blur);
    k.f32(style.shadow->distance);
  } else {
    k.u64(0);
  }
  const std::string& bytes = k.data();
  return detail::siphash(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0, 0, 1, 3);
}

}  // namespace velmora::render::text_anim

namespace velmora::render::realize {

namespace {

compositor::LayerPlacement placement(Vec2 centre, Vec2 size, float rotation, float opacity) {
  return compositor::LayerPlacement{centre.x, centre.y, size.x, size.y, rotation, opacity};
}

std::optional<TextBitmap> bitmap_of(text::TextRenderer& renderer, const SceneLayer& layer, std::string_view text,
                                    const text::TextStyle& style, Vec2 box) {
  core::RgbaImage image = renderer.rasterize(text, style);
  if (image.width == 0 || image.height == 0) return std::nullopt;
  const Vec2 f = content_scale(layer);
  const Vec2 drawn{static_cast<float>(image.width) * f.x, static_cast<float>(image.height) * f.y};
  const Vec2 centre = text_block_center(layer, drawn, style.align, style.align_v, box);
  return TextBitmap{std::move(image), placement(centre, drawn, layer.rotation, layer.opacity), layer.uv_rect};
}

std::optional<TextGlyphs> glyphs_of(text::TextRenderer& renderer, const SceneLayer& layer, std::string_view text,
                                    const text::TextStyle& style, const TextAnimation& animation, Vec2 box) {
  const text::ShapedText shaped = renderer.shape(text, style);
  if (shaped.width == 0 || shaped.height == 0) return std::nullopt;
  text::AnimatedText painted = text::paint_animated(shaped, style);
  const std::vector<text_anim::ClusterDelta> deltas = text_anim::cluster_deltas(shaped.clusters, animation);

  const Vec2 f = content_scale(layer);
  const Vec2 drawn{static_cast<float>(painted.width) * f.x, static_cast<float>(painted.height) * f.y};
  const Vec2 centre = text_block_center(layer, drawn, style.align, style.align_v, box);
  const Vec2 top_left{centre.x - drawn.x / 2.0F, centre.y - drawn.y / 2.0F};

  TextGlyphs out;
  out.instances = text_anim::place_clusters(painted.clusters, deltas, top_left, f, layer.rotation, layer.opacity);
  if (out.instances.empty()) return std::nullopt;
  if (painted.backdrop) {
    const Vec2 size{static_cast<float>(painted.backdrop->width) * f.x,
                    static_cast<float>(painted.backdrop->height) * f.y};
    // Laid out in canvas axes like the glyphs; it turns about its own centre.
    const Vec2 at{top_left.x + painted.backdrop_offset_x * f.x + size.x / 2.0F,
                  top_left.y + painted.backdrop_offset_y * f.y + size.y / 2.0F};
    out.backdrop = TextBackdrop{std::move(*painted.backdrop), placement(at, size, layer.rotation, layer.opacity)};
  }
  out.bitmaps.reserve(painted.clusters.size());
  for (text::ClusterBox& c : painted.clusters) out.bitmaps.push_back(std::move(c.image));
  out.atlas_key = text_anim::atlas_key(text, style);
  out.placement = placement(centre, drawn, 0.0F, 1.0F);
  return out;
}

}  // namespace

Vec2 content_scale(const SceneLayer& layer) {
  return layer.size_mode == SizeMode::ContentScale ? layer.size : Vec2{1.0F, 1.0F};
}

Vec2 text_block_center(const SceneLayer& layer, Vec2 drawn, std::uint8_t align, std::uint8_t align_v,
                       Vec2 alignment_box) {
  const Vec2 c = layer.quad_center(drawn);
  float dx = 0.0F;
  if (align == text::kAlignLeft) dx = (drawn.x - alignment_box.x) / 2.0F;
  if (align == text::kAlignRight) dx = (alignment_box.x - drawn.x) / 2.0F;
  float dy = 0.0F;
  if (align_v == text::kAlignTop) dy = (drawn.y - alignment_box.y) / 2.0F;
  if (align_v == text::kAlignBottom) dy = (alignment_box.y - drawn.y) / 2.0F;
  return Vec2{c.x + dx, c.y + dy};
}

std::optional<TextContent> realize_text_layer(text::TextRenderer& renderer, const SceneLayer& layer,
                                              std::string_view text, const text::TextStyle& style,
                                              const std::optional<TextAnimation>& animation, Vec2 alignment_box) {
  if (animation) {
    std::optional<TextGlyphs> glyphs = glyphs_of(renderer, layer, text, style, *animation, alignment_box);
    if (!glyphs) return std::nullopt;
    return TextContent(std::move(*glyphs));
  }
  std::optional<TextBitmap> bitmap = bitmap_of(renderer, layer, text, style, alignment_box);
  if (!bitmap) return std::nullopt;
  return TextContent(std::move(*bitmap));
}

std::expected<TextBitmap, RenderError> realize_text_bitmap(text::TextRenderer& renderer, const SceneLayer& layer,
                                                           std::string_view text, const text::TextStyle& style,
                                                           Vec2 alignment_box) {
  std::optional<TextBitmap> bitmap = bitmap_of(renderer, layer, text, style, alignment_box);
  if (!bitmap) return std::unexpected(RenderError::unsupported("empty text layer"));
  return std::move(*bitmap);
}

}  // namespace velmora::render::realize
