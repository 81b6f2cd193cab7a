#include "validate/time.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "validate/lookup.hpp"
#include "velmora/core/format.hpp"
#include "velmora/core/overloaded.hpp"
#include "velmora/models/transform.hpp"

namespace velmora::ai::validation {

namespace {

Rejection negative_text(std::string_view label, double seconds) {
  return Rejection(fmt::format("{} must not be negative (got {}s)", label, core::format_f64(seconds)));
}

// The form of value each kind of model parameter takes.
models::ValueKind param_form(const models::ClipParam& param) {
  using Kind = models::ClipParam::Kind;
  switch (param.kind()) {
    case Kind::Position:
    case Kind::AnchorPoint: return models::ValueKind::Vec2;
    case Kind::Crop: return models::ValueKind::Rect;
    case Kind::Scale:
    case Kind::Rotation:
    case Kind::Opacity:
    case Kind::Speed:
    case Kind::Volume:
    case Kind::Pan:
    case Kind::Effect:
    case Kind::Shape:
    case Kind::Text:
    case Kind::Look:
    case Kind::Style: break;
  }
  if (const auto* p = param.shape_param()) return models::value_kind(*p);
  if (const auto* p = param.text_param()) return models::value_kind(*p);
  if (const auto* p = param.look_param()) return models::value_kind(*p);
  if (const auto* p = param.style_param()) return models::value_kind(*p);
  return models::ValueKind::Scalar;
}

std::string lower_debug(const models::ClipParam& param) {
  std::string text = param.debug();
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

models::Rgba to_rgba(const std::array<std::uint8_t, 4>& c) { return models::Rgba{c[0], c[1], c[2], c[3]}; }

models::Vec2 to_vec2(const WirePair& p) { return models::Vec2{static_cast<float>(p[0]), static_cast<float>(p[1])}; }

Checked<models::ParamValue> effect_value(const models::Clip& clip, std::uint64_t sent, const EffectParamRef& ref,
                                         const ValueArgs& args) {
  auto slot = effect_param_slot(clip, ref.index, ref.name, sent);
  if (!slot) return std::unexpected(std::move(slot.error()));
  switch (slot->param_spec->kind) {
    case models::EffectParamKind::Color:
      if (!args.rgba) {
        return std::unexpected(
            Rejection(fmt::format("effect param '{}' is a color; pass 'rgba' as [red, green, blue, alpha]", ref.name)));
      }
      return models::ParamValue::color(to_rgba(*args.rgba));
    case models::EffectParamKind::Vec2:
      if (!args.position) {
        return std::unexpected(
            Rejection(fmt::format("effect param '{}' is a vec2; pass 'position' as [x, y]", ref.name)));
      }
      return models::ParamValue::vec2(to_vec2(*args.position));
    case models::EffectParamKind::Scalar: break;
  }
  if (!args.value) {
    return std::unexpected(Rejection(fmt::format("effect param '{}' is a scalar; pass 'value' (a number)", ref.name)));
  }
  return models::ParamValue::scalar(static_cast<float>(*args.value));
}

}  // namespace

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

double ticks_to_seconds(std::int64_t ticks, core::Rational rate) {
  if (rate.num == 0) return 0.0;
  return static_cast<double>(rate.den) / static_cast<double>(rate.num) * static_cast<double>(ticks);
}

Checked<std::int64_t> seconds_to_ticks(core::Rational rate, std::string_view label, double seconds) {
  if (!std::isfinite(seconds)) return std::unexpected(Rejection(fmt::format("{} must be a finite number", label)));
  const double x = seconds * static_cast<double>(rate.num) / static_cast<double>(rate.den);
  if (!(std::fabs(x) <= kMaxTicks)) {
    return std::unexpected(Rejection(fmt::format("{} of {}s is out of range", label, core::format_f64(seconds))));
  }
  return static_cast<std::int64_t>(std::round(x));
}

Checked<core::RationalTime> timeline_time(const models::Project& project, std::string_view label, double seconds) {
  const core::Rational rate = project.timeline.frame_rate;
  auto ticks = seconds_to_ticks(rate, label, seconds);
  if (!ticks) return std::unexpected(std::move(ticks.error()));
  return core::RationalTime{*ticks, rate};
}

Checked<void> require_non_negative(std::string_view label, double seconds) {
  if (seconds < 0.0) return std::unexpected(negative_text(label, seconds));
  return {};
}

Checked<core::TimeRange> timeline_range(const models::Project& project, double start, double duration) {
  if (start < 0.0) return std::unexpected(negative_text("start", start));
  if (duration <= 0.0) {
    return std::unexpected(Rejection(fmt::format("duration must be positive (got {}s)", core::format_f64(duration))));
  }
  auto from = timeline_time(project, "start", start);
  if (!from) return std::unexpected(std::move(from.error()));
  auto length = timeline_time(project, "duration", duration);
  if (!length) return std::unexpected(std::move(length.error()));
  length->value = std::max<std::int64_t>(length->value, 1);
  return core::TimeRange{*from, *length};
}

Checked<MediaPlacement> media_placement(const models::Project& project, const models::MediaSource& media,
                                        std::string_view start_label, double source_start, double source_duration,
                                        double start) {
  if (source_start < 0.0) return std::unexpected(negative_text("source_start", source_start));
  if (source_duration <= 0.0) {
    return std::unexpected(
        Rejection(fmt::format("source_duration must be positive (got {}s)", core::format_f64(source_duration))));
  }
  if (start < 0.0) return std::unexpected(negative_text(start_label, start));
  const core::Rational media_rate = media.frame_rate;
  auto in = seconds_to_ticks(media_rate, "source_start", source_start);
  if (!in) return std::unexpected(std::move(in.error()));
  auto length = seconds_to_ticks(media_rate, "source_duration", source_duration);
  if (!length) return std::unexpected(std::move(length.error()));
  *length = std::max<std::int64_t>(*length, 1);
  // Both are within 2^53, so the sum cannot overflow.
  if (*in + *length > media.duration.value) {
    return std::unexpected(
        Rejection(fmt::format("source range {:.3f}s + {:.3f}s exceeds media {} which is {:.3f}s long", source_start,
                              source_duration, media.id.value(), ticks_to_seconds(media.duration.value, media_rate))));
  }
  auto at = timeline_time(project, start_label, start);
  if (!at) return std::unexpected(std::move(at.error()));
  return MediaPlacement{core::TimeRange{core::RationalTime{*in, media_rate}, core::RationalTime{*length, media_rate}},
                        *at};
}

Checked<core::RationalTime> keyframe_position(const models::Project& project, const models::Clip& clip, double at) {
  auto tick = timeline_time(project, "at", at);
  if (!tick) return std::unexpected(std::move(tick.error()));
  const std::int64_t start = clip.timeline.start.value;
  const std::int64_t duration = clip.timeline.duration.value;
  const std::int64_t end = saturating_add(start, duration);
  if (start <= tick->value && tick->value < end) return *tick;
  const core::Rational rate = project.timeline.frame_rate;
  return std::unexpected(
      Rejection(fmt::format("keyframe position {:.3f}s is outside clip {} ({:.3f}s to {:.3f}s)", at, clip.id.value(),
                            ticks_to_seconds(start, rate), ticks_to_seconds(end, rate))));
}

Checked<std::optional<models::SpatialTangents>> spatial_tangents(const std::optional<WirePair>& out,
                                                                 const std::optional<WirePair>& in, bool on_position) {
  if (!out && !in) return std::optional<models::SpatialTangents>();
  if (!on_position) return std::unexpected(Rejection("spatial tangents are only supported on position"));
  struct Component {
    std::string_view name;
    const std::optional<WirePair>* side;
    std::size_t axis;
  };
  const std::array<Component, 4> components{
      {{"out.x", &out, 0}, {"out.y", &out, 1}, {"in.x", &in, 0}, {"in.y", &in, 1}}};
  for (const Component& c : components) {
    if (!c.side->has_value()) continue;
    const double sent = (**c.side)[c.axis];
    if (!std::isfinite(sent)) {
      return std::unexpected(
          Rejection(fmt::format("spatial tangent {} must be finite (got {})", c.name, core::format_f64(sent))));
    }
    const auto narrowed = static_cast<float>(sent);
    if (std::fabs(narrowed) > 4.0F) {
      return std::unexpected(Rejection(
          fmt::format("spatial tangent {} = {} is outside ±4.0 canvas fractions", c.name, core::format_f32(narrowed))));
    }
  }
  models::SpatialTangents tangents{out ? to_vec2(*out) : models::Vec2{0.0F, 0.0F},
                                   in ? to_vec2(*in) : models::Vec2{0.0F, 0.0F}};
  if (auto ok = tangents.validate(); !ok) {
    return std::unexpected(Rejection(fmt::format("invalid spatial tangents: {}", ok.error().message())));
  }
  return std::optional<models::SpatialTangents>(tangents);
}

Checked<models::Easing> checked_easing(models::Easing easing) {
  if (auto ok = easing.validate(); !ok) {
    return std::unexpected(Rejection(fmt::format("invalid easing: {}", ok.error().message())));
  }
  return easing;
}

Checked<models::ParamValue> param_value(const models::Clip& clip, std::uint64_t sent, const ParamTarget& target,
                                        const ValueArgs& args) {
  if (const auto* effect = std::get_if<EffectParamRef>(&target)) return effect_value(clip, sent, *effect, args);
  const models::ClipParam& param = std::get<models::ClipParam>(target);
  if (param.kind() == models::ClipParam::Kind::Scale) {
    if (args.position) return models::ParamValue::vec2(to_vec2(*args.position));
    if (args.value) return models::ParamValue::scalar(static_cast<float>(*args.value));
    return std::unexpected(Rejection("scale param needs 'value' (uniform number) or 'position' as [x, y]"));
  }
  switch (param_form(param)) {
    case models::ValueKind::Vec2:
      if (!args.position) {
        return std::unexpected(
            Rejection("position, anchor_point, style shadow_offset, and look mask_center/mask_size params need the "
                      "'position' argument as [x, y]"));
      }
      return models::ParamValue::vec2(to_vec2(*args.position));
    case models::ValueKind::Rect: {
      if (!args.rect) return std::unexpected(Rejection("crop param needs the 'rect' argument as [x, y, w, h]"));
      const auto& r = *args.rect;
      const models::CropRect rect{static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
                                  static_cast<float>(r[3])};
      if (auto ok = models::validate_crop_rect(rect); !ok) return std::unexpected(Rejection(ok.error().message()));
      return models::ParamValue::rect(rect);
    }
    case models::ValueKind::Color:
      if (!args.rgba) {
        return std::unexpected(Rejection(
            fmt::format("param '{}' needs the 'rgba' argument as [red, green, blue, alpha]", lower_debug(param))));
      }
      return models::ParamValue::color(to_rgba(*args.rgba));
    case models::ValueKind::Scalar: break;
  }
  if (!args.value) {
    return std::unexpected(
        Rejection(fmt::format("param '{}' needs the 'value' argument (a number)", lower_debug(param))));
  }
  return models::ParamValue::scalar(static_cast<float>(*args.value));
}

ParamTarget param_target(const wire::WireClipParam& param) {
  using models::ClipParam;
  using Unit = wire::WireClipParam::Unit;
  return std::visit(core::Overloaded{
                        [](Unit unit) -> ParamTarget {
                          switch (unit) {
                            case Unit::Position: return ClipParam::position();
                            case Unit::AnchorPoint: return ClipParam::anchor_point();
                            case Unit::Scale: return ClipParam::scale();
                            case Unit::Rotation: return ClipParam::rotation();
                            case Unit::Opacity: return ClipParam::opacity();
                            case Unit::Crop: return ClipParam::crop();
                            case Unit::Volume: return ClipParam::volume();
                            case Unit::Pan: return ClipParam::pan();
                            case Unit::Speed: return ClipParam::speed();
                          }
                          return ClipParam::position();
                        },
                        [](const wire::WireClipParam::Effect& e) -> ParamTarget {
                          return EffectParamRef{e.index, e.param};
                        },
                        [](const wire::WireClipParam::Shape& s) -> ParamTarget {
                          return ClipParam::shape(static_cast<models::ShapeParam>(s.param));
                        },
                        [](const wire::WireClipParam::Text& t) -> ParamTarget {
                          return ClipParam::text(static_cast<models::TextParam>(t.param));
                        },
                        [](const wire::WireClipParam::Look& l) -> ParamTarget {
                          return ClipParam::look(static_cast<models::LookParam>(l.param));
                        },
                        [](const wire::WireClipParam::Style& s) -> ParamTarget {
                          return ClipParam::style(static_cast<models::StyleParam>(s.param));
                        },
                    },
                    param.value);
}

bool addresses_position(const wire::WireClipParam& param) {
  const auto* unit = std::get_if<wire::WireClipParam::Unit>(&param.value);
  return unit != nullptr && *unit == wire::WireClipParam::Unit::Position;
}

Checked<models::Easing> easing(const std::optional<wire::WireEasing>& sent) {
  using Kind = wire::WireEasing::Kind;
  models::Easing out = models::Easing::linear();
  if (sent) {
    switch (sent->kind) {
      case Kind::Linear: break;
      case Kind::EaseIn: out = models::Easing::ease_in(); break;
      case Kind::EaseOut: out = models::Easing::ease_out(); break;
      case Kind::EaseInOut: out = models::Easing::ease_in_out(); break;
      case Kind::Snappy: out = models::Easing::from_preset_id("snappy").value_or(out); break;
      case Kind::Overshoot: out = models::Easing::from_preset_id("overshoot").value_or(out); break;
      case Kind::Anticipate: out = models::Easing::from_preset_id("anticipate").value_or(out); break;
      case Kind::Hold: out = models::Easing::hold(); break;
      case Kind::Bezier: out = models::Easing::bezier(sent->points); break;
    }
  }
  return checked_easing(out);
}

}  // namespace velmora::ai::validation
