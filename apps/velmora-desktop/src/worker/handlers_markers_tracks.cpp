// The ruler's markers and the track headers: one engine command each, one
// undo step each, published only when the engine took it.

#include <array>
#include <utility>

#include "worker/handlers.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {
using commands::EditCommand;
using commands::EditOutcome;
using models::MarkerId;
using models::TrackId;
constexpr std::string_view kMarks = kMarkersTracksTarget;

std::string without_blank_ends(const std::string& text) {
  constexpr std::string_view kBlank = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}
}  // namespace

std::optional<models::MarkerColor> parse_marker_color(std::string_view text) {
  using models::MarkerColor;
  static constexpr std::array<std::pair<std::string_view, MarkerColor>, 8> kNames = {{
      {"teal", MarkerColor::Teal},
      {"blue", MarkerColor::Blue},
      {"purple", MarkerColor::Purple},
      {"pink", MarkerColor::Pink},
      {"red", MarkerColor::Red},
      {"orange", MarkerColor::Orange},
      {"yellow", MarkerColor::Yellow},
      {"green", MarkerColor::Green},
  }};
  for (const auto& [name, color] : kNames) {
    if (name == text) return color;
  }
  return std::nullopt;
}

bool add_marker(engine::Engine& engine, std::int64_t tick, const std::string& label, const std::string& colour,
                core::Rational rate) {
  const core::RationalTime at{std::max<std::int64_t>(tick, 0), rate};
  auto added = engine.apply(EditCommand::AddMarker{at, label, parse_marker_color(colour)});
  if (!added) {
    core::log::error(kMarks, fmt::format("add marker failed: {}", added.error()), {{"at_tick", tick}});
    return false;
  }
  const auto* created = edit_outcome<EditOutcome::CreatedMarker>(*added);
  if (created == nullptr) {
    core::log::error(kMarks, fmt::format("unexpected add-marker outcome: {}", outcome_debug(*added)),
                     {{"at_tick", tick}});
    return false;
  }
  core::log::info(kMarks, "added timeline marker", {{"id", created->marker}, {"at_tick", tick}});
  return true;
}

bool set_marker(engine::Engine& engine, const std::string& marker_text, std::int64_t tick, const std::string& label,
                const std::string& colour, core::Rational rate) {
  auto marker = read_id<MarkerId>(marker_text, "set-marker", kMarks);
  if (!marker) return false;
  auto color = parse_marker_color(colour);
  if (!color) {
    // Without a colour the marker keeps its own; an unknown marker is the
    // engine's to refuse.
    const models::Marker* current = engine.project().timeline.marker(*marker);
    color = current != nullptr ? current->color : models::MarkerColor::Teal;
  }
  const core::RationalTime at{std::max<std::int64_t>(tick, 0), rate};
  auto set = engine.apply(EditCommand::SetMarker{*marker, at, label, *color});
  if (!set) {
    core::log::error(kMarks, fmt::format("set marker failed: {}", set.error()), {{"marker_id", *marker}});
    return false;
  }
  core::log::info(kMarks, "updated timeline marker", {{"marker_id", *marker}, {"at_tick", tick}});
  return true;
}

bool remove_marker(engine::Engine& engine, const std::string& marker_text) {
  auto marker = read_id<MarkerId>(marker_text, "remove-marker", kMarks);
  if (!marker) return false;
  auto removed = engine.apply(EditCommand::RemoveMarker{*marker});
  if (!removed) {
    core::log::error(kMarks, fmt::format("remove marker failed: {}", removed.error()), {{"marker_id", *marker}});
    return false;
  }
  core::log::info(kMarks, "removed timeline marker", {{"marker_id", *marker}});
  return true;
}

bool set_track_name(engine::Engine& engine, const std::string& track_text, const std::string& name) {
  auto track = read_id<TrackId>(track_text, "set-track-name", kMarks);
  if (!track) return false;
  std::string trimmed_name = without_blank_ends(name);
  if (trimmed_name.empty()) return false;
  auto renamed = engine.apply(EditCommand::SetTrackName{*track, trimmed_name});
  if (!renamed) {
    core::log::error(kMarks, fmt::format("rename track failed: {}", renamed.error()), {{"track_id", *track}});
    return false;
  }
  core::log::info(kMarks, "renamed track", {{"track_id", *track}, {"name", trimmed_name}});
  return true;
}

bool move_track_manual(engine::Engine& engine, const std::string& track_text, std::int64_t index) {
  auto track = read_id<TrackId>(track_text, "move-track", kMarks);
  if (!track) return false;
  // A negative position from the UI means the bottom; past the end, last.
  const auto to = static_cast<std::uint64_t>(std::max<std::int64_t>(index, 0));
  auto moved = engine.apply(EditCommand::MoveTrack{*track, to});
  if (!moved) {
    core::log::error(kMarks, fmt::format("move track failed: {}", moved.error()),
                     {{"track_id", *track}, {"index", index}});
    return false;
  }
  core::log::info(kMarks, "moved track", {{"track_id", *track}, {"index", index}});
  return true;
}

bool remove_track_manual(engine::Engine& engine, const std::string& track_text) {
  auto track = read_id<TrackId>(track_text, "remove-track", kMarks);
  if (!track) return false;
  if (engine.project().timeline.main_track() == track) {
    core::log::info(kMarks, "remove-track ignored: main track is permanent", {{"track_id", *track}});
    return false;
  }
  auto removed = engine.apply(EditCommand::RemoveTrack{*track});
  if (!removed) {
    core::log::error(kMarks, fmt::format("remove track failed: {}", removed.error()), {{"track_id", *track}});
    return false;
  }
  core::log::info(kMarks, "removed track", {{"track_id", *track}});
  return true;
}

void register_markers_tracks(EditHandlers& handlers) {
  on_request<msg::AddMarker>(handlers, [](WorkerState& s, msg::AddMarker& m) {
    add_marker_and_publish(s.engine, m.tick, m.label, m.colour, s.engine.project().timeline.frame_rate, s.ui);
  });
  on_request<msg::SetMarker>(handlers, [](WorkerState& s, msg::SetMarker& m) {
    set_marker_and_publish(s.engine, m.marker, m.tick, m.label, m.colour, s.engine.project().timeline.frame_rate, s.ui);
  });
  on_request<msg::RemoveMarker>(
      handlers, [](WorkerState& s, msg::RemoveMarker& m) { remove_marker_and_publish(s.engine, m.marker, s.ui); });
  on_request<msg::RenameTrack>(handlers, [](WorkerState& s, msg::RenameTrack& m) {
    set_track_name_and_publish(s.engine, m.track, m.name, s.ui);
  });
  on_request<msg::MoveTrack>(handlers, [](WorkerState& s, msg::MoveTrack& m) {
    move_track_manual_and_publish(s.engine, m.track, m.index, s.ui);
  });
  on_request<msg::RemoveTrack>(
      handlers, [](WorkerState& s, msg::RemoveTrack& m) { remove_track_manual_and_publish(s.engine, m.track, s.ui); });
}

}  // namespace velmora::worker
