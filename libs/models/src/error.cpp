#include "velmora/models/error.hpp"
#include "velmora/core/overloaded.hpp"

namespace velmora::models {

namespace me = model_error;

using core::Overloaded;

ModelError::ModelError(const core::TimeError& e)
    : value_(std::holds_alternative<core::TimeError::RateMismatch>(e.value)
                 ? Variant(me::RateMismatch{std::get<core::TimeError::RateMismatch>(e.value).expected,
                                            std::get<core::TimeError::RateMismatch>(e.value).got})
                 : Variant(me::TimeOverflow{})) {}

std::string ModelError::message() const {
  return std::visit(
      Overloaded{
          [](const me::UnsupportedSchema& e) {
            return fmt::format("unsupported project schema (found {}, expected {})", e.found.debug(),
                               e.expected.debug());
          },
          [](const me::InvalidProjectFile& e) { return fmt::format("invalid project file: {}", e.message); },
          [](const me::UnknownTrack& e) { return fmt::format("unknown track: {}", e.id); },
          [](const me::UnknownMedia& e) { return fmt::format("unknown media: {}", e.id); },
          [](const me::UnknownClip& e) { return fmt::format("unknown clip: {}", e.id); },
          [](const me::DuplicateClip& e) { return fmt::format("clip id {} already exists on the timeline", e.id); },
          [](const me::UnknownMarker& e) { return fmt::format("unknown marker: {}", e.id); },
          [](const me::Overlap& e) { return fmt::format("clip overlaps an existing clip on {}", e.track); },
          [](const me::TrackKindMismatch& e) {
            return fmt::format("track {} ({}) cannot hold this clip", e.track, debug_name(e.kind));
          },
          [](const me::MediaInUse& e) {
            return fmt::format("media {} is still referenced by one or more clips", e.id);
          },
          [](const me::SourceOutOfBounds&) { return std::string("source range is outside the media bounds"); },
          [](const me::InvalidTimeRange&) {
            return std::string("invalid time range (negative or zero duration where positive required)");
          },
          [](const me::InvalidTransform& e) { return fmt::format("invalid transform: {}", e.message); },
          [](const me::InvalidParameter& e) { return fmt::format("invalid parameter: {}", e.message); },
          [](const me::RateMismatch& e) {
            return fmt::format("rate mismatch: expected {}, got {}", e.expected.debug(), e.got.debug());
          },
          [](const me::TimeOverflow&) { return std::string("time arithmetic overflow"); },
          [](const me::SlotMediaMismatch& e) {
            return fmt::format("template slot {} accepts {} but {} media was supplied", e.slot, debug_name(e.accepts),
                               debug_name(e.supplied));
          },
          [](const me::SlotTooShort& e) {
            return fmt::format("media supplied for template slot {} cannot cover its locked duration", e.slot);
          },
          [](const me::SlotRetimed& e) {
            return fmt::format("template slot {} is speed-ramped or reversed; filling it is not supported", e.slot);
          },
          [](const me::PickCountMismatch& e) {
            return fmt::format("{} picks supplied for a template with {} fill slots", e.picks, e.fill_slots);
          },
      },
      value_);
}

}  // namespace velmora::models
