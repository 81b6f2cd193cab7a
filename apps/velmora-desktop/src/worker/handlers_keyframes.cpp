// Committing a transform, fit and fill, parameter keyframe edits and the
// keyframe commit epoch.

#include <algorithm>
#include <array>

#include "velmora/core/log.hpp"
#include "velmora/render/resolve.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {

bool transform_keyframed(const models::AnimatedTransform& t) {
  return !t.position.is_constant() || !t.anchor_point.is_constant() || !t.scale.is_constant() ||
         !t.rotation.is_constant() || !t.opacity.is_constant();
}

// A committed edit of a look or style parameter ends the live preview of that
// record first; otherwise the preview would hide the edit and its undo.
void end_preview_for(engine::Engine& engine, const models::ClipParam& param, bool styles_too) {
  if (param.kind() == models::ClipParam::Kind::Look) engine.set_look_override(std::nullopt);
  if (styles_too && param.kind() == models::ClipParam::Kind::Style) engine.set_styles_override(std::nullopt);
}

std::optional<std::string_view> easing_preset_name(std::uint32_t preset) {
  static constexpr std::array<std::string_view, 3> kNames{"BounceOut", "ElasticOut", "BackOut"};
  if (preset >= kNames.size()) return std::nullopt;
  return kNames[preset];
}

// The clip and its transform keyframes at timeline tick `tick`, or nothing
// after the operation's "ignored" line.
struct TickEntries {
  models::ClipId clip;
  std::vector<KeyframeEntry> entries;
};
std::optional<TickEntries> entries_at_tick(const engine::Engine& engine, const std::string& text,
                                           std::string_view operation, std::int64_t tick, std::string_view tick_field) {
  auto id = read_id<models::ClipId>(text, operation, kOverridesTarget);
  if (!id) return std::nullopt;
  const models::Clip* c = engine.project().clip(*id);
  if (c == nullptr) {
    core::log::error(kOverridesTarget, fmt::format("{} ignored: clip not on the timeline", operation),
                     {{"clip_id", *id}});
    return std::nullopt;
  }
  auto entries = keyframes_at(c->transform, tick - c->timeline.start.value);
  if (entries.empty()) {
    core::log::error(kOverridesTarget, fmt::format("{} ignored: no keyframes at tick", operation),
                     {{"clip_id", *id}, {tick_field, tick}});
    return std::nullopt;
  }
  return TickEntries{*id, std::move(entries)};
}

// Runs `apply` and logs/publishes as the single-command handlers do.
void single_param_edit(engine::Engine& engine, UiSink& ui, commands::EditCommand command, std::string_view failure,
                       std::string_view done, std::initializer_list<core::log::Field> fields) {
  auto result = engine.apply(std::move(command));
  if (!result) {
    // The failure lines carry the first two fields (clip and param).
    std::vector<core::log::Field> head(fields.begin(), fields.begin() + std::min<std::size_t>(2, fields.size()));
    core::log::emit(core::log::Level::Error, kOverridesTarget,
                    fmt::format(fmt::runtime(failure), result.error().message()), head);
    return;
  }
  core::log::emit(core::log::Level::Info, kOverridesTarget, done, std::span<const core::log::Field>(fields));
  publish_projection(engine, ui);
}
}  // namespace

void bump_keyframe_commit_epoch(UiSink& ui) {
  if (!ui.ui) return;
  if (auto posted = ui.ui->post_keyframe_commit_epoch(); !posted) {
    core::log::error(kOverridesTarget, fmt::format("failed to bump keyframe commit epoch: {}", posted.error()));
  }
}

void set_transform_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip,
                               const models::ClipTransform& transform, core::RationalTime at) {
  auto id = read_id<models::ClipId>(clip, "set-transform", kOverridesTarget);
  if (!id) return;
  const models::Clip* c = engine.project().clip(*id);
  const bool keyframed = c != nullptr && transform_keyframed(c->transform);
  auto done = engine.apply(commands::EditCommand::SetClipTransform{*id, transform, at});
  if (!done) {
    core::log::error(kOverridesTarget, fmt::format("set transform failed: {}", done.error().message()),
                     {{"clip_id", *id}});
    // The viewer drew the gesture's end; publishing puts the clip back.
    publish_projection(engine, ui);
    return;
  }
  core::log::info(kOverridesTarget, "set clip transform", {{"clip_id", *id}, {"transform", transform.debug()}});
  if (keyframed) bump_keyframe_commit_epoch(ui);
  publish_projection(engine, ui);
}

void fit_clip_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, bool fill, std::int64_t tick,
                          core::Rational rate) {
  auto id = read_id<models::ClipId>(clip, "fit/fill", kOverridesTarget);
  if (!id) return;
  const auto degenerate = [&] {
    core::log::error(kOverridesTarget, "fit/fill ignored: unknown clip or degenerate content", {{"clip_id", *id}});
  };
  const models::Project& project = engine.project();
  const models::Clip* c = project.clip(*id);
  if (c == nullptr) return degenerate();
  const auto [canvas_w, canvas_h] = render::resolve::canvas_size(project);
  float content_w = static_cast<float>(canvas_w);
  float content_h = static_cast<float>(canvas_h);
  if (const auto* media = c->content.media()) {
    const models::MediaSource* source = project.media_source(media->media);
    if (source == nullptr) return degenerate();
    content_w = static_cast<float>(source->width);
    content_h = static_cast<float>(source->height);
  }
  const models::CropRect crop = c->crop.sample_at(static_cast<double>(c->animation_tick(tick)));
  const float visible_w = content_w * crop.w;
  const float visible_h = content_h * crop.h;
  if (!(visible_w > 0.0F) || !(visible_h > 0.0F) || canvas_w == 0 || canvas_h == 0) return degenerate();
  float scale = 1.0F;
  if (fill) {
    const float sx = static_cast<float>(canvas_w) / visible_w;
    const float sy = static_cast<float>(canvas_h) / visible_h;
    scale = std::max(sx, sy) / std::min(sx, sy);
  }
  models::ClipTransform t = c->transform.sample_at(c->animation_tick_f(static_cast<double>(tick)));
  t.position = core::Vec2{0.0F, 0.0F};
  t.scale = core::Scale2{scale, scale};
  set_transform_and_publish(engine, ui, clip, t, core::RationalTime{tick, rate});
}

std::vector<KeyframeEntry> keyframes_at(const models::AnimatedTransform& transform, std::int64_t tick) {
  std::vector<KeyframeEntry> out;
  if (const auto* k = transform.position.keyframe_at(tick)) {
    out.push_back({models::ClipParam::position(), models::ParamValue::vec2(k->value), k->easing});
  }
  if (const auto* k = transform.scale.keyframe_at(tick)) {
    const auto value = k->value.x == k->value.y ? models::ParamValue::scalar(k->value.x)
                                                : models::ParamValue::vec2(core::Vec2{k->value.x, k->value.y});
    out.push_back({models::ClipParam::scale(), value, k->easing});
  }
  if (const auto* k = transform.rotation.keyframe_at(tick)) {
    out.push_back({models::ClipParam::rotation(), models::ParamValue::scalar(k->value), k->easing});
  }
  if (const auto* k = transform.opacity.keyframe_at(tick)) {
    out.push_back({models::ClipParam::opacity(), models::ParamValue::scalar(k->value), k->easing});
  }
  return out;
}

void set_param_keyframe_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetParamKeyframe& m) {
  end_preview_for(engine, m.param, true);
  auto id = read_id<models::ClipId>(m.clip, "set-param-keyframe", kOverridesTarget);
  if (!id) return;
  single_param_edit(engine, ui,
                    commands::EditCommand::SetParamKeyframe{*id, m.param, timeline_time(engine, m.tick), m.value,
                                                            m.easing, m.tangents},
                    "set param keyframe failed: {}", "set param keyframe",
                    {{"clip_id", *id}, {"param", m.param.debug()}, {"tick", m.tick}});
}

void set_param_constant_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetParamConstant& m) {
  end_preview_for(engine, m.param, true);
  auto id = read_id<models::ClipId>(m.clip, "set-param-constant", kOverridesTarget);
  if (!id) return;
  single_param_edit(engine, ui, commands::EditCommand::SetParamConstant{*id, m.param, m.value},
                    "set param constant failed: {}", "set param constant",
                    {{"clip_id", *id}, {"param", m.param.debug()}});
}

void remove_param_keyframe_and_publish(engine::Engine& engine, UiSink& ui, const msg::RemoveParamKeyframe& m) {
  end_preview_for(engine, m.param, false);
  auto id = read_id<models::ClipId>(m.clip, "remove-param-keyframe", kOverridesTarget);
  if (!id) return;
  single_param_edit(engine, ui, commands::EditCommand::RemoveParamKeyframe{*id, m.param, timeline_time(engine, m.tick)},
                    "remove param keyframe failed: {}", "removed param keyframe",
                    {{"clip_id", *id}, {"param", m.param.debug()}, {"tick", m.tick}});
}

void apply_easing_preset_and_publish(engine::Engine& engine, UiSink& ui, const msg::ApplyEasingPreset& m) {
  end_preview_for(engine, m.param, true);
  auto id = read_id<models::ClipId>(m.clip, "apply-easing-preset", kOverridesTarget);
  if (!id) return;
  const auto name = easing_preset_name(m.preset);
  if (!name) {
    core::log::error(kOverridesTarget, "apply-easing-preset ignored: unknown preset",
                     {{"clip_id", *id}, {"preset", m.preset}});
    return;
  }
  single_param_edit(engine, ui,
                    commands::EditCommand::ApplyEasingPreset{*id, m.param, timeline_time(engine, m.tick),
                                                             static_cast<models::PiecewiseEasingPreset>(m.preset)},
                    "apply easing preset failed: {}", "applied easing preset",
                    {{"clip_id", *id}, {"param", m.param.debug()}, {"tick", m.tick}, {"preset", *name}});
}

void set_param_keyframe_tangents_and_publish(engine::Engine& engine, UiSink& ui,
                                             const msg::SetParamKeyframeTangents& m) {
  auto id = read_id<models::ClipId>(m.clip, "set-param-keyframe-tangents", kOverridesTarget);
  if (!id) return;
  const models::Clip* c = engine.project().clip(*id);
  if (c == nullptr) {
    core::log::error(kOverridesTarget, "set-param-keyframe-tangents ignored: unknown clip", {{"clip_id", *id}});
    return;
  }
  const auto* key = c->transform.position.keyframe_at(m.tick - c->timeline.start.value);
  if (key == nullptr) {
    core::log::error(kOverridesTarget, "set-param-keyframe-tangents: no keyframe", {{"clip_id", *id}});
    return;
  }
  auto done = engine.apply(
      commands::EditCommand::SetParamKeyframe{*id, models::ClipParam::position(), timeline_time(engine, m.tick),
                                              models::ParamValue::vec2(key->value), key->easing, m.tangents});
  if (!done) {
    core::log::error(kOverridesTarget, fmt::format("set param keyframe tangents failed: {}", done.error().message()),
                     {{"clip_id", *id}, {"tick", m.tick}});
    return;
  }
  core::log::info(kOverridesTarget, "set param keyframe tangents", {{"clip_id", *id}, {"tick", m.tick}});
  publish_projection(engine, ui);
}

void move_param_keyframe_and_publish(engine::Engine& engine, UiSink& ui, const msg::MoveParamKeyframe& m) {
  end_preview_for(engine, m.param, true);
  auto id = read_id<models::ClipId>(m.clip, "move-param-keyframe", kOverridesTarget);
  if (!id) return;
  const std::string param = m.param.debug();
  UndoGroup group(engine);
  if (auto removed =
          engine.apply(commands::EditCommand::RemoveParamKeyframe{*id, m.param, timeline_time(engine, m.from)});
      !removed) {
    core::log::error(kOverridesTarget, fmt::format("move-param-keyframe remove failed: {}", removed.error().message()),
                     {{"clip_id", *id}, {"param", param}});
    group.rollback();
    return;
  }
  if (auto set = engine.apply(commands::EditCommand::SetParamKeyframe{*id, m.param, timeline_time(engine, m.to),
                                                                      m.value, m.easing, m.tangents});
      !set) {
    core::log::error(kOverridesTarget, fmt::format("move-param-keyframe set failed: {}", set.error().message()),
                     {{"clip_id", *id}, {"param", param}});
    group.rollback();
    return;
  }
  group.commit();
  core::log::info(kOverridesTarget, "moved param keyframe",
                  {{"clip_id", *id}, {"param", param}, {"from", m.from}, {"to", m.to}});
  publish_projection(engine, ui);
}

void retime_keyframes_and_publish(engine::Engine& engine, UiSink& ui, const msg::RetimeKeyframes& m) {
  if (m.from == m.to) return;
  auto found = entries_at_tick(engine, m.clip, "retime-keyframes", m.from, "from_tick");
  if (!found) return;
  const models::ClipId clip = found->clip;
  const auto& entries = found->entries;
  UndoGroup group(engine);
  for (const KeyframeEntry& e : entries) {
    if (auto removed =
            engine.apply(commands::EditCommand::RemoveParamKeyframe{clip, e.param, timeline_time(engine, m.from)});
        !removed) {
      core::log::error(kOverridesTarget, fmt::format("retime keyframes failed removing: {}", removed.error().message()),
                       {{"clip_id", clip}, {"param", e.param.debug()}});
      group.rollback();
      return;
    }
    if (auto set = engine.apply(commands::EditCommand::SetParamKeyframe{clip, e.param, timeline_time(engine, m.to),
                                                                        e.value, e.easing, std::nullopt});
        !set) {
      core::log::error(kOverridesTarget, fmt::format("retime keyframes failed setting: {}", set.error().message()),
                       {{"clip_id", clip}, {"param", e.param.debug()}});
      group.rollback();
      return;
    }
  }
  group.commit();
  core::log::info(kOverridesTarget, "retimed keyframes", {{"clip_id", clip}, {"from_tick", m.from}, {"to_tick", m.to}});
  publish_projection(engine, ui);
}

void remove_keyframes_at_and_publish(engine::Engine& engine, UiSink& ui, const msg::RemoveKeyframesAt& m) {
  auto found = entries_at_tick(engine, m.clip, "remove-keyframes", m.tick, "tick");
  if (!found) return;
  const models::ClipId clip = found->clip;
  const auto& entries = found->entries;
  UndoGroup group(engine);
  for (const KeyframeEntry& e : entries) {
    if (auto removed =
            engine.apply(commands::EditCommand::RemoveParamKeyframe{clip, e.param, timeline_time(engine, m.tick)});
        !removed) {
      core::log::error(kOverridesTarget, fmt::format("remove keyframes failed: {}", removed.error().message()),
                       {{"clip_id", clip}, {"param", e.param.debug()}});
      group.rollback();
      return;
    }
  }
  group.commit();
  core::log::info(kOverridesTarget, "removed keyframes at tick", {{"clip_id", clip}, {"tick", m.tick}});
  publish_projection(engine, ui);
}

}  // namespace velmora::worker
