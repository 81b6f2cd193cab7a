#pragma once
// The JSON form of a text clip's style.
//
// A style is written whole: "font" to "wrap", then "stroke", "background" and
// "shadow" as their objects or null, then "effect_preset" only when set. Every
// member is optional on reading, absent ones taking the default style's
// value; the treatments need all their members. Records are read from their
// object or their array form, the text enumerations from their capitalised
// name ("Center") or a one-key object holding the name with null.

#include <array>
#include <string_view>

#include "velmora/core/json.hpp"
#include "velmora/models/text_style.hpp"

namespace velmora::models {

// The names in declaration order.
inline constexpr std::array<std::string_view, 4> kTextCaseNames{"Normal", "Upper", "Lower", "Title"};
inline constexpr std::array<std::string_view, 3> kTextAlignHNames{"Left", "Center", "Right"};
inline constexpr std::array<std::string_view, 3> kTextAlignVNames{"Top", "Middle", "Bottom"};

void write_text_case(core::json::Writer& w, TextCase c);
void write_text_align_h(core::json::Writer& w, TextAlignH a);
void write_text_align_v(core::json::Writer& w, TextAlignV a);
// read_enum's messages: "unknown variant `center`, expected one of `Left`,
// `Center`, `Right`" and so on.
core::json::Result<TextCase> read_text_case(const core::json::Value& v);
core::json::Result<TextAlignH> read_text_align_h(const core::json::Value& v);
core::json::Result<TextAlignV> read_text_align_v(const core::json::Value& v);

void write_text_stroke(core::json::Writer& w, const TextStroke& s);
void write_text_background(core::json::Writer& w, const TextBackground& b);
void write_text_shadow(core::json::Writer& w, const TextShadow& s);
void write_text_style(core::json::Writer& w, const TextStyle& style);

// "struct TextStroke", "struct TextBackground", "struct TextShadow": every
// member required, the first missing one named.
core::json::Result<TextStroke> read_text_stroke(const core::json::Value& v);
core::json::Result<TextBackground> read_text_background(const core::json::Value& v);
core::json::Result<TextShadow> read_text_shadow(const core::json::Value& v);
// "struct TextStyle": up to sixteen members, none required.
core::json::Result<TextStyle> read_text_style(const core::json::Value& v);

}  // namespace velmora::models
