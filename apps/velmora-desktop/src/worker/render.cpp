#include "worker/render.hpp"

#include <chrono>
#include <cstring>

#include "velmora/core/log.hpp"
#include "worker/handlers_frame.hpp"
#include "worker/ids.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kTarget = "velmora_desktop::preview_worker::render";

double elapsed_ms(Instant start, Instant end) { return std::chrono::duration<double, std::milli>(end - start).count(); }

std::string bound_text(std::pair<std::uint32_t, std::uint32_t> bound) {
  return fmt::format("{}x{}", bound.first, bound.second);
}
}  // namespace

std::span<std::uint8_t> UiFrameSink::pixels(std::uint32_t width, std::uint32_t height) {
  pixels_.reset();  // back to the pool first, so a sink asked twice reuses its own
  pixels_ = pool_.acquire(std::size_t{width} * height * 4);
  width_ = width;
  height_ = height;
  return {pixels_->data(), pixels_->size()};
}

std::optional<PreviewFrame> UiFrameSink::take() {
  if (!pixels_) return std::nullopt;
  PreviewFrame frame{width_, height_, std::move(pixels_)};
  pixels_.reset();
  return frame;
}

bool live_override_active(const engine::Engine& engine) {
  return engine.transform_override.has_value() || engine.look_override().has_value() ||
         engine.styles_override().has_value() || engine.generator_override().has_value();
}

std::optional<PreviewFrame> render_frame_buffer(RenderContext& ctx, std::int64_t tick, bool exact) {
  const auto bound = ctx.fit.render_size();
  const bool cacheable = !exact && !live_override_active(ctx.engine);
  FrameKey key{tick, ctx.engine.revision(), bound};
  if (cacheable) {
    if (auto hit = ctx.cache.lookup(key)) return hit;
  }
  const Instant start = ctx.now();
  UiFrameSink sink(ctx.pixels);
  auto done =
      ctx.engine.get_frame_fit_into(timeline_time(ctx.engine, tick), bound.first, bound.second, exact ? 1U : 0U, sink);
  if (!done) {
    core::log::error(kTarget, fmt::format("preview frame failed: {}", done.error()), {{"tick", tick}});
    return std::nullopt;
  }
  ctx.fit.note_render_cost(ctx.engine.last_frame_cost().total_ms(), ctx.now());
  const double wall = elapsed_ms(start, ctx.now());
  if (wall > 250.0) {
    core::log::warn(kTarget, fmt::format("slow preview render: {:.0f} ms", wall),
                    {{"tick", tick}, {"bound", bound_text(bound)}, {"tier", ctx.fit.tier()}});
  } else {
    VELMORA_LOG_DEBUG(kTarget, fmt::format("preview render: {:.1f} ms", wall),
                      {{"tick", tick}, {"bound", bound_text(bound)}});
  }
  auto frame = sink.take();
  if (!frame) return std::nullopt;
  if (cacheable) ctx.cache.insert(key, *frame);
  return frame;
}

void deliver_frame(UiPort* ui, PreviewFrame frame) {
  if (ui == nullptr) return;
  auto posted = ui->post_preview_frame(std::move(frame));
  if (!posted) core::log::error(kTarget, fmt::format("failed to deliver preview frame to UI: {}", posted.error()));
}

void render_frame(RenderContext& ctx, std::int64_t tick, bool exact) {
  if (auto frame = render_frame_buffer(ctx, tick, exact)) deliver_frame(ctx.ui, std::move(*frame));
}

void clear_gesture_sprite_ready(UiPort* ui) {
  if (ui == nullptr) return;
  auto posted = ui->post_gesture_ready_cleared();
  if (!posted) core::log::error(kTarget, fmt::format("failed to clear gesture sprite mode on UI: {}", posted.error()));
}

void begin_transform_gesture(RenderContext& ctx, const std::string& clip_id, std::int64_t tick, bool& sprite_ready) {
  const auto id = parse_id(clip_id);
  if (!id) {
    core::log::error(kTarget, "begin transform gesture ignored: unparsable clip id", {{"clip", clip_id}});
    return;
  }
  const models::ClipId clip(*id);
  if (const auto track = ctx.engine.project().timeline.clip_index.find(clip);
      track != ctx.engine.project().timeline.clip_index.end()) {
    const models::Track* t = ctx.engine.project().timeline.track(track->second);
    const models::Clip* c = t != nullptr ? t->clip(clip) : nullptr;
    const models::Generator* g = c != nullptr ? c->content.generator() : nullptr;
    if (g != nullptr && g->kind() == models::GeneratorKind::Text) {
      sprite_ready = false;
      clear_gesture_sprite_ready(ctx.ui);
      VELMORA_LOG_DEBUG(kTarget, "text gesture using live frame preview", {{"clip_id", *id}, {"tick", tick}});
      return;
    }
  }
  const Instant start = ctx.now();
  const auto bound = ctx.fit.render_size();
  auto frames = ctx.engine.get_gesture_frames(timeline_time(ctx.engine, tick), clip, bound.first, bound.second);
  if (!frames) {
    core::log::error(kTarget, fmt::format("gesture frame render failed: {}", frames.error()),
                     {{"clip_id", *id}, {"tick", tick}});
    sprite_ready = false;
    return;
  }
  if (!frames->has_value()) {
    VELMORA_LOG_DEBUG(kTarget, "gesture sprite unavailable; using override path", {{"clip_id", *id}, {"tick", tick}});
    sprite_ready = false;
    return;
  }
  ctx.fit.note_render_cost(elapsed_ms(start, ctx.now()), ctx.now());
  sprite_ready = true;
  engine::GestureFrames& split = **frames;
  GestureImages images{ui_image_from_rgba(std::move(split.background)), ui_image_from_rgba(std::move(split.sprite)),
                       std::nullopt};
  if (split.foreground) images.foreground = ui_image_from_rgba(std::move(*split.foreground));
  if (ctx.ui == nullptr) return;
  auto posted = ctx.ui->post_gesture_frames(std::move(images));
  if (!posted) {
    core::log::error(kTarget, fmt::format("failed to deliver gesture frames to UI: {}", posted.error()));
    sprite_ready = false;
  }
}

void render_frame_exit_sprite(RenderContext& ctx, std::int64_t tick, bool& sprite_ready) {
  const bool was_sprite = sprite_ready;
  sprite_ready = false;
  const Instant start = ctx.now();
  const auto bound = ctx.fit.render_size();
  auto image = ctx.engine.get_frame_fit(timeline_time(ctx.engine, tick), bound.first, bound.second);
  if (!image) {
    if (was_sprite) clear_gesture_sprite_ready(ctx.ui);
    core::log::error(kTarget, fmt::format("preview frame failed: {}", image.error()), {{"tick", tick}});
    return;
  }
  ctx.fit.note_render_cost(elapsed_ms(start, ctx.now()), ctx.now());
  if (ctx.ui == nullptr) return;
  auto posted = ctx.ui->post_exit_frame(ui_image_from_rgba(std::move(*image)), was_sprite);
  if (!posted) core::log::error(kTarget, fmt::format("failed to deliver preview frame to UI: {}", posted.error()));
}

}  // namespace velmora::worker
