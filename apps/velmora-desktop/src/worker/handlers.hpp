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

// ---- timeline_ops ----
void move_clip_and_publish(engine::Engine& engine, const std::string& clip, const std::string& track, std::int64_t row,
                           std::int64_t start, bool insert, bool magnet, UiSink& ui);
void trim_clip_and_publish(engine::Engine& engine, const std::string& clip, std::int64_t start, std::int64_t duration,
                           bool linkage, bool magnet, UiSink& ui);
void set_generator_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip,
                               models::Generator generator);
// The clip's shape with a new constant size (each side at least 1), or
// nothing for a size that is not finite, an unknown clip or no shape.
std::optional<models::Generator> shape_size_from_engine(engine::Engine& engine, const std::string& clip, float width,
                                                        float height);
// Kinds: 0 enabled, 1 muted, 2 locked, 3 duck source.
void set_track_flag_and_publish(engine::Engine& engine, const std::string& track, std::uint8_t kind, bool value,
                                UiSink& ui);

// ---- clip_place ----
void add_clip_and_publish(engine::Engine& engine, const std::string& media, const std::string& track,
                          std::int64_t start, std::int64_t row, bool insert, UiSink& ui);
void add_generated_and_publish(engine::Engine& engine, const msg::AddGenerated& request, UiSink& ui);
void rename_project_and_publish(engine::Engine& engine, const std::string& name, UiSink& ui);

// ---- markers_tracks ----
std::optional<models::MarkerColor> parse_marker_color(std::string_view text);
void add_marker_and_publish(engine::Engine& engine, std::int64_t tick, const std::string& label,
                            const std::string& colour, core::Rational rate, UiSink& ui);
void set_marker_and_publish(engine::Engine& engine, const std::string& marker, std::int64_t tick,
                            const std::string& label, const std::string& colour, core::Rational rate, UiSink& ui);
void remove_marker_and_publish(engine::Engine& engine, const std::string& marker, UiSink& ui);
void set_track_name_and_publish(engine::Engine& engine, const std::string& track, const std::string& name, UiSink& ui);
void move_track_manual_and_publish(engine::Engine& engine, const std::string& track, std::int64_t index, UiSink& ui);
void remove_track_manual_and_publish(engine::Engine& engine, const std::string& track, UiSink& ui);

}  // namespace velmora::worker
