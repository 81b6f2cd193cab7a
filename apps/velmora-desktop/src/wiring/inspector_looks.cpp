#include "wiring/inspector_looks.hpp"

#include <algorithm>
#include <cmath>

#include <QtCore/QVariantMap>

#include "ui_globals/backend_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "wiring/effect_handlers.hpp"

namespace velmora::ui {
namespace {

float at_least_one_percent(float extent) { return std::isnan(extent) ? 0.01F : std::max(extent, 0.01F); }

}  // namespace

models::ColorAdjustments adjustments_from_ui(const QVariant& adjust) {
  const QVariantMap fields = record_fields(adjust);
  const auto channel = [&](const char* name) {
    return models::Param<float>::constant(fields.value(QLatin1String(name)).toFloat());
  };
  models::ColorAdjustments out;
  out.brightness = channel("brightness");
  out.contrast = channel("contrast");
  out.saturation = channel("saturation");
  out.exposure = channel("exposure");
  out.temperature = channel("temperature");
  out.tint = channel("tint");
  out.hue = channel("hue");
  out.highlights = channel("highlights");
  out.shadows = channel("shadows");
  out.sharpness = channel("sharpness");
  out.vignette = channel("vignette");
  return out;
}

core::CropRect crop_from_edges(float left, float top, float right, float bottom) {
  return {.x = left,
          .y = top,
          .w = at_least_one_percent(1.0F - left - right),
          .h = at_least_one_percent(1.0F - top - bottom)};
}

std::uint32_t motion_blur_samples(int samples) {
  if (samples < 0) return 8;
  return static_cast<std::uint32_t>(std::clamp(samples, 2, 32));
}

void install_look_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker) {
  namespace msg = worker::msg;
  auto& inspector = globals.get<InspectorBackend>();
  inspector.on_set_clip_crop([w = worker](const QString& clip, float left, float top, float right, float bottom,
                                          bool flip_h, bool flip_v, int tick) mutable {
    w.send(msg::SetClipCrop{clip.toStdString(), crop_from_edges(left, top, right, bottom), tick, flip_h, flip_v});
  });
  inspector.on_set_clip_blend_mode([w = worker](const QString& clip, const QString& mode) mutable {
    w.send(msg::SetBlendMode{clip.toStdString(), mode.toStdString()});
  });
  inspector.on_set_clip_motion_blur([w = worker](const QString& clip, bool enabled, float shutter,
                                                 int samples) mutable {
    w.send(msg::SetMotionBlur{clip.toStdString(), models::MotionBlur{enabled, shutter, motion_blur_samples(samples)}});
  });
  inspector.on_set_clip_mask_kind([w = worker](const QString& clip, const QString& kind) mutable {
    w.send(msg::SetMask{clip.toStdString(), msg::MaskShape{kind.toStdString()}});
  });
  inspector.on_set_clip_mask_invert([w = worker](const QString& clip, bool invert) mutable {
    w.send(msg::SetMask{clip.toStdString(), msg::MaskInvert{invert}});
  });
  inspector.on_toggle_clip_chroma([w = worker](const QString& clip, bool on) mutable {
    w.send(msg::SetChroma{clip.toStdString(), msg::ChromaSwitch{on}});
  });
  inspector.on_set_clip_chroma_color([w = worker](const QString& clip, int r, int g, int b) mutable {
    w.send(msg::SetChroma{clip.toStdString(),
                          msg::ChromaColour{{colour_channel(r), colour_channel(g), colour_channel(b)}}});
  });
  inspector.on_set_clip_filter([w = worker](const QString& clip, const QString& filter, float intensity) mutable {
    w.send(msg::SetClipFilter{clip.toStdString(), filter.toStdString(), intensity});
  });
  inspector.on_set_clip_adjust([w = worker](const QString& clip, const QVariant& adjust) mutable {
    w.send(msg::SetClipAdjust{clip.toStdString(), adjustments_from_ui(adjust)});
  });
  inspector.on_preview_clip_look([w = worker](const QString& clip, const QString& filter, float intensity,
                                              const QVariant& adjust, int tick) mutable {
    w.send(msg::LookOverride{clip.toStdString(), filter.toStdString(), intensity, adjustments_from_ui(adjust), tick});
  });
  inspector.on_fit_clip([w = worker](const QString& clip, bool fill, int tick) mutable {
    w.send(msg::FitClip{clip.toStdString(), tick, fill});
  });
}

}  // namespace velmora::ui
