#include "validate/lower.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "validate/lookup.hpp"
#include "validate/time.hpp"
#include "velmora/core/format.hpp"
#include "velmora/core/overloaded.hpp"

namespace velmora::ai::validation {

namespace {

constexpr float kNewShapeSize = 200.0F;

bool in_unit(double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; }

Checked<float> unit_fraction(std::string_view what, std::optional<double> sent, double fallback) {
  const double v = sent.value_or(fallback);
  if (!in_unit(v)) {
    return std::unexpected(Rejection(fmt::format("{} must be between 0 and 1 (got {})", what, core::format_f64(v))));
  }
  return static_cast<float>(v);
}

models::Vec2 pair_or(const std::optional<std::array<float, 2>>& p, models::Vec2 fallback) {
  return p ? models::Vec2{(*p)[0], (*p)[1]} : fallback;
}

}  // namespace

Checked<float> unit_slider(std::string_view label, double value) {
  if (!(std::isfinite(value) && value >= -1.0 && value <= 1.0)) {
    return std::unexpected(
        Rejection(fmt::format("{} must be between -1 and 1 (got {})", label, core::format_f64(value))));
  }
  return static_cast<float>(value);
}

Checked<float> unit_positive_slider(std::string_view label, double value) {
  if (!in_unit(value)) {
    return std::unexpected(
        Rejection(fmt::format("{} must be between 0 and 1 (got {})", label, core::format_f64(value))));
  }
  return static_cast<float>(value);
}

Checked<models::Mask> lower_mask(const MaskArgs& args) {
  auto feather = unit_fraction("mask feather", args.feather, 0.0);
  if (!feather) return std::unexpected(std::move(feather.error()));
  models::Mask mask(args.kind);
  mask.feather = models::Param<float>::constant(*feather);
  mask.center = models::Param<models::Vec2>::constant(pair_or(args.center, {0.0F, 0.0F}));
  mask.size = models::Param<models::Vec2>::constant(pair_or(args.size, {1.0F, 1.0F}));
  mask.rotation = models::Param<float>::constant(args.rotation.value_or(0.0F));
  mask.roundness = models::Param<float>::constant(args.roundness.value_or(0.0F));
  mask.invert = args.invert.value_or(false);
  if (auto ok = mask.validate(); !ok) return std::unexpected(Rejection(ok.error().message()));
  return mask;
}

Checked<models::ChromaKey> lower_chroma(std::array<std::uint8_t, 3> rgb, std::optional<double> strength,
                                        std::optional<double> shadow) {
  auto s = unit_fraction("chroma strength", strength, 0.0);
  if (!s) return std::unexpected(std::move(s.error()));
  auto sh = unit_fraction("chroma shadow", shadow, 0.0);
  if (!sh) return std::unexpected(std::move(sh.error()));
  models::ChromaKey key(rgb);
  key.strength = models::Param<float>::constant(*s);
  key.shadow = models::Param<float>::constant(*sh);
  if (auto ok = key.validate(); !ok) return std::unexpected(Rejection(ok.error().message()));
  return key;
}

Checked<models::Filter> lower_filter(const std::string& id, std::optional<double> intensity) {
  auto amount = unit_fraction("filter intensity", intensity, 0.8);
  if (!amount) return std::unexpected(std::move(amount.error()));
  models::Filter filter{id, models::Param<float>::constant(*amount)};
  if (auto ok = filter.validate(); !ok) {
    if (models::filter_spec(id) != nullptr) return std::unexpected(Rejection(ok.error().message()));
    std::string known;
    for (const models::FilterSpec& spec_entry : models::filter_specs()) {
      if (!known.empty()) known += ", ";
      known += spec_entry.id;
    }
    return std::unexpected(Rejection(fmt::format("unknown filter '{}'; available filters: {}", id, known)));
  }
  return filter;
}

models::Generator lower_text(const std::string& content, const models::Generator* existing) {
  models::Generator::Text text{content, models::TextStyle{}};
  if (existing != nullptr) {
    if (const auto* old = existing->get_if<models::Generator::Text>()) text.style = old->style;
  }
  return models::Generator(std::move(text));
}

models::Generator lower_solid(std::array<std::uint8_t, 4> rgba) {
  return models::Generator(models::Generator::SolidColor{models::Rgba{rgba[0], rgba[1], rgba[2], rgba[3]}});
}

models::Generator lower_shape(bool ellipse, std::array<std::uint8_t, 4> rgba, std::optional<float> width,
                              std::optional<float> height, const models::Generator* existing) {
  models::Generator::Shape shape;
  shape.shape = ellipse ? models::Shape::ellipse() : models::Shape::rectangle();
  shape.rgba = models::Param<models::Rgba>::constant(models::Rgba{rgba[0], rgba[1], rgba[2], rgba[3]});
  float w = kNewShapeSize;
  float h = kNewShapeSize;
  shape.corner_radius = models::Param<float>::constant(0.0F);
  const auto* old = existing != nullptr ? existing->get_if<models::Generator::Shape>() : nullptr;
  if (old != nullptr) {
    w = old->width.sample_at(0.0);
    h = old->height.sample_at(0.0);
    shape.corner_radius = old->corner_radius;
    shape.stroke = old->stroke;
  }
  shape.width = models::Param<float>::constant(width.value_or(w));
  shape.height = models::Param<float>::constant(height.value_or(h));
  return models::Generator(std::move(shape));
}

models::Generator lower_generator(const wire::WireGenerator& generator, const models::Generator* existing) {
  return std::visit(core::Overloaded{
                        [&](const wire::WireGenerator::Text& t) { return lower_text(t.content, existing); },
                        [&](const wire::WireGenerator::Solid& s) { return lower_solid(s.rgba); },
                        [&](const wire::WireGenerator::Shape& s) {
                          return lower_shape(s.shape == wire::WireShape::Ellipse, s.rgba, s.width, s.height, existing);
                        },
                    },
                    generator.value);
}

Checked<models::Mask> lower_mask(const wire::look::WireMask& mask) {
  return lower_mask(MaskArgs{static_cast<models::MaskKind>(mask.kind), mask.feather, mask.invert, mask.center,
                             mask.size, mask.rotation, mask.roundness});
}

Checked<models::ChromaKey> lower_chroma(const wire::look::WireChromaKey& key) {
  return lower_chroma(key.rgb, key.strength, key.shadow);
}

Checked<models::Filter> lower_filter(const wire::look::WireFilter& filter) {
  return lower_filter(filter.id, filter.intensity);
}

Checked<models::ClipParam> clip_param(const wire::WireClipParam& param, const models::Clip& clip, std::uint64_t sent) {
  const ParamTarget target = param_target(param);
  if (const auto* model = std::get_if<models::ClipParam>(&target)) return *model;
  const auto& ref = std::get<EffectParamRef>(target);
  auto slot = effect_param_slot(clip, ref.index, ref.name, sent);
  if (!slot) return std::unexpected(std::move(slot.error()));
  return models::ClipParam::effect(slot->effect, slot->param);
}

}  // namespace velmora::ai::validation
