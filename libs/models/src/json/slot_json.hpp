#pragma once
// The JSON form of a template slot mark and the media it accepts:
//   {"order": u32, "accepts": SlotMedia name, "label": string}
// "order" required; "accepts" always written, "any" when absent; "label"
// written only when the slot has one, none when absent or null.

#include <array>
#include <string_view>

#include "velmora/core/json.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/template_marks.hpp"

namespace velmora::models {

inline constexpr std::array<std::string_view, 4> kSlotMediaNames{"any", "video_only", "image_only", "audio_only"};

void write_slot_media(core::json::Writer& w, SlotMedia media);
core::json::Result<SlotMedia> read_slot_media(const core::json::Value& v);

void write_replaceable(core::json::Writer& w, const Replaceable& r);
// "struct Replaceable"; the JSON shape only is checked.
core::json::Result<Replaceable> read_replaceable(const core::json::Value& v);

}  // namespace velmora::models
