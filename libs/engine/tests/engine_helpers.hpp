#pragma once
// Short ways to run commands in tests.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "test_renderer.hpp"
#include "velmora/commands/command.hpp"
#include "velmora/commands/outcome.hpp"
#include "velmora/engine/engine.hpp"

namespace velmora::engine::testing {

using commands::EditCommand;
using commands::EditOutcome;
using core::Rational;
using core::RationalTime;
using models::MarkerColor;
using models::TrackKind;

inline constexpr Rational kRate{24, 1};

inline RationalTime ticks(std::int64_t value, Rational rate = kRate) { return RationalTime{value, rate}; }

// The edit's outcome; a failure is reported and gives UpdatedProject.
inline EditOutcome edit(Engine& engine, commands::Command command) {
  auto outcome = engine.apply(std::move(command));
  if (!outcome) {
    ADD_FAILURE() << "edit failed: " << outcome.error().message();
    return EditOutcome::UpdatedProject{};
  }
  const EditOutcome* edited = outcome->edited();
  if (edited == nullptr) {
    ADD_FAILURE() << "not an edit outcome: " << outcome->debug();
    return EditOutcome::UpdatedProject{};
  }
  return *edited;
}

// The refusal's text; "<applied>" when the command succeeded.
inline std::string refusal(Engine& engine, commands::Command command) {
  auto outcome = engine.apply(std::move(command));
  return outcome ? std::string("<applied>") : outcome.error().message();
}

inline models::TrackId add_track(Engine& engine, TrackKind kind, std::string name = "track",
                                 std::optional<std::uint64_t> position = std::nullopt) {
  const EditOutcome out = edit(engine, EditCommand::AddTrack{kind, std::move(name), position, false});
  const auto* created = out.get_if<EditOutcome::CreatedTrack>();
  if (created == nullptr) {
    ADD_FAILURE() << "no track created";
    return models::TrackId{};
  }
  return created->track;
}

inline models::MarkerId add_marker(Engine& engine, std::int64_t tick, std::string name = "m",
                                   std::optional<MarkerColor> color = std::nullopt) {
  const EditOutcome out = edit(engine, EditCommand::AddMarker{ticks(tick), std::move(name), color});
  const auto* created = out.get_if<EditOutcome::CreatedMarker>();
  if (created == nullptr) {
    ADD_FAILURE() << "no marker created";
    return models::MarkerId{};
  }
  return created->marker;
}

}  // namespace velmora::engine::testing
