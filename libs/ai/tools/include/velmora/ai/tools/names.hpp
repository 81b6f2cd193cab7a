#pragma once
// Texts of the edit tools' enumerations: the wire names the readers accept,
// the display names people read, and the debug text validation messages use.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "velmora/ai/tools/records.hpp"
#include "velmora/core/json_value.hpp"

namespace velmora::ai::wire {

// The 51 edit-tool names in catalogue order.
[[nodiscard]] std::span<const std::string_view> edit_tool_names();

// Wire names (the JSON strings), in declared order.
[[nodiscard]] std::string_view wire_name(WireTrackKind v);
[[nodiscard]] std::string_view wire_name(WireShape v);
[[nodiscard]] std::string_view wire_name(WireShapeParam v);
[[nodiscard]] std::string_view wire_name(WireTextParam v);
[[nodiscard]] std::string_view wire_name(WireLookParam v);
[[nodiscard]] std::string_view wire_name(WireStyleParam v);
[[nodiscard]] std::string_view wire_name(WireEasingPreset v);
[[nodiscard]] std::string_view wire_name(look::WireMaskKind v);
[[nodiscard]] std::string_view wire_name(look::WireStabilizeLevel v);
[[nodiscard]] std::string_view wire_name(look::WireBlendMode v);
[[nodiscard]] std::string_view wire_name(look::WireAnimationSlot v);
[[nodiscard]] std::string_view wire_name(look::WireAudioRole v);
[[nodiscard]] std::string_view wire_name(timeline::WireMarkerColor v);
[[nodiscard]] std::string_view wire_name(timeline::WireCanvasAspect v);

// "Video", "Audio", ... as a track kind is named for people.
[[nodiscard]] std::string_view display_name(WireTrackKind v);
// "Teal", "Blue", ... as a marker colour is named for people.
[[nodiscard]] std::string_view display_name(timeline::WireMarkerColor v);

// `AnchorPoint`, `Effect { index: 2, param: "radius" }`, `Look { param: AdjustContrast }`.
[[nodiscard]] std::string debug_text(const WireClipParam& p);
[[nodiscard]] std::string_view variant_name(WireShapeParam v);
[[nodiscard]] std::string_view variant_name(WireTextParam v);
[[nodiscard]] std::string_view variant_name(WireLookParam v);
[[nodiscard]] std::string_view variant_name(WireStyleParam v);

// A clip scale as the project summary writes it: a number or [x, y].
[[nodiscard]] core::json::Value write_scale(const WireScale& s);

}  // namespace velmora::ai::wire
