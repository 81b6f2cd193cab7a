#pragma once
// The picture the preview shows: the frame at the playhead, fitted to the
// viewport at the current quality tier, served from the frame cache when it
// can be, else rendered straight into a shared buffer that the cache and the
// UI then hold without a copy. Also the transform-gesture sprites.

#include <cstdint>
#include <optional>
#include <span>

#include "velmora/compositor/frame_sink.hpp"
#include "velmora/engine/engine.hpp"
#include "worker/frame_cache.hpp"
#include "worker/frame_fit.hpp"
#include "worker/pixel_pool.hpp"
#include "worker/ui_port.hpp"

namespace velmora::worker {

// Hands the compositor a shared buffer from the pool to read back into:
// one no other holder has, and (readback writing every byte) not cleared.
class UiFrameSink final : public compositor::FrameSink {
 public:
  explicit UiFrameSink(PixelPool& pool) : pool_(pool) {}
  std::span<std::uint8_t> pixels(std::uint32_t width, std::uint32_t height) override;
  // The last frame read back, shared from here on.
  std::optional<PreviewFrame> take();

 private:
  PixelPool& pool_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::shared_ptr<PixelBytes> pixels_;
};

// What a preview render works with; all of it belongs to the worker loop.
// Ticks are counted at the open project's rate, read at each render: opening
// a project at another rate changes it.
struct RenderContext {
  engine::Engine& engine;
  UiPort* ui = nullptr;  // null: nothing is delivered
  FrameFit& fit;
  FrameCache& cache;
  PixelPool& pixels;
  const NowFn& now;
};

bool live_override_active(const engine::Engine& engine);

std::optional<PreviewFrame> render_frame_buffer(RenderContext& ctx, std::int64_t tick, bool exact);
void deliver_frame(UiPort* ui, PreviewFrame frame);
void render_frame(RenderContext& ctx, std::int64_t tick, bool exact);

// Transform gestures: sprite mode while the UI composes the split frame.
void begin_transform_gesture(RenderContext& ctx, const std::string& clip_id, std::int64_t tick, bool& sprite_ready);
void render_frame_exit_sprite(RenderContext& ctx, std::int64_t tick, bool& sprite_ready);
void clear_gesture_sprite_ready(UiPort* ui);

}  // namespace velmora::worker
