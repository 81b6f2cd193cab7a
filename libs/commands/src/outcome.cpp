#include "velmora/commands/outcome.hpp"

#include <fmt/format.h>
#include "velmora/core/overloaded.hpp"

namespace velmora::commands {

namespace {

using core::Overloaded;

}  // namespace

std::string EditOutcome::debug() const {
  return std::visit(Overloaded{
                        [](const Created& o) { return fmt::format("Created({})", o.clip.debug()); },
                        [](const CreatedTrack& o) { return fmt::format("CreatedTrack({})", o.track.debug()); },
                        [](const Updated& o) { return fmt::format("Updated({})", o.clip.debug()); },
                        [](const Removed& o) { return fmt::format("Removed({})", o.clip.debug()); },
                        [](const RemovedTrack& o) { return fmt::format("RemovedTrack({})", o.track.debug()); },
                        [](const ShiftedTrack& o) { return fmt::format("ShiftedTrack({})", o.track.debug()); },
                        [](const UpdatedTrack& o) { return fmt::format("UpdatedTrack({})", o.track.debug()); },
                        [](const CreatedMarker& o) { return fmt::format("CreatedMarker({})", o.marker.debug()); },
                        [](const UpdatedMarker& o) { return fmt::format("UpdatedMarker({})", o.marker.debug()); },
                        [](const RemovedMarker& o) { return fmt::format("RemovedMarker({})", o.marker.debug()); },
                        [](const UpdatedCanvas&) { return std::string("UpdatedCanvas"); },
                        [](const UpdatedProject&) { return std::string("UpdatedProject"); },
                    },
                    value);
}

std::string ApplyOutcome::debug() const {
  return std::visit(
      Overloaded{
          [](const Imported& o) { return fmt::format("Imported {{ media: {} }}", o.media.debug()); },
          [](const RemovedMedia& o) { return fmt::format("RemovedMedia {{ media: {} }}", o.media.debug()); },
          [](const Saved&) { return std::string("Saved"); },
          [](const Opened&) { return std::string("Opened"); },
          [](const Loaded&) { return std::string("Loaded"); },
          [](const Relinked& o) { return fmt::format("Relinked {{ media: {} }}", o.media.debug()); },
          [](const Exported& o) { return fmt::format("Exported {{ frames: {}, audio: {} }}", o.frames, o.audio); },
          [](const SavedTemplate&) { return std::string("SavedTemplate"); },
          [](const AppliedTemplate&) { return std::string("AppliedTemplate"); },
          [](const Edited& o) { return fmt::format("Edited({})", o.outcome.debug()); },
      },
      value);
}

}  // namespace velmora::commands
