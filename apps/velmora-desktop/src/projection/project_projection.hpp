#pragma once
// The project snapshot as the UI's Project record: the media pool, the one
// sequence with its lanes (top-most first), transitions, markers and canvas.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include "projection/clip_projection.hpp"
#include "projection/records.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/track.hpp"
#include "velmora/models/transition.hpp"

namespace velmora::projection {

// The library thumbnail cached for a media item; the empty image when none.
using ThumbnailLookup = std::function<Image(models::MediaId)>;

Project project_to_ui(const models::Project& project, const ContentSizes& content_sizes,
                      const std::set<models::MediaId>& missing_media, const ThumbnailLookup& thumbnails = {});

Track track_to_ui(const models::Project& project, const models::Track& track, const ContentSizes& content_sizes);

Media media_to_ui(const models::MediaSource& media, std::int32_t timeline_rate_num, std::int32_t timeline_rate_den,
                  bool missing, std::int32_t use_count, Image thumbnail = {});

// The transition at a cut of `track`, or nothing when its left clip is not
// on the track.
std::optional<TransitionView> project_transition(const models::Track& track, const models::Transition& transition);

}  // namespace velmora::projection
