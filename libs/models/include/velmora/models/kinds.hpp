#pragma once
// Small enumerations shared by the document, its errors and templates.

#include <cstdint>
#include <string_view>

namespace velmora::models {

// What a track holds, in display and file order.
enum class TrackKind : std::uint8_t { Video, Audio, Text, Sticker, Effect, Filter, Adjustment };

// The kind of a media file.
enum class MediaKind : std::uint8_t { Video, Audio, Image };

// Which media may fill a template slot.
enum class SlotMedia : std::uint8_t { Any, VideoOnly, ImageOnly, AudioOnly };

std::string_view debug_name(TrackKind kind);
std::string_view debug_name(MediaKind kind);
std::string_view debug_name(SlotMedia media);

// Whether a slot accepting `accepts` may be filled with media of kind `kind`.
bool slot_accepts(SlotMedia accepts, MediaKind kind);

}  // namespace velmora::models
