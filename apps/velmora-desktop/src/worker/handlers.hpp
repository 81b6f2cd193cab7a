#pragma once
// The edit handlers of clip moves, trims, generated content, track flags,
// placements from the library, markers and tracks. The dispatcher reaches
// them through the table that edit_handlers() fills; benchmarks and tests
// may call them directly.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "velmora/engine/engine.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/marker.hpp"
#include "worker/messages.hpp"
#include "worker/publish.hpp"

namespace velmora::worker {

// Each handler comes in two forms: the edit itself, which returns whether
// the UI must be shown the project again (after a change, or after a
// rollback that undid what the user did by hand), and the request's handler,
// which publishes when it says so.

// ---- timeline_ops ----
bool move_clip(engine::Engine& engine, const std::string& clip, const std::string& track, std::int64_t row,
               std::int64_t start, bool insert, bool magnet);
bool trim_clip(engine::Engine& engine, const std::string& clip, std::int64_t start, std::int64_t duration, bool linkage,
               bool magnet);
// Ends a live preview of generated content first, whatever follows.
bool set_generator(engine::Engine& engine, const std::string& clip, models::Generator generator);
// The clip's shape with a new constant size (each side at least 1), or
// nothing for a size that is not finite, an unknown clip or no shape.
std::optional<models::Generator> shape_size_from_engine(engine::Engine& engine, const std::string& clip, float width,
                                                        float height);
// Kinds: 0 enabled, 1 muted, 2 locked, 3 duck source.
bool set_track_flag(engine::Engine& engine, const std::string& track, std::uint8_t kind, bool value);

// ---- clip_place ----
bool add_clip(engine::Engine& engine, const std::string& media, const std::string& track, std::int64_t start,
              std::int64_t row, bool insert);
bool add_generated(engine::Engine& engine, const msg::AddGenerated& request);
bool rename_project(engine::Engine& engine, const std::string& name);

// ---- markers_tracks ----
std::optional<models::MarkerColor> parse_marker_color(std::string_view text);
bool add_marker(engine::Engine& engine, std::int64_t tick, const std::string& label, const std::string& colour,
                core::Rational rate);
bool set_marker(engine::Engine& engine, const std::string& marker, std::int64_t tick, const std::string& label,
                const std::string& colour, core::Rational rate);
bool remove_marker(engine::Engine& engine, const std::string& marker);
bool set_track_name(engine::Engine& engine, const std::string& track, const std::string& name);
bool move_track_manual(engine::Engine& engine, const std::string& track, std::int64_t index);
bool remove_track_manual(engine::Engine& engine, const std::string& track);

// ---- the request handlers ----
inline void publish_if(bool wanted, engine::Engine& engine, UiSink& ui) {
  if (wanted) publish_projection(engine, ui);
}
inline void move_clip_and_publish(engine::Engine& engine, const std::string& clip, const std::string& track,
                                  std::int64_t row, std::int64_t start, bool insert, bool magnet, UiSink& ui) {
  publish_if(move_clip(engine, clip, track, row, start, insert, magnet), engine, ui);
}
inline void trim_clip_and_publish(engine::Engine& engine, const std::string& clip, std::int64_t start,
                                  std::int64_t duration, bool linkage, bool magnet, UiSink& ui) {
  publish_if(trim_clip(engine, clip, start, duration, linkage, magnet), engine, ui);
}
inline void set_generator_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip,
                                      models::Generator generator) {
  publish_if(set_generator(engine, clip, std::move(generator)), engine, ui);
}
inline void set_track_flag_and_publish(engine::Engine& engine, const std::string& track, std::uint8_t kind, bool value,
                                       UiSink& ui) {
  publish_if(set_track_flag(engine, track, kind, value), engine, ui);
}
inline void add_clip_and_publish(engine::Engine& engine, const std::string& media, const std::string& track,
                                 std::int64_t start, std::int64_t row, bool insert, UiSink& ui) {
  publish_if(add_clip(engine, media, track, start, row, insert), engine, ui);
}
inline void add_generated_and_publish(engine::Engine& engine, const msg::AddGenerated& request, UiSink& ui) {
  publish_if(add_generated(engine, request), engine, ui);
}
inline void rename_project_and_publish(engine::Engine& engine, const std::string& name, UiSink& ui) {
  publish_if(rename_project(engine, name), engine, ui);
}
inline void add_marker_and_publish(engine::Engine& engine, std::int64_t tick, const std::string& label,
                                   const std::string& colour, core::Rational rate, UiSink& ui) {
  publish_if(add_marker(engine, tick, label, colour, rate), engine, ui);
}
inline void set_marker_and_publish(engine::Engine& engine, const std::string& marker, std::int64_t tick,
                                   const std::string& label, const std::string& colour, core::Rational rate,
                                   UiSink& ui) {
  publish_if(set_marker(engine, marker, tick, label, colour, rate), engine, ui);
}
inline void remove_marker_and_publish(engine::Engine& engine, const std::string& marker, UiSink& ui) {
  publish_if(remove_marker(engine, marker), engine, ui);
}
inline void set_track_name_and_publish(engine::Engine& engine, const std::string& track, const std::string& name,
                                       UiSink& ui) {
  publish_if(set_track_name(engine, track, name), engine, ui);
}
inline void move_track_manual_and_publish(engine::Engine& engine, const std::string& track, std::int64_t index,
                                          UiSink& ui) {
  publish_if(move_track_manual(engine, track, index), engine, ui);
}
inline void remove_track_manual_and_publish(engine::Engine& engine, const std::string& track, UiSink& ui) {
  publish_if(remove_track_manual(engine, track), engine, ui);
}

}  // namespace velmora::worker
