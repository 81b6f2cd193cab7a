// Clip looks and the canvas: one engine command each, one undo step.

#include <algorithm>
#include <array>
#include <cmath>

#include "projection/library_keys.hpp"
#include "velmora/core/log.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_frame.hpp"
#include "worker/overrides.hpp"

namespace velmora::worker {
namespace {

constexpr std::array<std::string_view, 6> kAspectNames{"auto", "16:9", "9:16", "1:1", "4:5", "21:9"};

// Applies the one command; false after the failure line (with `fields`).
bool apply_look(engine::Engine& engine, commands::EditCommand command, std::string_view failure,
                std::initializer_list<core::log::Field> fields) {
  auto done = engine.apply(std::move(command));
  if (done) return true;
  core::log::error(kClipLookTarget, fmt::format(fmt::runtime(failure), done.error().message()), fields);
  return false;
}

void look_done(engine::Engine& engine, UiSink& ui, std::string_view message,
               std::initializer_list<core::log::Field> fields) {
  core::log::info(kClipLookTarget, message, fields);
  publish_projection(engine, ui);
}

std::string optional_debug(const auto& value) { return value ? value->debug() : std::string("None"); }

models::ChromaKey default_chroma_key() {
  models::ChromaKey key({0, 255, 0});
  key.strength = models::Param<float>::constant(0.5F);
  key.shadow = models::Param<float>::constant(0.0F);
  return key;
}
}  // namespace

const models::Clip* inspector_clip(const engine::Engine& engine, const std::string& clip, std::string_view operation) {
  auto id = read_id<models::ClipId>(clip, operation, kInspectorTarget);
  if (!id) return nullptr;
  const models::Clip* found = engine.project().clip(*id);
  if (found == nullptr) {
    core::log::error(kInspectorTarget, fmt::format("{} ignored: unknown clip", operation), {{"clip", clip}});
  }
  return found;
}

std::optional<models::AnimationKind> animation_slot_from_text(std::string_view text) {
  if (text == "in") return models::AnimationKind::In;
  if (text == "out") return models::AnimationKind::Out;
  if (text == "combo") return models::AnimationKind::Combo;
  return std::nullopt;
}

models::CanvasAspect canvas_aspect_from_index(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(kAspectNames.size())) return models::CanvasAspect::Auto;
  return static_cast<models::CanvasAspect>(index);
}

std::string_view canvas_aspect_name(models::CanvasAspect aspect) {
  return kAspectNames[static_cast<std::size_t>(aspect)];
}

void set_clip_crop_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetClipCrop& m) {
  auto id = read_id<models::ClipId>(m.clip, "set-clip-crop", kClipLookTarget);
  if (!id) return;
  const models::Clip* c = engine.project().clip(*id);
  const bool keyframed = c != nullptr && !c->crop.is_constant();
  const core::RationalTime at{m.tick, engine.project().timeline.frame_rate};
  if (!apply_look(engine, commands::EditCommand::SetClipCrop{*id, m.rect, m.flip_h, m.flip_v, at},
                  "set clip crop failed: {}", {{"clip_id", *id}})) {
    return;
  }
  core::log::info(kClipLookTarget, "set clip crop",
                  {{"clip_id", *id},
                   {"x", m.rect.x},
                   {"y", m.rect.y},
                   {"w", m.rect.w},
                   {"h", m.rect.h},
                   {"flip_h", m.flip_h},
                   {"flip_v", m.flip_v}});
  if (keyframed) bump_keyframe_commit_epoch(ui);
  publish_projection(engine, ui);
}

void set_blend_mode_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetBlendMode& m) {
  auto id = read_id<models::ClipId>(m.clip, "set-blend-mode", kClipLookTarget);
  if (!id) return;
  auto mode = models::blend_mode_from_id(m.mode);
  if (!mode) {
    core::log::error(kClipLookTarget, "set-blend-mode ignored: unknown mode", {{"clip", m.clip}, {"mode", m.mode}});
    return;
  }
  const std::string_view name = models::debug_name(*mode);
  if (!apply_look(engine, commands::EditCommand::SetClipBlendMode{*id, *mode}, "set clip blend mode failed: {}",
                  {{"clip_id", *id}, {"mode", name}})) {
    return;
  }
  look_done(engine, ui, "set clip blend mode", {{"clip_id", *id}, {"mode", name}});
}

void set_motion_blur_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetMotionBlur& m) {
  auto id = read_id<models::ClipId>(m.clip, "set-motion-blur", kClipLookTarget);
  if (!id) return;
  if (!apply_look(engine, commands::EditCommand::SetMotionBlur{*id, m.blur}, "set clip motion blur failed: {}",
                  {{"clip_id", *id}})) {
    return;
  }
  look_done(
      engine, ui, "set clip motion blur",
      {{"clip_id", *id}, {"enabled", m.blur.enabled}, {"shutter", m.blur.shutter_deg}, {"samples", m.blur.samples}});
}

void set_layer_styles_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetLayerStyles& m) {
  engine.set_styles_override(std::nullopt);
  const models::Clip* clip = inspector_clip(engine, m.clip, "toggle-clip-style");
  if (clip == nullptr) return;
  const models::ClipId id = clip->id;
  models::LayerStyles styles = clip->styles;
  if (!projection::set_style_block(styles, m.block, m.on)) {
    core::log::error(kInspectorTarget, "toggle-clip-style ignored: unknown block", {{"block", m.block}});
    return;
  }
  const bool empty = !styles.shadow && !styles.glow && !styles.outline && !styles.background;
  if (!apply_look(engine, commands::EditCommand::SetClipLayerStyles{id, std::move(styles)},
                  "set clip layer styles failed: {}", {{"clip_id", id}})) {
    return;
  }
  look_done(engine, ui, "set clip layer styles", {{"clip_id", id}, {"empty", empty}});
}

void set_mask_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetMask& m) {
  const auto* shape = std::get_if<msg::MaskShape>(&m.change);
  const models::Clip* clip = inspector_clip(engine, m.clip, shape ? "set-clip-mask-kind" : "set-clip-mask-invert");
  if (clip == nullptr) return;
  const models::ClipId id = clip->id;
  std::optional<models::Mask> mask = clip->mask;
  if (shape != nullptr) {
    if (shape->kind.empty()) {
      mask.reset();
    } else if (const models::MaskSpec* found = models::mask_spec(shape->kind)) {
      if (mask) {
        mask->kind = found->kind;
      } else {
        mask.emplace(found->kind);
      }
    } else {
      core::log::error(kInspectorTarget, "set-clip-mask-kind ignored: unknown kind", {{"kind", shape->kind}});
      return;
    }
  } else {
    if (!mask) {
      core::log::error(kInspectorTarget, "set-clip-mask-invert ignored: clip has no mask", {{"clip", m.clip}});
      return;
    }
    mask->invert = std::get<msg::MaskInvert>(m.change).invert;
  }
  const std::string kind = mask ? fmt::format("Some(\"{}\")", models::mask_kind_id(mask->kind)) : "None";
  if (!apply_look(engine, commands::EditCommand::SetClipMask{id, std::move(mask)}, "set clip mask failed: {}",
                  {{"clip_id", id}})) {
    return;
  }
  look_done(engine, ui, "set clip mask", {{"clip_id", id}, {"kind", kind}});
}

void set_chroma_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetChroma& m) {
  std::optional<models::ChromaKey> key;
  std::optional<models::ClipId> id;
  if (const auto* on = std::get_if<msg::ChromaSwitch>(&m.change)) {
    id = read_id<models::ClipId>(m.clip, "set-chroma", kClipLookTarget);
    if (!id) return;
    if (on->on) key = default_chroma_key();
  } else {
    const models::Clip* clip = inspector_clip(engine, m.clip, "set-clip-chroma-color");
    if (clip == nullptr) return;
    if (!clip->chroma_key) {
      core::log::error(kInspectorTarget, "set-clip-chroma-color ignored: chroma off", {{"clip", m.clip}});
      return;
    }
    id = clip->id;
    key = *clip->chroma_key;
    key->rgb = std::get<msg::ChromaColour>(m.change).rgb;
  }
  const bool enabled = key.has_value();
  if (!apply_look(engine, commands::EditCommand::SetClipChroma{*id, std::move(key)}, "set clip chroma failed: {}",
                  {{"clip_id", *id}})) {
    return;
  }
  look_done(engine, ui, "set clip chroma", {{"clip_id", *id}, {"enabled", enabled}});
}

void set_clip_filter_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetClipFilter& m) {
  engine.set_look_override(std::nullopt);
  auto id = read_id<models::ClipId>(m.clip, "set-clip-filter", kClipLookTarget);
  if (!id) return;
  std::optional<models::Filter> filter;
  if (std::string name = trim_unicode_space(m.filter); !name.empty()) {
    const float amount = std::isfinite(m.intensity) ? std::clamp(m.intensity, 0.0F, 1.0F) : 0.0F;
    filter = models::Filter{std::move(name), models::Param<float>::constant(amount)};
  }
  const std::string shown = optional_debug(filter);
  if (!apply_look(engine, commands::EditCommand::SetClipFilter{*id, std::move(filter)}, "set clip filter failed: {}",
                  {{"clip_id", *id}, {"filter_id", m.filter}, {"intensity", m.intensity}})) {
    return;
  }
  look_done(engine, ui, "set clip filter", {{"clip_id", *id}, {"filter", shown}});
}

void set_clip_lut_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetClipLut& m) {
  auto id = read_id<models::ClipId>(m.clip, "set-clip-lut", kClipLookTarget);
  if (!id) return;
  std::optional<models::Lut> lut;
  if (!m.lut.empty()) {
    // NaN is left for the model's validation to refuse.
    const float amount = std::isnan(m.intensity) ? m.intensity : std::clamp(m.intensity, 0.0F, 1.0F);
    lut = models::Lut{m.lut, models::Param<float>::constant(amount)};
  }
  const std::string shown = optional_debug(lut);
  if (!apply_look(engine, commands::EditCommand::SetClipLut{*id, std::move(lut)}, "set clip LUT failed: {}",
                  {{"clip_id", *id}, {"path", m.lut}, {"intensity", m.intensity}})) {
    return;
  }
  look_done(engine, ui, "set clip LUT", {{"clip_id", *id}, {"lut", shown}});
}

void set_clip_adjust_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetClipAdjust& m) {
  engine.set_look_override(std::nullopt);
  auto id = read_id<models::ClipId>(m.clip, "set-clip-adjust", kClipLookTarget);
  if (!id) return;
  models::ColorAdjustments adjust = sanitize_adjustments(m.adjust);
  const std::string shown = adjust.debug();
  if (!apply_look(engine, commands::EditCommand::SetClipAdjustments{*id, std::move(adjust)},
                  "set clip adjustments failed: {}", {{"clip_id", *id}, {"adjust", shown}})) {
    return;
  }
  look_done(engine, ui, "set clip adjustments", {{"clip_id", *id}, {"adjust", shown}});
}

void set_clip_animation_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetClipAnimation& m) {
  auto id = read_id<models::ClipId>(m.clip, "set-clip-animation", kClipLookTarget);
  if (!id) return;
  auto slot = animation_slot_from_text(m.slot);
  if (!slot) {
    core::log::error(kClipLookTarget, "set-clip-animation ignored: unknown slot", {{"slot", m.slot}});
    return;
  }
  std::optional<models::AnimationRef> animation;
  if (!m.preset.empty()) animation = models::AnimationRef{m.preset, m.speed, m.intensity, m.stagger};
  const std::string shown = optional_debug(animation);
  if (!apply_look(engine, commands::EditCommand::SetClipAnimation{*id, *slot, std::move(animation)},
                  "set clip animation failed: {}", {{"clip_id", *id}, {"slot", m.slot}, {"animation", shown}})) {
    return;
  }
  look_done(engine, ui, "set clip animation", {{"clip_id", *id}, {"slot", m.slot}, {"animation", shown}});
}

void set_canvas_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetCanvas& m) {
  const models::CanvasAspect aspect = canvas_aspect_from_index(m.aspect);
  if (!apply_look(engine, commands::EditCommand::SetCanvas{aspect, m.background}, "set canvas failed: {}", {})) return;
  look_done(engine, ui, "set canvas settings",
            {{"aspect", canvas_aspect_name(aspect)},
             {"background", fmt::format("[{}, {}, {}]", m.background[0], m.background[1], m.background[2])}});
}

}  // namespace velmora::worker
