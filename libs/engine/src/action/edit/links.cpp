#include "action/edit/links.hpp"

#include <algorithm>
#include <ranges>
#include <tuple>
#include <unordered_set>

#include "action/dispatch.hpp"
#include "action/edit/refusals.hpp"

namespace velmora::engine::edit {

namespace {

using models::ClipId;
using models::LinkId;

EngineError empty_list() { return models::ModelError::invalid_time_range(); }

// The transition list of the track holding `clip`, before a transition edit
// changes it. Other tracks are untouched by these edits, so their lists need
// no copy. Empty when the clip has no track; the edit then fails anyway.
commands::TransitionsSnapshot transitions_before(const models::Project& project, ClipId clip) {
  commands::TransitionsSnapshot snapshot;
  if (const auto track = project.timeline.track_of(clip)) {
    if (const models::Track* t = project.timeline.track(*track)) snapshot.emplace_back(t->id, t->transitions);
  }
  return snapshot;
}

template <class Edit>
ActionResult transition_edit(EditContext& context, ClipId clip, Edit&& change) {
  commands::TransitionsSnapshot before = transitions_before(context.project, clip);
  if (auto changed = change(context.project); !changed) return std::unexpected(EngineError(std::move(changed.error())));
  return std::make_unique<RestoreTransitionsAction>(std::move(before));
}

}  // namespace

ActionResult SetClipLinksAction::apply(EditContext& context) {
  models::Timeline& timeline = context.project.timeline;
  for (const auto& [clip, link] : links_) {
    if (timeline.clip(clip) == nullptr) return std::unexpected(unknown_clip(clip));
  }
  Links former;
  former.reserve(links_.size());
  for (const auto& [clip, link] : links_) {
    models::Clip* c = timeline.clip_mut(clip);
    former.emplace_back(clip, c->link);
    c->link = link;
  }
  std::ranges::reverse(former);
  return std::make_unique<SetClipLinksAction>(std::move(former));
}

std::optional<ClipId> other_linked(const models::Timeline& timeline, LinkId link, ClipId except) {
  for (const models::Track& track : timeline.tracks_ordered()) {
    const models::Clip* first = nullptr;
    for (const auto& [id, c] : track.clips) {
      if (id == except || c.link != link) continue;
      if (first == nullptr || std::tie(c.timeline.start.value, id) < std::tie(first->timeline.start.value, first->id)) {
        first = &c;
      }
    }
    if (first != nullptr) return first->id;
  }
  return std::nullopt;
}

namespace link_clips {

ActionResult execute(EditContext& context, const std::vector<ClipId>& clips) {
  if (clips.empty()) return std::unexpected(empty_list());
  auto link = LinkId::next();
  if (!link) return std::unexpected(EngineError(std::move(link.error())));
  SetClipLinksAction::Links links;
  links.reserve(clips.size());
  for (const ClipId clip : clips) links.emplace_back(clip, *link);
  return apply_action(std::make_unique<SetClipLinksAction>(std::move(links)), context);
}

ActionResult unlink(EditContext& context, const std::vector<ClipId>& clips) {
  if (clips.empty()) return std::unexpected(empty_list());
  const models::Project& project = context.project;
  std::unordered_set<LinkId> groups;
  for (const ClipId clip : clips) {
    const models::Clip* c = project.clip(clip);
    if (c == nullptr) return std::unexpected(unknown_clip(clip));
    if (c->link) groups.insert(*c->link);
  }
  if (groups.empty()) return std::unexpected(empty_list());

  // Group members may sit on any track, so every clip is looked at once;
  // only the members found are sorted.
  SetClipLinksAction::Links links;
  std::vector<const models::Clip*> members;
  for (const models::Track& track : project.timeline.tracks_ordered()) {
    members.clear();
    for (const auto& [id, c] : track.clips) {
      if (c.link && groups.contains(*c.link)) members.push_back(&c);
    }
    std::ranges::sort(members, [](const models::Clip* a, const models::Clip* b) {
      if (a->timeline.start.value != b->timeline.start.value) return a->timeline.start.value < b->timeline.start.value;
      return a->id < b->id;
    });
    for (const models::Clip* c : members) links.emplace_back(c->id, std::nullopt);
  }
  return apply_action(std::make_unique<SetClipLinksAction>(std::move(links)), context);
}

}  // namespace link_clips

namespace set_transition {

ActionResult add_transition(EditContext& context, ClipId clip, std::string_view transition_id) {
  return transition_edit(context, clip,
                         [&](models::Project& project) { return project.add_transition(clip, transition_id); });
}

ActionResult set_transition(EditContext& context, ClipId clip, std::int64_t duration) {
  return transition_edit(context, clip,
                         [&](models::Project& project) { return project.set_transition_duration(clip, duration); });
}

ActionResult remove_transition(EditContext& context, ClipId clip) {
  return transition_edit(context, clip, [&](models::Project& project) { return project.remove_transition(clip); });
}

}  // namespace set_transition

}  // namespace velmora::engine::edit
