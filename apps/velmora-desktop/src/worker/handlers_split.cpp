// Splitting, reversing, unlinking and extracting audio.

#include <algorithm>

#include "velmora/core/log.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {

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
  auto id = read_id<models::ClipId>(clip, "split", kClipboardTarget);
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
      core::log::error(kClipboardTarget, "split ignored: tick outside the clip", {{"clip_id", *id}, {"at_tick", tick}});
      return;
    }
  }
  const core::Rational rate = engine.project().timeline.frame_rate;
  std::vector<models::ClipId> tails;
  UndoGroup group(engine);
  for (models::ClipId member : members) {
    auto done = engine.apply(commands::EditCommand::SplitClip{member, core::RationalTime{tick, rate}});
    if (!done) {
      core::log::error(kClipboardTarget, fmt::format("split clip failed: {}", done.error().message()),
                       {{"member", member}, {"at_tick", tick}});
      group.rollback();
      return;
    }
    const auto* created = edit_outcome<commands::EditOutcome::Created>(*done);
    if (created == nullptr) {
      core::log::error(kClipboardTarget, fmt::format("unexpected split-clip outcome: {}", outcome_debug(*done)),
                       {{"member", member}});
      group.rollback();
      return;
    }
    tails.push_back(created->clip);
  }
  if (tails.size() >= 2) {
    if (auto linked = apply_edit(engine, commands::EditCommand::LinkClips{tails}); !linked) {
      core::log::error(kClipboardTarget, fmt::format("split failed linking tails: {}", linked.error()),
                       {{"clip_id", *id}});
      group.rollback();
      return;
    }
  }
  group.commit();
  core::log::info(kClipboardTarget, "split clip", {{"clip_id", *id}, {"tails", tails_text(tails)}, {"at_tick", tick}});
  publish_projection(engine, ui);
}

void reverse_clip_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, bool linkage) {
  auto id = read_id<models::ClipId>(clip, "reverse", kClipboardTarget);
  if (!id) return;
  const models::Clip* c = engine.project().clip(*id);
  if (c == nullptr) {
    core::log::error(kClipboardTarget, "reverse ignored: clip not on the timeline", {{"clip_id", *id}});
    return;
  }
  if (!c->is_media()) {
    core::log::error(kClipboardTarget, "reverse ignored: generated clip", {{"clip_id", *id}});
    return;
  }
  set_clip_speed_and_publish(engine, ui, clip, c->speed.num, c->speed.den, !c->reversed, linkage);
}

void unlink_clips_and_publish(engine::Engine& engine, UiSink& ui, const std::vector<std::string>& clips) {
  std::vector<models::LinkId> groups;
  for (const std::string& text : clips) {
    auto id = parse_typed_id<models::ClipId>(text);
    if (!id) continue;
    const models::Clip* c = engine.project().clip(*id);
    if (c == nullptr || !c->link) continue;
    if (std::find(groups.begin(), groups.end(), *c->link) == groups.end()) groups.push_back(*c->link);
  }
  if (groups.empty()) {
    core::log::info(kClipboardTarget, "unlink ignored: selection has no linked clips");
    return;
  }
  std::vector<models::ClipId> members;
  for (const models::Track& track : engine.project().timeline.tracks_ordered()) {
    for (const models::Clip* c : track.clips_ordered()) {
      if (c->link && std::find(groups.begin(), groups.end(), *c->link) != groups.end()) members.push_back(c->id);
    }
  }
  UndoGroup group(engine);
  for (models::ClipId member : members) {
    if (auto done = apply_edit(engine, commands::EditCommand::LinkClips{{member}}); !done) {
      core::log::error(kClipboardTarget, fmt::format("unlink failed: {}", done.error()), {{"member", member}});
      group.rollback();
      publish_projection(engine, ui);
      return;
    }
  }
  group.commit();
  core::log::info(kClipboardTarget, "unlinked clip groups", {{"groups", groups.size()}, {"members", members.size()}});
  publish_projection(engine, ui);
}

void extract_audio_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip) {
  auto id = read_id<models::ClipId>(clip, "extract audio", kClipboardTarget);
  if (!id) return;
  auto done = engine.apply(commands::EditCommand::ExtractAudio{*id, std::nullopt});
  std::string reason;
  if (!done) {
    reason = fmt::format("ignored: {}", done.error().message());
  } else {
    if (const auto* created = edit_outcome<commands::EditOutcome::Created>(*done)) {
      core::log::info(kClipboardTarget, "extracted audio onto audio lane",
                      {{"clip_id", *id}, {"audio_clip", created->clip}});
      publish_projection(engine, ui);
      return;
    }
    reason = fmt::format("unexpected extract-audio outcome: {}", outcome_debug(*done));
  }
  core::log::info(kClipboardTarget, fmt::format("extract audio ignored: {}", reason), {{"clip_id", *id}});
}

}  // namespace velmora::worker
