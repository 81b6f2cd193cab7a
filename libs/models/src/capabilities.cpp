#include "velmora/models/capabilities.hpp"

namespace velmora::models {

CapabilityContext::~CapabilityContext() = default;

namespace {

bool generator_is(const Clip& clip, GeneratorKind kind) {
  const Generator* g = clip.content.generator();
  return g != nullptr && g->kind() == kind;
}

bool extract_audio_allowed(const CapabilityContext& project, const Clip& clip, TrackKind track) {
  const ClipSource::Media* media = clip.content.media();
  if (media == nullptr) return false;
  const std::optional<MediaFacts> facts = project.media_facts(media->media);
  if (!facts || facts->is_image || track != TrackKind::Video || facts->width == 0 || clip.freeze_frame ||
      !facts->has_audio) {
    return false;
  }
  // The timeline walk is the costly part; it comes last.
  return !project.detached_to_audio_lane(clip.id);
}

}  // namespace

ClipCapabilities ClipCapabilities::for_clip(const CapabilityContext& project, const Clip& clip, TrackKind track) {
  const bool on_audio = track == TrackKind::Audio;
  const bool retimable = clip.is_media() && !clip.freeze_frame;
  ClipCapabilities caps;
  caps.transform_section = !on_audio;
  caps.look_section = !on_audio;
  caps.audio_section = on_audio && !clip.freeze_frame;
  caps.speed_section = retimable;
  caps.text_section = generator_is(clip, GeneratorKind::Text);
  caps.shape_section = generator_is(clip, GeneratorKind::Shape);
  caps.effects_section = !on_audio;
  caps.animation_section = !on_audio;
  caps.can_split = true;
  caps.can_reverse = retimable;
  caps.can_ripple_delete = true;
  caps.can_extract_audio = extract_audio_allowed(project, clip, track);
  return caps;
}

}  // namespace velmora::models
