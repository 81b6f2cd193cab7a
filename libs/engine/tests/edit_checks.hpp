#pragma once
// Readers and checks the edit tests share: a clip or track of the engine's
// project, the clip an edit created, that a refusal changed nothing, and that
// undo and redo give back exact documents.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine_helpers.hpp"
#include "velmora/models/project.hpp"

namespace velmora::engine::testing {

inline constexpr const char* kBadRange = "invalid time range (negative or zero duration where positive required)";

inline const models::Clip& clip_of(const Engine& engine, models::ClipId id) {
  const models::Clip* c = engine.project().clip(id);
  if (c == nullptr) throw std::runtime_error("no clip " + id.display());
  return *c;
}

inline const models::Track& track_of(const Engine& engine, models::TrackId id) {
  const models::Track* t = engine.project().timeline.track(id);
  if (t == nullptr) throw std::runtime_error("no track " + id.display());
  return *t;
}

inline models::ClipId created_clip(const EditOutcome& outcome) {
  const auto* created = outcome.get_if<EditOutcome::Created>();
  if (created == nullptr) {
    ADD_FAILURE() << "expected Created, got " << outcome.debug();
    return models::ClipId{};
  }
  return created->clip;
}

// The refusal's text, after checking that nothing changed: not the project,
// not the history, not the revision.
inline std::string refused(Engine& engine, commands::Command command) {
  const models::Project before = engine.project();
  const std::uint64_t revision = engine.revision();
  const std::size_t steps = engine.history().undo_steps().size();
  std::string text = refusal(engine, std::move(command));
  EXPECT_EQ(engine.project(), before) << text;
  EXPECT_EQ(engine.revision(), revision) << text;
  EXPECT_EQ(engine.history().undo_steps().size(), steps) << text;
  return text;
}

// The command is refused with exactly `text`, and nothing changes.
inline void expect_refused(Engine& engine, commands::Command command, const std::string& text) {
  EXPECT_EQ(refused(engine, std::move(command)), text);
}

// Undo gives back `before` exactly, redo gives back `after` exactly, and a
// second undo `before` again, where the engine is left.
inline void expect_undo_redo(Engine& engine, const models::Project& before, const models::Project& after,
                             const std::string& what = "") {
  ASSERT_TRUE(engine.undo()) << what;
  EXPECT_TRUE(engine.project() == before) << "undo did not restore the project " << what;
  ASSERT_TRUE(engine.redo()) << what;
  EXPECT_TRUE(engine.project() == after) << "redo did not give the edit back " << what;
  ASSERT_TRUE(engine.undo()) << what;
  EXPECT_TRUE(engine.project() == before) << "a second undo did not restore the project " << what;
}

}  // namespace velmora::engine::testing
