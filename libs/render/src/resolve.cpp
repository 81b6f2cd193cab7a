#include "velmora/render/resolve.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <variant>

#include "generator_resolve.hpp"
#include "grade.hpp"
#include "look_animation.hpp"
#include "velmora/models/effects.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/track.hpp"

namespace velmora::render::resolve {

namespace {

__extension__ typedef __int128 i128;

using core::Rational;
using core::RationalTime;
using models::ModelError;

constexpr float kReferenceHeight = 1080.0F;
constexpr float kShortSide = 1080.0F;
constexpr float kDegToRad = 0.017453292F;
constexpr std::uint32_t kDefaultWidth = 1920;
constexpr std::uint32_t kDefaultHeight = 1080;

// The splitmix64 finaliser: every input bit moves about half the output bits.
std::uint64_t mix64(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Rounded down to an even number, at least 2: encoders want even sizes.
std::uint32_t even_at_least_2(std::uint32_t v) {
  const std::uint32_t even = v & ~std::uint32_t{1};
  return even < 2 ? 2 : even;
}

// 1080 * long / short, rounded half away from zero, made even.
std::uint32_t long_side(int longer, int shorter) {
  const float v = std::round(kShortSide * static_cast<float>(longer) / static_cast<float>(shorter));
  return even_at_least_2(static_cast<std::uint32_t>(v));
}

std::pair<std::uint32_t, std::uint32_t> fixed_canvas(int a, int b) {
  const auto s = static_cast<std::uint32_t>(kShortSide);
  if (a >= b) return {long_side(a, b), s};
  return {s, long_side(b, a)};
}

// NaN counts as 0, so a damaged value cannot reach the compositor.
float clamp_unit(float v) { return v > 0.0F ? (v < 1.0F ? v : 1.0F) : 0.0F; }

UvRect uv_from_crop(const models::CropRect& c, bool flip_h, bool flip_v) {
  UvRect uv;
  uv.left = flip_h ? c.x + c.w : c.x;
  uv.right = flip_h ? c.x : c.x + c.w;
  uv.top = flip_v ? c.y + c.h : c.y;
  uv.bottom = flip_v ? c.y : c.y + c.h;
  return uv;
}

std::optional<ResolvedStyles> resolve_styles(const models::LayerStyles& s, models::Scale2 scale, float canvas_height,
                                             double t) {
  if (!s.shadow && !s.glow && !s.outline && !s.background) return std::nullopt;
  // Style lengths are reference px of a 1080-high canvas at scale 1.
  const float unit = std::sqrt(std::fabs(scale.x * scale.y)) * canvas_height / kReferenceHeight;
  ResolvedStyles out;
  // Keyframes may pass a field's range (an easing preset's overshoot); the
  // *_at samplers keep what is drawn inside it.
  if (s.shadow) {
    const models::Vec2 offset = s.shadow->offset.sample_at(t);
    out.shadow =
        StyleShadow{Vec2{offset.x * unit, offset.y * unit}, s.shadow->rgba.sample_at(t), s.shadow->blur_at(t) * unit};
  }
  if (s.glow) out.glow = StyleGlow{s.glow->rgba.sample_at(t), s.glow->radius_at(t) * unit, s.glow->intensity_at(t)};
  if (s.outline) out.outline = StyleOutline{s.outline->rgba.sample_at(t), s.outline->width_at(t) * unit};
  if (s.background) {
    out.background = StyleBackground{s.background->rgba.sample_at(t), s.background->padding_at(t) * unit,
                                     s.background->radius_at(t) * unit};
  }
  return out;
}

LayerMask resolve_mask(const models::Mask& m, double t) {
  LayerMask out;
  out.kind = m.kind;
  out.feather = m.feather_at(t);
  out.center = m.center_at(t);
  out.size = m.size_at(t);
  out.rotation = m.rotation_at(t) * kDegToRad;
  out.roundness = m.roundness_at(t);
  out.invert = m.invert;
  return out;
}

bool is_adjustment(const SceneLayer& layer) { return layer.source.is<LayerSource::Adjustment>(); }

// The fixed full-canvas placement of a transition layer.
SceneLayer transition_layer(const models::Transition& tr, SceneLayer outgoing, SceneLayer incoming, float progress,
                            float w, float h) {
  SceneLayer layer;
  layer.source = LayerSource::Transition{tr.transition_id, std::move(outgoing), std::move(incoming), progress};
  layer.position = Vec2{w / 2.0F, h / 2.0F};
  layer.anchor = Vec2{0.5F, 0.5F};
  layer.uv_rect = UvRect{};
  layer.size_mode = SizeMode::Pixels;
  layer.size = Vec2{w, h};
  layer.rotation = 0.0F;
  layer.opacity = 1.0F;
  layer.blend_mode = 0;
  return layer;
}

std::int64_t narrow(i128 v) { return static_cast<std::int64_t>(v); }

using LayerResult = std::expected<std::optional<SceneLayer>, ModelError>;

// The one layer a track shows at tick `t`: a running transition's pair, or
// the clip under the playhead.
LayerResult resolve_track(const models::Project& project, const models::Track& track, std::int64_t t,
                          const ResolveOverrides& overrides, float w, float h) {
  const Rational rate = project.timeline.frame_rate;
  const i128 at = t;
  for (const models::Transition& tr : track.transitions) {
    const models::Clip* left = track.clip(tr.left);
    if (left == nullptr) return std::unexpected(ModelError(models::model_error::UnknownClip{tr.left}));
    const models::Clip* right = track.clip(tr.right);
    if (right == nullptr) return std::unexpected(ModelError(models::model_error::UnknownClip{tr.right}));

    const i128 left_start = left->timeline.start.value;
    const i128 left_end = left_start + left->timeline.duration.value;
    const i128 right_start = right->timeline.start.value;
    const i128 right_end = right_start + right->timeline.duration.value;
    if (left_end != right_start) continue;  // not on a cut
    // An empty side has no frame to hold; such a transition never runs.
    if (left_end <= left_start || right_end <= right_start) continue;
    const i128 d = tr.duration;
    const i128 start = right_start - d / 2;
    if (!(start <= at && at < start + d)) continue;

    // Before the cut the incoming clip holds its first frame, after it the
    // outgoing clip its last.
    const i128 lt = std::clamp(at, left_start, left_end - 1);
    const i128 rt = std::clamp(at, right_start, right_end - 1);
    LayerResult out = resolve_clip(project, *left, RationalTime{narrow(lt), rate}, overrides, w, h);
    if (!out) return out;
    LayerResult in = resolve_clip(project, *right, RationalTime{narrow(rt), rate}, overrides, w, h);
    if (!in) return in;
    if (*out && *in && !is_adjustment(**out) && !is_adjustment(**in)) {
      const float progress = static_cast<float>(narrow(at - start)) / static_cast<float>(narrow(d));
      return transition_layer(tr, std::move(**out), std::move(**in), progress, w, h);
    }
    break;  // a side draws nothing: show the clip under the playhead
  }

  const std::expected<const models::Clip*, ModelError> clip = track.clip_at(RationalTime{t, rate});
  if (!clip) return std::unexpected(clip.error());
  if (*clip == nullptr) return std::optional<SceneLayer>();
  return resolve_clip(project, **clip, RationalTime{t, rate}, overrides, w, h);
}

// A media clip's content; nothing for missing or audio-only media and for
// times the clip shows no frame.
LayerResult media_layer(const models::Project& project, const models::Clip& clip, const models::ClipSource::Media& src,
                        RationalTime time, SceneLayer layer, models::Scale2 scale, float w, float h) {
  const models::MediaSource* media = project.media_source(src.media);
  if (media == nullptr) return std::optional<SceneLayer>();
  if (media->is_image) {
    layer.source = LayerSource::Still{src.media};
  } else {
    if (media->width == 0 && media->has_audio) return std::optional<SceneLayer>();
    const std::expected<std::optional<RationalTime>, ModelError> at = clip.source_time_at(time);
    if (!at) return std::unexpected(at.error());
    if (!*at) return std::optional<SceneLayer>();
    layer.source = LayerSource::VideoFrame{**at, src.media};
  }
  // At scale 1 the media fits inside the canvas with its aspect kept.
  const auto mw = static_cast<float>(media->width);
  const auto mh = static_cast<float>(media->height);
  const float fit = media->width != 0 && media->height != 0 ? std::min(w / mw, h / mh) : 1.0F;
  layer.size_mode = SizeMode::Pixels;
  layer.size = Vec2{mw * fit * scale.x, mh * fit * scale.y};
  return layer;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> canvas_size(const models::Project& project) {
  using models::CanvasAspect;
  switch (project.timeline.canvas.aspect) {
    case CanvasAspect::Ratio16x9: return fixed_canvas(16, 9);
    case CanvasAspect::Ratio9x16: return fixed_canvas(9, 16);
    case CanvasAspect::Ratio1x1: return fixed_canvas(1, 1);
    case CanvasAspect::Ratio4x5: return fixed_canvas(4, 5);
    case CanvasAspect::Ratio21x9: return fixed_canvas(21, 9);
    case CanvasAspect::Auto: break;
  }

  // The largest video on the picture tracks; the first met wins a tie. Within
  // a track clips are met by (start, id), so equal areas of different shapes
  // (a landscape and a portrait clip) always give the same canvas.
  struct Candidate {
    std::uint64_t area;
    std::uint32_t width;
    std::uint32_t height;
    std::int64_t start;
    models::ClipId clip;
  };
  std::optional<Candidate> best;
  for (const models::Track& track : project.timeline.tracks_ordered()) {
    if (track.kind == models::TrackKind::Audio) continue;
    std::optional<Candidate> track_best;
    for (const auto& [id, clip] : track.clips) {
      const models::ClipSource::Media* src = clip.content.media();
      if (src == nullptr) continue;
      const models::MediaSource* media = project.media_source(src->media);
      if (media == nullptr || media->is_image || (media->width == 0 && media->has_audio)) continue;
      const Candidate c{std::uint64_t{media->width} * std::uint64_t{media->height}, media->width, media->height,
                        clip.timeline.start.value, clip.id};
      if (!track_best || c.area > track_best->area ||
          (c.area == track_best->area && std::tie(c.start, c.clip) < std::tie(track_best->start, track_best->clip))) {
        track_best = c;
      }
    }
    if (track_best && (!best || track_best->area > best->area)) best = track_best;
  }
  if (!best) return {kDefaultWidth, kDefaultHeight};
  return {even_at_least_2(best->width), even_at_least_2(best->height)};
}

std::vector<ResolvedPass> resolve_effects(const std::vector<models::EffectInstance>& effects, std::int64_t tick,
                                          models::ClipId clip) {
  const auto t = static_cast<double>(tick);
  const std::uint64_t frame_key = mix64(mix64(clip.value()) ^ static_cast<std::uint64_t>(tick));
  std::vector<ResolvedPass> out;
  out.reserve(effects.size());
  for (std::size_t index = 0; index < effects.size(); ++index) {
    const models::EffectInstance& effect = effects[index];
    const std::expected<const models::EffectSpec*, ModelError> entry = effect.catalog_entry();
    if (!entry) continue;
    ResolvedPass pass{effect.effect_id, {}, static_cast<std::uint32_t>(mix64(frame_key ^ index))};
    for (const models::EffectParamSpec& p : (*entry)->params) {
      switch (p.kind) {
        case models::EffectParamKind::Scalar:
          pass.params.push_back(effect.sample_param(p.key, t).value_or(p.default_value));
          break;
        case models::EffectParamKind::Vec2: {
          const models::Vec2 v = effect.sample_vec2_param(p.key, t).value_or(p.default_vec2);
          pass.params.push_back(v.x);
          pass.params.push_back(v.y);
          break;
        }
        case models::EffectParamKind::Color: {
          const models::Rgba c = effect.sample_color_param(p.key, t).value_or(p.default_color);
          for (const std::uint8_t b : {c.r, c.g, c.b, c.a}) pass.params.push_back(static_cast<float>(b) / 255.0F);
          break;
        }
      }
    }
    out.push_back(std::move(pass));
  }
  return out;
}

std::expected<std::optional<SceneLayer>, ModelError> resolve_clip(const models::Project& project,
                                                                  const models::Clip& clip, RationalTime time,
                                                                  const ResolveOverrides& overrides, float canvas_width,
                                                                  float canvas_height) {
  const float w = canvas_width;
  const float h = canvas_height;
  const Rational rate = project.timeline.frame_rate;
  const std::int64_t tick = clip.animation_tick(time.value);
  const double tick_f = clip.animation_tick_f(static_cast<double>(time.value));
  const auto t = static_cast<double>(tick);

  models::ClipTransform xf;
  if (overrides.transform && overrides.transform->clip == clip.id) {
    xf = overrides.transform->transform;
  } else {
    xf = animation::apply_look_animations(clip, clip.transform.sample(tick), tick, rate, tick_f);
  }

  SceneLayer layer;
  layer.position = Vec2{(xf.position.x + 0.5F) * w, (xf.position.y + 0.5F) * h};
  layer.anchor = xf.anchor_point;
  layer.rotation = xf.rotation * kDegToRad;
  layer.opacity = clamp_unit(xf.opacity);
  layer.uv_rect = uv_from_crop(clip.crop.sample_at(t), clip.flip_h, clip.flip_v);
  layer.effects = resolve_effects(clip.effects, tick, clip.id);

  const ResolveOverrides::Look& look = overrides.look;
  if (look.clip == clip.id && look.adjust != nullptr) {
    layer.grade = grade::resolve_color_grade_at(look.filter, *look.adjust, tick);
  } else {
    layer.grade = grade::resolve_color_grade_at(clip.filter, clip.adjust, tick);
  }
  if (clip.lut) {
    const float intensity = clip.lut->intensity_at(t);
    if (intensity > 0.0F) layer.lut = LayerLut{clip.lut->path, intensity};
  }

  const models::LayerStyles& styles =
      overrides.styles.clip == clip.id && overrides.styles.styles != nullptr ? *overrides.styles.styles : clip.styles;
  std::optional<ResolvedStyles> resolved_styles = resolve_styles(styles, xf.scale, h, t);

  if (const models::ClipSource::Media* src = clip.content.media()) {
    if (clip.mask) layer.mask = resolve_mask(*clip.mask, t);
    if (clip.chroma_key) {
      layer.chroma = LayerChroma{clip.chroma_key->rgb, clip.chroma_key->strength_at(t), clip.chroma_key->shadow_at(t)};
    }
    layer.clip = clip.id;
    layer.blend_mode = static_cast<std::uint8_t>(clip.blend_mode);
    layer.styles = std::move(resolved_styles);
    return media_layer(project, clip, *src, time, std::move(layer), xf.scale, w, h);
  }

  const models::Generator* generator = clip.content.generator();
  if (overrides.generator.clip == clip.id && overrides.generator.generator != nullptr) {
    generator = overrides.generator.generator;
  }
  GeneratorContext ctx;
  ctx.position = layer.position;
  ctx.anchor = layer.anchor;
  ctx.uv_rect = layer.uv_rect;
  ctx.grade = layer.grade;
  ctx.rotation = layer.rotation;
  ctx.opacity = layer.opacity;
  ctx.canvas_width = w;
  ctx.canvas_height = h;
  ctx.scale_x = xf.scale.x;
  ctx.scale_y = xf.scale.y;
  ctx.time_seconds = rate.num == 0 ? 0.0 : t * static_cast<double>(rate.den) / static_cast<double>(rate.num);
  ctx.lut = std::move(layer.lut);
  ctx.tick = tick;
  ctx.effects = std::move(layer.effects);

  std::optional<SceneLayer> generated = resolve_generator(*generator, ctx);
  if (!generated) return generated;
  generated->clip = clip.id;
  if (!is_adjustment(*generated)) {
    generated->styles = std::move(resolved_styles);
    generated->blend_mode = static_cast<std::uint8_t>(clip.blend_mode);
  }
  if (auto* text = generated->source.get_if<LayerSource::Text>()) {
    text->animation = animation::text_animation_at(clip, tick, rate, tick_f);
  }
  return generated;
}

std::expected<Scene, ModelError> resolve_with(const models::Project& project, RationalTime time,
                                              const ResolveOverrides& overrides) {
  const Rational rate = project.timeline.frame_rate;
  const RationalTime at = core::resample(time, rate);
  const auto [width, height] = canvas_size(project);
  const std::array<std::uint8_t, 3>& bg = project.timeline.canvas.background;

  Scene scene;
  scene.time = RationalTime{at.value, rate};
  scene.width = width;
  scene.height = height;
  scene.background = Rgba{bg[0], bg[1], bg[2], 255};
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  for (const models::Track& track : project.timeline.tracks_ordered()) {
    if (track.kind == models::TrackKind::Audio || !track.enabled) continue;
    LayerResult layer = resolve_track(project, track, at.value, overrides, w, h);
    if (!layer) return std::unexpected(std::move(layer.error()));
    if (*layer) scene.layers.push_back(std::move(**layer));
  }
  return scene;
}

std::expected<std::optional<GesturePartitions>, ModelError> resolve_gesture_partitions(const models::Project& project,
                                                                                       RationalTime time,
                                                                                       models::ClipId dragged) {
  ResolveOverrides overrides;
  overrides.transform = ResolveOverrides::Transform{dragged, models::ClipTransform{}};
  std::expected<Scene, ModelError> scene = resolve_with(project, time, overrides);
  if (!scene) return std::unexpected(std::move(scene.error()));

  std::vector<SceneLayer>& layers = scene->layers;
  const auto it =
      std::find_if(layers.begin(), layers.end(), [&](const SceneLayer& l) { return l.clip && *l.clip == dragged; });
  if (it == layers.end()) return std::nullopt;
  if (it->source.is<LayerSource::Adjustment>() || it->source.is<LayerSource::Transition>()) return std::nullopt;
  // A canvas pass above would change the sprite itself.
  if (std::any_of(it + 1, layers.end(), is_adjustment)) return std::nullopt;

  const auto make = [&](std::vector<SceneLayer> part, Rgba background) {
    Scene s;
    s.layers = std::move(part);
    s.time = scene->time;
    s.width = scene->width;
    s.height = scene->height;
    s.background = background;
    return s;
  };
  GesturePartitions out;
  out.background = make(std::vector<SceneLayer>(layers.begin(), it), scene->background);
  out.sprite = make(std::vector<SceneLayer>(it, it + 1), Rgba{});
  out.foreground = make(std::vector<SceneLayer>(it + 1, layers.end()), Rgba{});
  return out;
}

}  // namespace velmora::render::resolve
