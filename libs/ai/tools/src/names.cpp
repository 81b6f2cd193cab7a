#include "velmora/ai/tools/names.hpp"

#include <array>
#include <string>
#include <variant>

#include "tool_names.hpp"
#include "velmora/core/json_value.hpp"
#include "velmora/core/overloaded.hpp"
#include "wire_text.hpp"

namespace velmora::ai::wire {

std::span<const std::string_view> edit_tool_names() { return kToolNames; }

namespace {

template <typename E, std::size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, E v) {
  const auto i = static_cast<std::size_t>(v);
  return i < N ? names[i] : std::string_view{};
}

}  // namespace

std::string_view wire_name(WireTrackKind v) { return name_in(kTrackKindNames, v); }
std::string_view wire_name(WireShape v) { return name_in(kShapeNames, v); }
std::string_view wire_name(WireShapeParam v) { return name_in(kShapeParamNames, v); }
std::string_view wire_name(WireTextParam v) { return name_in(kTextParamNames, v); }
std::string_view wire_name(WireLookParam v) { return name_in(kLookParamNames, v); }
std::string_view wire_name(WireStyleParam v) { return name_in(kStyleParamNames, v); }
std::string_view wire_name(WireEasingPreset v) { return name_in(kEasingPresetNames, v); }
std::string_view wire_name(look::WireMaskKind v) { return name_in(kMaskKindNames, v); }
std::string_view wire_name(look::WireStabilizeLevel v) { return name_in(kStabilizeLevelNames, v); }
std::string_view wire_name(look::WireBlendMode v) { return name_in(kBlendModeNames, v); }
std::string_view wire_name(look::WireAnimationSlot v) { return name_in(kAnimationSlotNames, v); }
std::string_view wire_name(look::WireAudioRole v) { return name_in(kAudioRoleNames, v); }
std::string_view wire_name(timeline::WireMarkerColor v) { return name_in(kMarkerColorNames, v); }
std::string_view wire_name(timeline::WireCanvasAspect v) { return name_in(kCanvasAspectNames, v); }

std::string_view display_name(WireTrackKind v) {
  static constexpr std::array<std::string_view, 4> kNames{"Video", "Audio", "Text", "Sticker"};
  return name_in(kNames, v);
}

std::string_view display_name(timeline::WireMarkerColor v) {
  static constexpr std::array<std::string_view, 8> kNames{"Teal", "Blue",   "Purple", "Pink",
                                                          "Red",  "Orange", "Yellow", "Green"};
  return name_in(kNames, v);
}

namespace {

// "corner_radius" -> "CornerRadius".
std::string pascal_case(std::string_view snake) {
  std::string out;
  bool upper = true;
  for (const char c : snake) {
    if (c == '_') {
      upper = true;
      continue;
    }
    out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return out;
}

// Variant names are derived once from the wire names, so the two never drift.
template <std::size_t N>
std::array<std::string, N> pascal_all(const std::array<std::string_view, N>& names) {
  std::array<std::string, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = pascal_case(names[i]);
  return out;
}

template <typename E, std::size_t N>
std::string_view variant_in(const std::array<std::string, N>& names, E v) {
  const auto i = static_cast<std::size_t>(v);
  return i < N ? std::string_view(names[i]) : std::string_view{};
}

}  // namespace

std::string_view variant_name(WireShapeParam v) {
  static const auto names = pascal_all(kShapeParamNames);
  return variant_in(names, v);
}
std::string_view variant_name(WireTextParam v) {
  static const auto names = pascal_all(kTextParamNames);
  return variant_in(names, v);
}
std::string_view variant_name(WireLookParam v) {
  static const auto names = pascal_all(kLookParamNames);
  return variant_in(names, v);
}
std::string_view variant_name(WireStyleParam v) {
  static const auto names = pascal_all(kStyleParamNames);
  return variant_in(names, v);
}

std::string debug_text(const WireClipParam& p) {
  static const auto unit_names = pascal_all(kClipParamUnitNames);
  const auto keyed = [](std::string_view variant, std::string_view param) {
    std::string out(variant);
    out += " { param: ";
    out += param;
    out += " }";
    return out;
  };
  return std::visit(core::Overloaded{
                        [&](WireClipParam::Unit u) { return std::string(variant_in(unit_names, u)); },
                        [](const WireClipParam::Effect& e) {
                          std::string out = "Effect { index: " + std::to_string(e.index) + ", param: ";
                          append_quoted_text(out, e.param);
                          out += " }";
                          return out;
                        },
                        [&](const WireClipParam::Shape& s) { return keyed("Shape", variant_name(s.param)); },
                        [&](const WireClipParam::Text& t) { return keyed("Text", variant_name(t.param)); },
                        [&](const WireClipParam::Look& l) { return keyed("Look", variant_name(l.param)); },
                        [&](const WireClipParam::Style& s) { return keyed("Style", variant_name(s.param)); },
                    },
                    p.value);
}

core::json::Value write_scale(const WireScale& s) {
  return std::visit(core::Overloaded{
                        [](const WireScale::Uniform& u) { return core::json::Value(u.factor); },
                        [](const WireScale::Axes& a) {
                          return core::json::Value(core::json::Array{core::json::Value(a.x), core::json::Value(a.y)});
                        },
                    },
                    s.value);
}

}  // namespace velmora::ai::wire
