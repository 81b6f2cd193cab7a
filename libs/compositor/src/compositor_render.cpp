// Frame compositing: canvas and LUT preparation, layer drawing (directly or
// through the offscreen passes), submission and readback into a FrameSink.

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "layer_style.hpp"
#include "velmora/compositor/compositor.hpp"

namespace velmora::compositor {
namespace {

using gpu::Operations;

constexpr gpu::Color kTransparent{0.0, 0.0, 0.0, 0.0};

std::unexpected<CompositorError> gpu_failure(const gpu::GpuError& e) {
  return std::unexpected(CompositorError::gpu(e));
}

bool any_effect_runs(const std::vector<PassInstance>& effects, const FramePasses& passes) {
  return std::any_of(effects.begin(), effects.end(), [&](const auto& e) { return !passes.effect_is_noop(e); });
}

// A layer that cannot be drawn straight onto the canvas.
bool is_complex(const CompositeLayer& layer, const FramePasses& passes) {
  return any_effect_runs(layer.effects, passes) || layer.lut.has_value() || layer.blend_mode != 0 ||
         layer.shadow.has_value() || layer.glow.has_value() || layer.outline.has_value() ||
         layer.background.has_value() || !layer.motion_blur_samples.empty();
}

bool adjustment_runs(const compositor_layer::Adjustment& a, const FramePasses& passes) {
  return a.grade.has_value() || a.lut.has_value() || any_effect_runs(a.effects, passes);
}

// What one frame holds on to until its command buffer is submitted: layers
// already recorded and every LUT it uses, whatever the caches drop meanwhile.
struct FrameResources {
  std::vector<LayerGpu> layers;
  std::unordered_map<std::string, LutTexture> luts;
  std::vector<gpu::Texture> textures;  // read by passes outside the layers
};

std::expected<LutTexture, CompositorError> upload_lut(const gpu::GpuContext& ctx, const LutRef& ref) {
  if (!ref.lut) return std::unexpected(CompositorError::malformed_frame(fmt::format("LUT {} has no table", ref.key)));
  const CubeLut& cube = *ref.lut;
  const std::uint32_t n = cube.size;
  const auto texels = cube.rgba8_texels();
  if (n < kCubeLutMinSize || n > kCubeLutMaxSize || texels.size() != std::size_t{4} * n * n * n) {
    return std::unexpected(
        CompositorError::malformed_frame(fmt::format("LUT {} is not a complete {}-point cube", ref.key, n)));
  }
  auto texture = ctx.device.create_texture({"velmora.lut3d",
                                            {n, n, n},
                                            1,
                                            1,
                                            gpu::TextureDimension::D3,
                                            gpu::TextureFormat::Rgba8Unorm,
                                            gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding});
  if (!texture) return gpu_failure(texture.error());
  if (auto written = ctx.queue.write_texture({*texture}, texels, {0, 4 * n, n}, {n, n, n}); !written) {
    return gpu_failure(written.error());
  }
  LutTexture lut;
  lut.view = texture->create_view();
  lut.texture = std::move(*texture);
  lut.size = n;
  lut.domain_min = cube.domain_min;
  lut.domain_max = cube.domain_max;
  return lut;
}

// Hands the sink the canvas's pixels, read straight into its buffer.
std::expected<void, CompositorError> read_canvas_into(const gpu::GpuContext& ctx, const TargetCache& target,
                                                      FrameSink& sink) {
  const std::uint32_t w = target.width;
  const std::uint32_t h = target.height;
  const auto out = sink.pixels(w, h);
  if (out.size() < std::size_t{w} * h * 4) {
    return std::unexpected(
        CompositorError::malformed_frame(fmt::format("frame sink gave {} bytes for a {}x{} frame", out.size(), w, h)));
  }
  if (auto read = ctx.queue.read_texture_into(target.texture, out); !read) {
    return std::unexpected(CompositorError::buffer_map());
  }
  return {};
}

}  // namespace

std::expected<void, CompositorError> Compositor::render_compositor_layers_into(const gpu::GpuContext& ctx,
                                                                               const Canvas& canvas,
                                                                               std::span<const CompositorLayer> layers,
                                                                               FrameSink& sink) {
  const std::uint32_t w = canvas.width;
  const std::uint32_t h = canvas.height;
  const auto& device = ctx.device;
  // A canvas beyond the device's largest texture cannot exist either.
  const std::uint32_t max_side = device.limits().max_texture_dimension_2d;
  if (w == 0 || h == 0 || w > max_side || h > max_side) {
    return std::unexpected(CompositorError::invalid_dimensions(w, h));
  }
  FramePasses& passes = *passes_;
  ++frame_;

  // Canvas texture and readback buffer, kept while the size stays.
  if (!target_ || target_->width != w || target_->height != h) {
    target_.reset();
    auto texture = device.create_texture({"velmora.canvas",
                                          {w, h, 1},
                                          1,
                                          1,
                                          gpu::TextureDimension::D2,
                                          gpu::TextureFormat::Rgba8Unorm,
                                          gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::TextureBinding |
                                              gpu::TextureUsage::CopySrc | gpu::TextureUsage::CopyDst});
    if (!texture) return gpu_failure(texture.error());
    TargetCache target;
    target.view = texture->create_view();
    target.texture = std::move(*texture);
    target.width = w;
    target.height = h;
    target_ = std::move(target);
  }
  if (auto ensured = passes.ensure_pool(device, w, h); !ensured) return gpu_failure(ensured.error());

  FrameResources frame;
  // LUT textures first, before any drawing.
  auto ensure_lut = [&](const LutRef& ref) -> std::expected<void, CompositorError> {
    if (frame.luts.contains(ref.key)) return {};
    if (const auto it = luts_.find(ref.key); it != luts_.end()) {
      frame.luts.emplace(ref.key, it->second);
      return {};
    }
    if (luts_.size() >= kLutCacheCapacity) luts_.clear();
    auto uploaded = upload_lut(ctx, ref);
    if (!uploaded) return std::unexpected(uploaded.error());
    luts_.emplace(ref.key, *uploaded);
    frame.luts.emplace(ref.key, std::move(*uploaded));
    return {};
  };
  for (const auto& entry : layers) {
    const LutRef* ref = nullptr;
    if (const auto* l = std::get_if<compositor_layer::Layer>(&entry)) {
      if (l->layer.get().lut) ref = &*l->layer.get().lut;
    } else if (const auto* a = std::get_if<compositor_layer::Adjustment>(&entry)) {
      if (a->lut) ref = &*a->lut;
    }
    if (ref != nullptr) {
      if (auto ok = ensure_lut(*ref); !ok) return std::unexpected(ok.error());
    }
  }

  const TargetCache& target = *target_;
  const gpu::TextureView& canvas_view = target.view;
  auto encoder = device.create_command_encoder({"velmora.encoder"});
  // Nothing is written to the canvas that a later opaque copy over all of it
  // would overwrite unseen: the background is cleared, and such a copy made,
  // only before the next thing that draws over them.
  bool background_pending = true;
  std::optional<PixelCopy> pending_cover;
  auto prepare_canvas = [&] {
    if (pending_cover) {
      encoder.copy_texture_to_texture({pending_cover->texture}, {target.texture}, {w, h, 1});
      pending_cover.reset();
    }
    if (!background_pending) return;
    background_pending = false;
    const auto& bg = canvas.background;
    auto pass = encoder.begin_render_pass(
        {"velmora.clear",
         {{canvas_view, Operations::clear({bg[0] / 255.0, bg[1] / 255.0, bg[2] / 255.0, bg[3] / 255.0})}}});
    pass.end();
  };
  // An opaque texture of the canvas size to copy over the whole canvas.
  auto cover_canvas = [&](PixelCopy copy) {
    background_pending = false;
    pending_cover = std::move(copy);
  };

  auto draw_into = [&](LayerGpu built, const gpu::TextureView& view, const char* label, bool clear) {
    auto pass = encoder.begin_render_pass(
        {label, {{view, clear ? Operations::clear(kTransparent) : Operations::load_store()}}});
    draw_layer(pass, built);
    pass.end();
    frame.layers.push_back(std::move(built));
  };
  // The part of an opaque bitmap that lies on a canvas-sized target, copied
  // over it.
  auto copy_onto = [&](const PixelCopy& c, const gpu::Texture& into) {
    const std::int64_t x0 = std::max<std::int64_t>(c.left, 0);
    const std::int64_t y0 = std::max<std::int64_t>(c.top, 0);
    const std::int64_t x1 = std::min<std::int64_t>(c.left + c.width, w);
    const std::int64_t y1 = std::min<std::int64_t>(c.top + c.height, h);
    if (x1 <= x0 || y1 <= y0) return;
    const auto u = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    encoder.copy_texture_to_texture({c.texture, 0, {u(x0 - c.left), u(y0 - c.top), 0}}, {into, 0, {u(x0), u(y0), 0}},
                                    {u(x1 - x0), u(y1 - y0), 1});
  };
  const auto covers_target = [&](const PixelCopy& c) {
    return c.left <= 0 && c.top <= 0 && c.left + c.width >= w && c.top + c.height >= h;
  };
  // The canvas-sized texture an opaque covering bitmap was drawn into at this
  // placement: drawn now when the image, its placement or the canvas size
  // changed, reused as it is otherwise. New ones are cached only once their
  // drawing is submitted.
  std::vector<std::pair<const core::RgbaImage*, CachedPlacement>> fresh_placements;
  auto placed_copy = [&](LayerGpu built) -> gpu::GpuResult<PixelCopy> {
    const PlacedBitmap& placed = *built.placed;
    const auto image = placed.image.lock();
    const auto it = placed_.find(image.get());
    if (it != placed_.end() && it->second.placed.image.lock() == image &&
        it->second.placed.placement == placed.placement && it->second.placed.uv_rect == placed.uv_rect &&
        it->second.texture.width() == w && it->second.texture.height() == h) {
      it->second.frame = frame_;
      return PixelCopy{it->second.texture, 0, 0, w, h};
    }
    auto texture = device.create_texture(
        {"velmora.placed",
         {w, h, 1},
         1,
         1,
         gpu::TextureDimension::D2,
         gpu::TextureFormat::Rgba8Unorm,
         gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopySrc});
    if (!texture) return std::unexpected(texture.error());
    fresh_placements.emplace_back(image.get(), CachedPlacement{placed, *texture, frame_});
    draw_into(std::move(built), texture->create_view(), "velmora.placed", true);
    return PixelCopy{std::move(*texture), 0, 0, w, h};
  };
  // Whether a built layer is an opaque bitmap over every canvas pixel whose
  // texture (as is, or drawn at its placement) has the canvas's texels.
  const auto is_whole_canvas = [&](const LayerGpu& built) {
    if (built.copy) {
      const PixelCopy& c = *built.copy;
      return c.left == 0 && c.top == 0 && c.width == w && c.height == h;
    }
    return built.placed.has_value();
  };
  auto whole_canvas_texture = [&](LayerGpu built) -> gpu::GpuResult<gpu::Texture> {
    if (built.copy) {
      gpu::Texture texture = built.copy->texture;
      frame.layers.push_back(std::move(built));
      return texture;
    }
    auto drawn = placed_copy(std::move(built));
    if (!drawn) return std::unexpected(drawn.error());
    return std::move(drawn->texture);
  };
  // A layer alone on a cleared pool target: a copy that covers the target
  // needs no clear and no draw.
  auto draw_alone = [&](LayerGpu built, const PoolTarget& into, const char* label) -> gpu::GpuResult<void> {
    if (!built.copy && built.placed) {
      auto drawn = placed_copy(std::move(built));
      if (!drawn) return std::unexpected(drawn.error());
      copy_onto(*drawn, into.texture);
      return {};
    }
    if (!built.copy) {
      draw_into(std::move(built), into.view, label, true);
      return {};
    }
    if (!covers_target(*built.copy)) {
      encoder.begin_render_pass({label, {{into.view, Operations::clear(kTransparent)}}}).end();
    }
    copy_onto(*built.copy, into.texture);
    frame.layers.push_back(std::move(built));
    return {};
  };
  auto pool = [&](std::size_t i) -> const PoolTarget& { return passes.pool_target(i); };
  auto slot_of = [&](const gpu::TextureView& view) -> std::size_t {
    for (std::size_t i = 0; i < 3; ++i) {
      if (view.texture() == pool(i).texture) return i;
    }
    return 0;  // the passes always leave their output in the pool
  };
  auto other = [&](const gpu::TextureView& view) -> const gpu::TextureView& {
    return slot_of(view) == 1 ? pool(2).view : pool(1).view;
  };
  auto run_lut = [&](const LutRef& ref, const gpu::TextureView& current) -> gpu::GpuResult<gpu::TextureView> {
    return passes.run_lut_pass(device, encoder, current, other(current), frame.luts.at(ref.key), ref.strength);
  };

  for (const auto& entry : layers) {
    if (const auto* adjustment = std::get_if<compositor_layer::Adjustment>(&entry)) {
      if (!adjustment_runs(*adjustment, passes)) continue;
      prepare_canvas();
      const auto& a = pool(0).view;
      if (auto r = passes.blit_replace(device, encoder, canvas_view, a); !r) return gpu_failure(r.error());
      gpu::TextureView current = a;
      if (any_effect_runs(adjustment->effects, passes)) {
        auto chained =
            passes.run_effect_chain(device, encoder, a, adjustment->effects, w, h, EffectFrame::canvas(w, h));
        if (!chained) return gpu_failure(chained.error());
        current = std::move(*chained);
      }
      if (adjustment->grade) {
        const auto& destination = slot_of(current) == 0 ? pool(1).view : pool(0).view;
        auto graded = passes.run_grade_pass(device, encoder, current, destination, *adjustment->grade);
        if (!graded) return gpu_failure(graded.error());
        current = std::move(*graded);
      }
      if (adjustment->lut) {
        auto looked = run_lut(*adjustment->lut, current);
        if (!looked) return gpu_failure(looked.error());
        current = std::move(*looked);
      }
      if (auto r = passes.blit_replace(device, encoder, current, canvas_view); !r) return gpu_failure(r.error());
      continue;
    }

    if (const auto* transition = std::get_if<compositor_layer::Transition>(&entry)) {
      auto outgoing = build_layer(ctx, w, h, transition->outgoing.get());
      if (!outgoing) return std::unexpected(outgoing.error());
      auto incoming = build_layer(ctx, w, h, transition->incoming.get());
      if (!incoming) return std::unexpected(incoming.error());
      if (is_whole_canvas(*outgoing) && is_whole_canvas(*incoming)) {
        // Two opaque sides over the whole canvas mix into an opaque frame
        // that hides everything under it: the pass reads their textures as
        // they are and writes the canvas itself, with no copies, no clear
        // and no blit.
        auto from = whole_canvas_texture(std::move(*outgoing));
        if (!from) return gpu_failure(from.error());
        auto to = whole_canvas_texture(std::move(*incoming));
        if (!to) return gpu_failure(to.error());
        background_pending = false;
        pending_cover.reset();
        if (auto r = passes.run_transition_pass(device, encoder, from->create_view(), to->create_view(), canvas_view,
                                                transition->kind, transition->progress, w, h);
            !r) {
          return gpu_failure(r.error());
        }
        frame.textures.push_back(std::move(*from));
        frame.textures.push_back(std::move(*to));
        continue;
      }
      prepare_canvas();
      if (auto r = draw_alone(std::move(*outgoing), pool(0), "velmora.transition.out"); !r) {
        return gpu_failure(r.error());
      }
      if (auto r = draw_alone(std::move(*incoming), pool(1), "velmora.transition.in"); !r) {
        return gpu_failure(r.error());
      }
      if (auto r = passes.run_transition_pass(device, encoder, pool(0).view, pool(1).view, pool(2).view,
                                              transition->kind, transition->progress, w, h);
          !r) {
        return gpu_failure(r.error());
      }
      if (auto r = passes.blit_premultiplied_to_canvas(device, encoder, pool(2).view, canvas_view); !r) {
        return gpu_failure(r.error());
      }
      continue;
    }

    const CompositeLayer& layer = std::get<compositor_layer::Layer>(entry).layer.get();
    if (!is_complex(layer, passes)) {
      auto built = build_layer(ctx, w, h, layer);
      if (!built) return std::unexpected(built.error());
      if (!built->copy && built->placed) {
        auto drawn = placed_copy(std::move(*built));
        if (!drawn) return gpu_failure(drawn.error());
        cover_canvas(std::move(*drawn));
        continue;
      }
      if (built->copy) {
        const PixelCopy& copy = *built->copy;
        if (copy.left == 0 && copy.top == 0 && copy.width == w && copy.height == h) {
          cover_canvas(copy);
        } else {
          if (covers_target(copy)) background_pending = false;
          prepare_canvas();
          copy_onto(copy, target.texture);
        }
        frame.layers.push_back(std::move(*built));
      } else {
        prepare_canvas();
        draw_into(std::move(*built), canvas_view, "velmora.pass", false);
      }
      continue;
    }

    prepare_canvas();
    // Base image in A.
    if (!layer.motion_blur_samples.empty()) {
      if (auto r = passes.accumulate_motion_blur_samples(*this, ctx, encoder, w, h, layer); !r) {
        return std::unexpected(r.error());
      }
    } else {
      auto built = build_layer(ctx, w, h, layer);
      if (!built) return std::unexpected(built.error());
      if (auto r = draw_alone(std::move(*built), pool(0), "velmora.offscreen.base"); !r) return gpu_failure(r.error());
    }
    auto chained =
        passes.run_effect_chain(device, encoder, pool(0).view, layer.effects, w, h, EffectFrame::of(layer.placement));
    if (!chained) return gpu_failure(chained.error());
    gpu::TextureView current = std::move(*chained);
    if (layer.lut) {
      auto looked = run_lut(*layer.lut, current);
      if (!looked) return gpu_failure(looked.error());
      current = std::move(*looked);
    }
    const std::size_t slot = slot_of(current);

    if (const auto box_shape = layer.background
                                   ? background_box(*layer.background, {layer.placement.width, layer.placement.height})
                                   : std::nullopt) {
      const auto& p = layer.placement;
      CompositeLayer box;
      box.content =
          content::SdfShape{SdfParams::rounded_rectangle(box_shape->corner_radius), box_shape->half_extents[0],
                            box_shape->half_extents[1], box_shape->fill, std::nullopt};
      box.placement = {p.center_x, p.center_y, box_shape->quad_size[0], box_shape->quad_size[1], p.rotation, p.opacity};
      auto built = build_layer(ctx, w, h, box);
      if (!built) return std::unexpected(built.error());
      draw_into(std::move(*built), canvas_view, "velmora.style.background", false);
    }
    if (layer.shadow || layer.glow) {
      if (auto r = passes.composite_layer_styles(device, encoder, current, slot, canvas_view, layer.shadow, layer.glow,
                                                 w, h);
          !r) {
        return gpu_failure(r.error());
      }
    }
    if (layer.blend_mode != 0) {
      const auto& snapshot = pool((slot + 1) % 3);
      encoder.copy_texture_to_texture({target.texture}, {snapshot.texture}, {w, h, 1});
      if (auto r = passes.run_blend_composite(device, encoder, snapshot.view, current, canvas_view, layer.blend_mode);
          !r) {
        return gpu_failure(r.error());
      }
    } else if (auto r = passes.blit_premultiplied_to_canvas(device, encoder, current, canvas_view); !r) {
      return gpu_failure(r.error());
    }
    if (layer.outline) {
      if (auto r = passes.composite_layer_outline(device, encoder, current, slot, canvas_view, *layer.outline, w, h);
          !r) {
        return gpu_failure(r.error());
      }
    }
  }

  prepare_canvas();
  auto commands = encoder.finish();
  if (!commands) return gpu_failure(commands.error());
  if (auto submitted = ctx.queue.submit(*commands); !submitted) return gpu_failure(submitted.error());
  // The command buffer now owns what it draws; the frame's references go,
  // and so do the bitmap uploads this frame did not draw.
  frame = {};
  std::erase_if(uploads_,
                [this](const auto& entry) { return entry.second.frame != frame_ || entry.second.image.expired(); });
  for (auto& [image, placement] : fresh_placements) placed_.insert_or_assign(image, std::move(placement));
  std::erase_if(placed_, [this](const auto& entry) {
    return entry.second.frame != frame_ || entry.second.placed.image.expired();
  });

  auto read = read_canvas_into(ctx, target, sink);
  if (!read) {
    target_.reset();
    return std::unexpected(read.error());
  }
  return {};
}

}  // namespace velmora::compositor
