#pragma once
// The refusals every edit family gives for an id the document does not hold.

#include "velmora/engine/error.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/ids.hpp"

namespace velmora::engine::edit {

inline EngineError unknown_clip(models::ClipId clip) {
  return models::ModelError(models::model_error::UnknownClip{clip});
}

inline EngineError unknown_track(models::TrackId track) {
  return models::ModelError(models::model_error::UnknownTrack{track});
}

}  // namespace velmora::engine::edit
