#include "velmora/models/generator.hpp"

#include <fmt/format.h>

#include <array>

#include "velmora/models/sticker.hpp"
#include "velmora/models/text.hpp"

namespace velmora::models {

namespace {

constexpr std::array<std::string_view, 8> kKindNames = {"Text",   "SolidColor", "Shape",  "Sticker",
                                                        "Lottie", "Effect",     "Filter", "Adjustment"};

using Check = std::expected<void, ModelError>;

// Calls f on every animatable value of the generator, in shift order.
template <typename G, typename F>
void for_each_param(G& value, F&& f) {
  if (auto* shape = std::get_if<Generator::Shape>(&value)) {
    f(shape->rgba);
    f(shape->width);
    f(shape->height);
    f(shape->corner_radius);
    if (auto* star = shape->shape.template get_if<Shape::Star>()) f(star->inner_ratio);
    if (shape->stroke) {
      f(shape->stroke->rgba);
      f(shape->stroke->width);
    }
  } else if (auto* text = std::get_if<Generator::Text>(&value)) {
    auto& style = text->style;
    f(style.size);
    f(style.fill);
    f(style.letter_spacing);
    f(style.line_spacing);
    if (style.stroke) {
      f(style.stroke->rgba);
      f(style.stroke->width);
    }
    if (style.background) {
      f(style.background->rgba);
      f(style.background->radius);
    }
    if (style.shadow) {
      f(style.shadow->rgba);
      f(style.shadow->blur);
      f(style.shadow->distance);
    }
  }
}

Check validate_shape_generator(const Generator::Shape& g) {
  if (const auto* polygon = g.shape.get_if<Shape::Polygon>()) {
    if (polygon->sides < kShapeMinSides || polygon->sides > kShapeMaxSides) {
      return std::unexpected(
          ModelError::invalid_parameter(fmt::format("{} must be in 3..={}", "polygon sides", kShapeMaxSides)));
    }
  } else if (const auto* star = g.shape.get_if<Shape::Star>()) {
    if (star->points < kShapeMinSides || star->points > kShapeMaxSides) {
      return std::unexpected(
          ModelError::invalid_parameter(fmt::format("{} must be in 3..={}", "star points", kShapeMaxSides)));
    }
    if (auto ok = star->inner_ratio.validate_shape(); !ok) return ok;
    if (auto ok = star->inner_ratio.for_each_value(validate_inner_ratio); !ok) return ok;
  } else if (const auto* path = g.shape.get_if<Shape::Path>()) {
    if (auto ok = path->path.validate(); !ok) return ok;
  }
  if (auto ok = g.rgba.validate_shape(); !ok) return ok;
  if (auto ok = g.width.validate_shape(); !ok) return ok;
  if (auto ok = g.width.for_each_value(validate_shape_dim); !ok) return ok;
  if (auto ok = g.height.validate_shape(); !ok) return ok;
  if (auto ok = g.height.for_each_value(validate_shape_dim); !ok) return ok;
  if (auto ok = g.corner_radius.validate_shape(); !ok) return ok;
  if (auto ok = g.corner_radius.for_each_value(validate_corner_radius); !ok) return ok;
  if (g.stroke) {
    if (auto ok = g.stroke->rgba.validate_shape(); !ok) return ok;
    if (auto ok = g.stroke->width.validate_shape(); !ok) return ok;
    if (auto ok = g.stroke->width.for_each_value(validate_stroke_width); !ok) return ok;
  }
  return {};
}

Check validate_lottie(const Generator::Lottie& g) {
  if (trim_white_space(g.path).empty()) return std::unexpected(ModelError::invalid_parameter("empty lottie path"));
  if (g.width == 0 || g.height == 0) {
    return std::unexpected(ModelError::invalid_parameter("lottie intrinsic size must be non-zero"));
  }
  // The size comes from a file and sizes the layer the renderer allocates.
  if (g.width > kLottieMaxSize || g.height > kLottieMaxSize) {
    return std::unexpected(ModelError::invalid_parameter(
        fmt::format("lottie intrinsic size must be at most {} reference px", kLottieMaxSize)));
  }
  return {};
}

std::string optional_debug(const auto& opt) {
  return opt ? fmt::format("Some({})", opt->debug()) : std::string("None");
}

}  // namespace

std::string_view debug_name(GeneratorKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kKindNames.size() ? kKindNames[i] : std::string_view("?");
}

bool track_accepts_generator(TrackKind track, GeneratorKind generator) {
  switch (track) {
    case TrackKind::Video:
    case TrackKind::Audio: return false;
    case TrackKind::Text: return generator == GeneratorKind::Text;
    case TrackKind::Sticker:
      return generator == GeneratorKind::SolidColor || generator == GeneratorKind::Shape ||
             generator == GeneratorKind::Sticker || generator == GeneratorKind::Lottie;
    case TrackKind::Effect: return generator == GeneratorKind::Effect;
    case TrackKind::Filter: return generator == GeneratorKind::Filter;
    case TrackKind::Adjustment: return generator == GeneratorKind::Adjustment;
  }
  return false;
}

bool track_accepts_media(TrackKind track) { return track == TrackKind::Video || track == TrackKind::Audio; }

bool is_canvas_pass(GeneratorKind kind) {
  return kind == GeneratorKind::Effect || kind == GeneratorKind::Filter || kind == GeneratorKind::Adjustment;
}

Check Generator::validate() const {
  if (const auto* text = get_if<Text>()) return text->style.validate();
  if (const auto* shape = get_if<Shape>()) return validate_shape_generator(*shape);
  if (const auto* sticker = get_if<Sticker>()) {
    if (sticker->asset.empty() || sticker_spec(sticker->asset) != nullptr) return {};
    return std::unexpected(ModelError::invalid_parameter(fmt::format("unknown sticker '{}'", sticker->asset)));
  }
  if (const auto* lottie = get_if<Lottie>()) return validate_lottie(*lottie);
  return {};  // SolidColor, Effect, Filter, Adjustment
}

Check Generator::shift_timeline_params(std::int64_t delta) {
  // Every tick is checked before any moves, so an overflow leaves the whole
  // generator as it was.
  bool overflow = false;
  for_each_param(value, [&](const auto& param) {
    for (const auto& kf : param.keyframes()) {
      std::int64_t moved = 0;
      overflow = overflow || __builtin_add_overflow(kf.tick, delta, &moved);
    }
  });
  if (overflow) return std::unexpected(ModelError::time_overflow());
  Check result;
  for_each_param(value, [&](auto& param) {
    if (auto ok = param.shift_ticks(delta); !ok && result) result = ok;
  });
  return result;
}

std::string Generator::debug() const {
  return std::visit(
      [](const auto& g) -> std::string {
        using G = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<G, Text>) {
          return fmt::format("Text {{ content: {:?}, style: {} }}", g.content, g.style.debug());
        } else if constexpr (std::is_same_v<G, SolidColor>) {
          return fmt::format("SolidColor {{ rgba: {} }}", models::debug(g.rgba));
        } else if constexpr (std::is_same_v<G, Shape>) {
          return fmt::format("Shape {{ shape: {}, rgba: {}, width: {}, height: {}, corner_radius: {}, stroke: {} }}",
                             g.shape.debug(), g.rgba.debug(), g.width.debug(), g.height.debug(),
                             g.corner_radius.debug(), optional_debug(g.stroke));
        } else if constexpr (std::is_same_v<G, Sticker>) {
          return fmt::format("Sticker {{ asset: {:?} }}", g.asset);
        } else if constexpr (std::is_same_v<G, Lottie>) {
          return fmt::format("Lottie {{ path: {:?}, width: {}, height: {} }}", g.path, g.width, g.height);
        } else if constexpr (std::is_same_v<G, Effect>) {
          return "Effect";
        } else if constexpr (std::is_same_v<G, Filter>) {
          return "Filter";
        } else {
          return "Adjustment";
        }
      },
      value);
}

}  // namespace velmora::models
