#include "velmora/models/kinds.hpp"

#include <fmt/format.h>

#include "velmora/models/schema.hpp"

namespace velmora::models {

std::string_view debug_name(TrackKind kind) {
  switch (kind) {
    case TrackKind::Video: return "Video";
    case TrackKind::Audio: return "Audio";
    case TrackKind::Text: return "Text";
    case TrackKind::Sticker: return "Sticker";
    case TrackKind::Effect: return "Effect";
    case TrackKind::Filter: return "Filter";
    case TrackKind::Adjustment: return "Adjustment";
  }
  return "Video";
}

std::string_view debug_name(MediaKind kind) {
  switch (kind) {
    case MediaKind::Video: return "Video";
    case MediaKind::Audio: return "Audio";
    case MediaKind::Image: return "Image";
  }
  return "Video";
}

std::string_view debug_name(SlotMedia media) {
  switch (media) {
    case SlotMedia::Any: return "Any";
    case SlotMedia::VideoOnly: return "VideoOnly";
    case SlotMedia::ImageOnly: return "ImageOnly";
    case SlotMedia::AudioOnly: return "AudioOnly";
  }
  return "Any";
}

bool slot_accepts(SlotMedia accepts, MediaKind kind) {
  switch (accepts) {
    case SlotMedia::Any: return kind != MediaKind::Audio;
    case SlotMedia::VideoOnly: return kind == MediaKind::Video;
    case SlotMedia::ImageOnly: return kind == MediaKind::Image;
    case SlotMedia::AudioOnly: return kind == MediaKind::Audio;
  }
  return false;
}

std::string ProjectSchema::debug() const {
  std::string ext = "[";
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) ext += ", ";
    ext += fmt::format("{:?}", extensions[i]);
  }
  ext += "]";
  return fmt::format("ProjectSchema {{ version: {}, kind: {:?}, extensions: {} }}", version, kind, ext);
}

}  // namespace velmora::models
