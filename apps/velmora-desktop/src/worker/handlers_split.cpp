// Splitting, reversing, unlinking and extracting audio.

#include <algorithm>

#include "velmora/core/log.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_interim.hpp"
#include "worker/ids.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kSplitTarget = "velmora_desktop::preview_worker::clipboard";

std::string tails_text(const std::vector<models::ClipId>& tails) {
  std::string out = "[";
  for (std::size_t i = 0; i < tails.size(); ++i) {
    if (i > 0) out += ", ";
    out += tails[i].display();
  }
  return out + "]";
}
}  // namespace

void split_clip_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, std::int64_t tick,
                            bool linkage) {
  auto id = read_clip_id(kSplitTarget, "split", clip);
  if (!id) return;
  std::vector<models::ClipId> members;
  if (!linkage) {
    members.push_back(*id);
  } else {
    for (models::ClipId member : link_group_ids(engine, *id)) {
      const models::Clip* c = engine.project().clip(member);
      if (c == nullptr) continue;
      const std::int64_t start = c->timeline.start.value;
      if (start < tick && tick < start + c->timeline.duration.value) members.push_back(member);
    }
    if (members.empty()) {
      core::log::error(kSplitTarget, "split ignored: tick outside the clip", {{"clip_id", *id}, {"at_tick", tick}});
      return;
    }
  }
  const core::Rational rate = engine.project().timeline.frame_rate;
  std::vector<models::ClipId> tails;
  engine.begin_group();
  for (models::ClipId member : members) {
    auto done = engine.apply(commands::EditCommand::SplitClip{member, core::RationalTime{tick, rate}});
    if (!done) {
      core::log::error(kSplitTarget, fmt::format("split clip failed: {}", done.error().message()),
                       {{"member", member}, {"at_tick", tick}});
      engine.rollback_group();
      return;
    }
    const commands::EditOutcome* edited = done->edited();
    const auto* created = edited != nullptr ? edited->get_if<commands::EditOutcome::Created>() : nullptr;
    if (created == nullptr) {
      core::log::error(kSplitTarget, fmt::format("unexpected split-clip outcome: {}", done->debug()),
                       {{"member", member}});
      engine.rollback_group();
      return;
    }
    tails.push_back(created->clip);
  }
  if (tails.size() >= 2) {
    if (auto linked = apply_edit(engine, commands::EditCommand::LinkClips{tails}); !linked) {
      core::log::error(kSplitTarget, fmt::format("split failed linking tails: {}", linked.error()), {{"clip_id", *id}});
      engine.rollback_group();
      return;
    }
  }
  engine.commit_group();
  core::log::info(kSplitTarget, "split clip", {{"clip_id", *id}, {"tails", tails_text(tails)}, {"at_tick", tick}});
  publish_projection(engine, ui);
}

void reverse_clip_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, bool linkage) {
  auto id = read_clip_id(kSplitTarget, "reverse", clip);
  if (!id) return;
  const models::Clip* c = engine.project().clip(*id);
  if (c == nullptr) {
    core::log::error(kSplitTarget, "reverse ignored: clip not on the timeline", {{"clip_id", *id}});
    return;
  }
  if (!c->is_media()) {
    core::log::error(kSplitTarget, "reverse ignored: generated clip", {{"clip_id", *id}});
    return;
  }
  set_clip_speed_and_publish(engine, ui, clip, c->speed.num, c->speed.den, !c->reversed, linkage);
}

void unlink_clips_and_publish(engine::Engine& engine, UiSink& ui, const std::vector<std::string>& clips) {
  std::vector<models::LinkId> groups;
  for (const std::string& text : clips) {
    auto id = parse_id(text);
    if (!id) continue;
    const models::Clip* c = engine.project().clip(models::ClipId(*id));
    if (c == nullptr || !c->link) continue;
    if (std::find(groups.begin(), groups.end(), *c->link) == groups.end()) groups.push_back(*c->link);
  }
  if (groups.empty()) {
    core::log::info(kSplitTarget, "unlink ignored: selection has no linked clips");
    return;
  }
  std::vector<models::ClipId> members;
  for (const models::Track& track : engine.project().timeline.tracks_ordered()) {
    for (const models::Clip* c : track.clips_ordered()) {
      if (c->link && std::find(groups.begin(), groups.end(), *c->link) != groups.end()) members.push_back(c->id);
    }
  }
  engine.begin_group();
  for (models::ClipId member : members) {
    if (auto done = apply_edit(engine, commands::EditCommand::LinkClips{{member}}); !done) {
      core::log::error(kSplitTarget, fmt::format("unlink failed: {}", done.error()), {{"member", member}});
      engine.rollback_group();
      publish_projection(engine, ui);
      return;
    }
  }
  engine.commit_group();
  core::log::info(kSplitTarget, "unlinked clip groups", {{"groups", groups.size()}, {"members", members.size()}});
  publish_projection(engine, ui);
}

void extract_audio_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip) {
  auto id = read_clip_id(kSplitTarget, "extract audio", clip);
  if (!id) return;
  auto done = engine.apply(commands::EditCommand::ExtractAudio{*id, std::nullopt});
  std::string reason;
  if (!done) {
    reason = fmt::format("ignored: {}", done.error().message());
  } else {
    const commands::EditOutcome* edited = done->edited();
    const auto* created = edited != nullptr ? edited->get_if<commands::EditOutcome::Created>() : nullptr;
    if (created != nullptr) {
      core::log::info(kSplitTarget, "extracted audio onto audio lane",
                      {{"clip_id", *id}, {"audio_clip", created->clip}});
      publish_projection(engine, ui);
      return;
    }
    reason = fmt::format("unexpected extract-audio outcome: {}", done->debug());
  }
  core::log::info(kSplitTarget, fmt::format("extract audio ignored: {}", reason), {{"clip_id", *id}});
}

}  // namespace velmora::worker
