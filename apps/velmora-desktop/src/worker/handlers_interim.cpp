#include "worker/handlers_interim.hpp"

#include "velmora/core/log.hpp"

namespace velmora::worker {

std::expected<void, std::string> apply_edit(engine::Engine& engine, commands::EditCommand command) {
  auto done = engine.apply(std::move(command));
  if (!done) return std::unexpected(done.error().message());
  return {};
}

std::vector<models::ClipId> link_group_ids(const engine::Engine& engine, models::ClipId clip) {
  const auto& timeline = engine.project().timeline;
  const models::Clip* found = timeline.clip(clip);
  if (found == nullptr || !found->link) return {clip};
  std::vector<models::ClipId> out;
  for (const models::Track& track : timeline.tracks_ordered()) {
    for (const models::Clip* c : track.clips_ordered()) {
      if (c->link == found->link) out.push_back(c->id);
    }
  }
  return out;
}

void remove_track_if_empty(engine::Engine& engine, models::TrackId track) {
  const auto& timeline = engine.project().timeline;
  const models::Track* t = timeline.track(track);
  if (t == nullptr || !t->clips.empty() || t->pinned || t->main) return;
  if (auto done = engine.apply(commands::EditCommand::RemoveTrack{track}); !done) {
    core::log::error("velmora_desktop::preview_worker::edit_helpers",
                     fmt::format("failed to remove emptied track: {}", done.error().message()), {{"track", track}});
  }
}

}  // namespace velmora::worker
