#pragma once
// Which inspector sections and clip actions apply to a clip.

#include <cstdint>
#include <optional>

#include "velmora/models/clip.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/kinds.hpp"

namespace velmora::models {

// What the capability flags read about a media file.
struct MediaFacts {
  std::uint32_t width = 0;  // 0 for a file without a picture
  bool has_audio = false;
  bool is_image = false;

  friend bool operator==(const MediaFacts&, const MediaFacts&) = default;
};

// The part of the project the flags read: its media table and its timeline.
class CapabilityContext {
 public:
  CapabilityContext() = default;
  CapabilityContext(const CapabilityContext&) = default;
  CapabilityContext& operator=(const CapabilityContext&) = default;
  virtual ~CapabilityContext();

  // The media's facts, or nothing when the media is not in the project.
  [[nodiscard]] virtual std::optional<MediaFacts> media_facts(MediaId media) const = 0;
  // Whether the clip belongs to a link group one of whose clips lies on an
  // audio track.
  [[nodiscard]] virtual bool detached_to_audio_lane(ClipId clip) const = 0;
};

struct ClipCapabilities {
  bool transform_section = false;
  bool look_section = false;
  bool audio_section = false;
  bool speed_section = false;
  bool text_section = false;
  bool shape_section = false;
  bool effects_section = false;
  bool animation_section = false;
  bool can_split = false;
  bool can_reverse = false;
  bool can_ripple_delete = false;
  bool can_extract_audio = false;

  // The flags of `clip` on a track of kind `track`. A clip whose media is
  // missing from the project gets every flag but can_extract_audio from its
  // own fields; that one is true only for a non-frozen clip on a video track
  // whose media has a picture and audio and is not a still image, and whose
  // audio has not been extracted to an audio track already.
  static ClipCapabilities for_clip(const CapabilityContext& project, const Clip& clip, TrackKind track);

  friend bool operator==(const ClipCapabilities&, const ClipCapabilities&) = default;
};

}  // namespace velmora::models
