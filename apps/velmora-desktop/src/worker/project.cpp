#include "worker/project.hpp"

#include <algorithm>
#include <system_error>

#include "velmora/core/log.hpp"
#include "velmora/decoder/codec.hpp"
#include "worker/handle.hpp"
#include "worker/ids.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kProjectTarget = "velmora_desktop::preview_worker::project";
using commands::ApplyOutcome;
using commands::ProjectCommand;

std::string show(const std::filesystem::path& p) { return p.string(); }

bool file_present(const std::string& path) { return !media_file_missing(path); }
}  // namespace

std::uint64_t missing_media_count(const models::Project& project) {
  std::uint64_t n = 0;
  for (const auto& [id, media] : project.media_iter()) n += media_file_missing(media.path) ? 1 : 0;
  return n;
}

void register_media_with_workers(const models::MediaSource& media, UiSink& ui) {
  const bool audio_only = media.width == 0 && media.has_audio;
  const ThumbRequest::Kind kind = media.is_image ? ThumbRequest::Kind::StillImage
                                  : audio_only   ? ThumbRequest::Kind::AudioOnly
                                                 : ThumbRequest::Kind::Visual;
  if (ui.thumbs) (void)ui.thumbs->send(ThumbRequest{media.path, media.id, kind});
  if (ui.strips) (void)ui.strips->send(StripMsg{StripMsg::RegisterMedia{media.path, media.id}});
  if (!media.is_image && !audio_only && ui.proxies) {
    (void)ui.proxies->send(ProxyMsg{media.path, media.id.value(), media.width, media.height});
  }
}

// ---- save ----

RpcResult<SaveProjectRpcResult> save_project_rpc_and_publish(engine::Engine& engine,
                                                             std::optional<std::filesystem::path> path, UiSink* ui,
                                                             Drafts* drafts) {
  std::optional<std::filesystem::path> target = path ? std::move(path) : engine.project_path();
  if (!target) return std::unexpected("save project failed: no current project path is bound");
  auto outcome = engine.apply(ProjectCommand::Save{*target});
  if (!outcome) {
    std::string text = fmt::format("save failed for {}: {}", show(*target), outcome.error());
    core::log::error(kProjectTarget, text);
    if (ui != nullptr) {
      publish_session_error(*ui, fmt::format("Couldn't save the project to {}: {}", show(*target), outcome.error()));
    }
    return std::unexpected(std::move(text));
  }
  if (!outcome->is<ApplyOutcome::Saved>()) {
    std::string text = fmt::format("unexpected save outcome for {}: {}", show(*target), outcome->debug());
    core::log::error(kProjectTarget, text);
    return std::unexpected(std::move(text));
  }
  if (drafts != nullptr) drafts->write_meta(*target, engine.project().name);
  if (ui != nullptr) publish_projection(engine, *ui);
  if (!engine.project_path()) {
    return std::unexpected(
        fmt::format("save reported success for {} but the engine has no current project path", show(*target)));
  }
  if (engine.has_unsaved_changes()) {
    return std::unexpected(
        fmt::format("save reported success for {} but the engine remains dirty", show(*engine.project_path())));
  }
  return SaveProjectRpcResult{*engine.project_path(), false};
}

void save_project_and_publish(WorkerState& state, std::optional<std::filesystem::path> path) {
  (void)save_project_rpc_and_publish(state.engine, std::move(path), &state.ui, state.drafts.get());
}

std::expected<void, std::string> save_before_replacement(engine::Engine& engine, Drafts* drafts) {
  if (!engine.project_path() || !engine.has_unsaved_changes()) return {};
  auto saved = save_project_rpc_and_publish(engine, std::nullopt, nullptr, drafts);
  if (!saved) return std::unexpected(saved.error());
  return {};
}

namespace {
SessionReplacementError refused_by_save(const std::string& save_error) {
  core::log::error(kProjectTarget,
                   fmt::format("session replacement refused: pending edits could not be saved: {}", save_error));
  return SessionReplacementError{
      fmt::format("session replacement refused: pending edits could not be saved: {}", save_error),
      fmt::format("Your changes couldn't be saved, so the project was not replaced: {}", save_error), false};
}
}  // namespace

// ---- new, open, template ----

std::expected<NewProjectRpcResult, SessionReplacementError> new_project_core(engine::Engine& engine, Drafts* drafts) {
  // The new project is unbound: whoever wants it kept saves it to a path.
  if (auto saved = save_before_replacement(engine, drafts); !saved)
    return std::unexpected(refused_by_save(saved.error()));
  if (auto fresh = engine.new_session(); !fresh) {
    std::string detail = fmt::format("new project failed: {}", fresh.error());
    core::log::error(kProjectTarget, detail);
    return std::unexpected(
        SessionReplacementError{detail, fmt::format("Couldn't start a new project: {}", fresh.error()), false});
  }
  core::log::info(kProjectTarget, "new session");
  const auto& bound = engine.project_path();
  return NewProjectRpcResult{engine.project().name, bound, missing_media_count(engine.project()), !bound.has_value()};
}

std::expected<OpenProjectRpcResult, SessionReplacementError> open_project_core(engine::Engine& engine,
                                                                               std::filesystem::path path,
                                                                               Drafts* drafts) {
  if (auto saved = save_before_replacement(engine, drafts); !saved)
    return std::unexpected(refused_by_save(saved.error()));
  auto outcome = engine.apply(ProjectCommand::Load{path});
  if (!outcome) {
    std::string detail = fmt::format("open project failed for {}: {}", show(path), outcome.error());
    core::log::error(kProjectTarget, detail);
    return std::unexpected(
        SessionReplacementError{detail, fmt::format("Couldn't open {}: {}", show(path), outcome.error()), false});
  }
  if (!outcome->is<ApplyOutcome::Loaded>()) {
    std::string detail = fmt::format("unexpected open outcome for {}: {}", show(path), outcome->debug());
    core::log::error(kProjectTarget, detail);
    return std::unexpected(SessionReplacementError{
        detail, fmt::format("Couldn't open {}: unexpected engine outcome {}", show(path), outcome->debug()), false});
  }
  if (!engine.project_path()) {
    std::string detail = fmt::format(
        "open project outcome uncertain/partially committed: {} replaced the in-memory session, but the engine "
        "reports no bound project path",
        show(path));
    core::log::error(kProjectTarget, detail);
    return std::unexpected(
        SessionReplacementError{detail, "The project was opened, but its file binding couldn't be confirmed.", true});
  }
  core::log::info(kProjectTarget, "opened project",
                  {{"path", *engine.project_path()}, {"pool", engine.project().media_iter().size()}});
  return OpenProjectRpcResult{*engine.project_path(), engine.project().name, missing_media_count(engine.project())};
}

std::expected<OpenProjectRpcResult, SessionReplacementError> apply_template_core(
    engine::Engine& engine, std::filesystem::path path, std::vector<commands::TemplatePick> picks, Drafts* drafts) {
  if (auto saved = save_before_replacement(engine, drafts); !saved)
    return std::unexpected(refused_by_save(saved.error()));
  auto outcome = engine.apply(ProjectCommand::ApplyTemplate{path, std::move(picks)});
  if (!outcome) {
    std::string detail = fmt::format("apply template failed for {}: {}", show(path), outcome.error());
    core::log::error(kProjectTarget, detail);
    return std::unexpected(
        SessionReplacementError{detail, fmt::format("Couldn't use the template: {}", outcome.error()), false});
  }
  if (!outcome->is<ApplyOutcome::AppliedTemplate>()) {
    std::string detail = fmt::format("unexpected apply-template outcome for {}: {}", show(path), outcome->debug());
    core::log::error(kProjectTarget, detail);
    return std::unexpected(SessionReplacementError{
        detail, fmt::format("Couldn't use the template: unexpected engine outcome {}", outcome->debug()), false});
  }
  core::log::info(kProjectTarget, "applied template",
                  {{"template", path}, {"pool", engine.project().media_iter().size()}});
  auto draft = drafts != nullptr
                   ? drafts->create()
                   : std::expected<std::filesystem::path, std::string>(std::unexpected("no drafts store is available"));
  if (!draft) {
    std::string detail = fmt::format(
        "apply template outcome uncertain/partially committed: {} replaced the in-memory session, but creating an "
        "app-owned draft failed: {}; the current session is unbound and has not been persisted",
        show(path), draft.error());
    core::log::error(kProjectTarget, detail);
    return std::unexpected(SessionReplacementError{
        detail, fmt::format("The template was applied but a project draft couldn't be created: {}", draft.error()),
        true});
  }
  auto saved = save_project_rpc_and_publish(engine, *draft, nullptr, drafts);
  if (!saved) {
    const std::string binding = engine.project_path() ? show(*engine.project_path()) : "<unbound>";
    std::string detail = fmt::format(
        "apply template outcome uncertain/partially committed: {} replaced the in-memory session, but "
        "binding/persisting app-owned draft {} failed or could not be verified: {}; current engine binding: {}",
        show(path), show(*draft), saved.error(), binding);
    core::log::error(kProjectTarget, detail);
    // The draft was made for this project only; an empty one would linger in
    // the project list.
    if (auto removed = drafts->remove(*draft); !removed) {
      core::log::warn(kProjectTarget,
                      fmt::format("failed to remove unused draft {}: {}", show(*draft), removed.error()));
    }
    return std::unexpected(SessionReplacementError{
        detail, fmt::format("The template was applied but its project draft couldn't be saved: {}", saved.error()),
        true});
  }
  return OpenProjectRpcResult{saved->path, engine.project().name, missing_media_count(engine.project())};
}

template <class T>
RpcResult<T> complete_session_replacement(engine::Engine& engine, UiSink* ui,
                                          std::expected<T, SessionReplacementError> outcome, bool report) {
  if (ui != nullptr && report && !outcome) publish_session_error(*ui, outcome.error().user_message);
  if (ui != nullptr && (outcome || outcome.error().session_replaced)) {
    for (const auto& [id, media] : engine.project().media_iter()) {
      if (file_present(media.path)) register_media_with_workers(media, *ui);
    }
    publish_projection(engine, *ui);
    bump_session_epoch(*ui);
  }
  if (!outcome) return std::unexpected(std::move(outcome.error().detail));
  return std::move(*outcome);
}

template RpcResult<NewProjectRpcResult> complete_session_replacement(
    engine::Engine&, UiSink*, std::expected<NewProjectRpcResult, SessionReplacementError>, bool);
template RpcResult<OpenProjectRpcResult> complete_session_replacement(
    engine::Engine&, UiSink*, std::expected<OpenProjectRpcResult, SessionReplacementError>, bool);

void new_project_and_publish(WorkerState& state) {
  (void)complete_session_replacement(state.engine, &state.ui, new_project_core(state.engine, state.drafts.get()), true);
}

void open_project_and_publish(WorkerState& state, std::filesystem::path path) {
  (void)complete_session_replacement(state.engine, &state.ui,
                                     open_project_core(state.engine, std::move(path), state.drafts.get()), true);
}

void apply_template_and_publish(WorkerState& state, std::filesystem::path path,
                                std::vector<commands::TemplatePick> picks) {
  (void)complete_session_replacement(
      state.engine, &state.ui, apply_template_core(state.engine, std::move(path), std::move(picks), state.drafts.get()),
      true);
}

// ---- relink ----

RpcResult<RelinkMediaRpcResult> relink_media_rpc_and_publish(engine::Engine& engine, const std::string& media,
                                                             std::filesystem::path path, UiSink* ui) {
  const auto parsed = parse_id(media);
  if (!parsed) {
    std::string text = fmt::format("relink failed: unparsable media id `{}`", media);
    core::log::error(kProjectTarget, text);
    return std::unexpected(std::move(text));
  }
  const models::MediaId id(*parsed);
  auto outcome = engine.apply(ProjectCommand::Relink{id, path});
  if (!outcome) {
    std::string text = fmt::format("relink failed for media {} to {}: {}", *parsed, show(path), outcome.error());
    core::log::error(kProjectTarget, text);
    if (ui != nullptr)
      publish_session_error(*ui, fmt::format("Couldn't relink to {}: {}", show(path), outcome.error()));
    return std::unexpected(std::move(text));
  }
  const auto* relinked = outcome->get_if<ApplyOutcome::Relinked>();
  if (relinked == nullptr) {
    std::string text =
        fmt::format("unexpected relink outcome for media {} to {}: {}", *parsed, show(path), outcome->debug());
    core::log::error(kProjectTarget, text);
    return std::unexpected(std::move(text));
  }
  if (relinked->media != id) {
    std::string text =
        fmt::format("relink for media {} returned mismatched media {}", *parsed, relinked->media.value());
    core::log::error(kProjectTarget, text);
    return std::unexpected(std::move(text));
  }
  core::log::info(kProjectTarget, "relinked media", {{"relinked", *parsed}, {"path", path}});
  const models::MediaSource* record = engine.project().media_source(id);
  if (record == nullptr)
    return std::unexpected(fmt::format("relink succeeded but media {} is missing from the pool", *parsed));
  if (ui != nullptr) {
    register_media_with_workers(*record, *ui);
    publish_projection(engine, *ui);
  }
  return RelinkMediaRpcResult{record->path, id};
}

RpcResult<RelinkFolderRpcResult> relink_folder_rpc_and_publish(engine::Engine& engine, std::filesystem::path folder,
                                                               UiSink* ui) {
  struct Candidate {
    models::MediaId media;
    std::filesystem::path path;
  };
  std::vector<Candidate> candidates;
  for (const auto& [id, media] : engine.project().media_iter()) {
    if (!media_file_missing(media.path)) continue;
    const std::filesystem::path name = std::filesystem::path(media.path).filename();
    if (name.empty()) continue;
    std::filesystem::path candidate = folder / name;
    if (media_file_missing(candidate.string())) continue;
    candidates.push_back({id, std::move(candidate)});
  }
  if (candidates.empty()) {
    return std::unexpected(fmt::format(
        "No missing media files were found in {}. Pick individual files or choose a folder that contains them.",
        show(folder)));
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.media < b.media; });
  // Everything is checked before anything changes: relinks cannot be undone.
  for (Candidate& c : candidates) {
    std::error_code ec;
    auto canonical = std::filesystem::canonical(c.path, ec);
    if (ec) {
      std::string text = fmt::format("folder relink preflight failed for media {} at {}: {}; no media was relinked",
                                     c.media.value(), show(c.path), ec.message());
      core::log::error(kProjectTarget, text);
      return std::unexpected(std::move(text));
    }
    if (auto probed = decoder::probe(canonical); !probed) {
      std::string text = fmt::format("folder relink preflight failed for media {} at {}: {}; no media was relinked",
                                     c.media.value(), show(canonical), probed.error().message());
      core::log::error(kProjectTarget, text);
      return std::unexpected(std::move(text));
    }
    c.path = std::move(canonical);
  }
  std::vector<RelinkMediaRpcResult> successes;
  std::vector<std::string> failures;
  for (const Candidate& c : candidates) {
    auto outcome = engine.apply(ProjectCommand::Relink{c.media, c.path});
    std::string failure;
    if (!outcome) {
      failure =
          fmt::format("folder relink failed for media {} at {}: {}", c.media.value(), show(c.path), outcome.error());
    } else if (const auto* relinked = outcome->get_if<ApplyOutcome::Relinked>(); relinked == nullptr) {
      failure = fmt::format("unexpected folder relink outcome for media {} at {}: {}", c.media.value(), show(c.path),
                            outcome->debug());
    } else if (const models::MediaSource* record = engine.project().media_source(relinked->media); record == nullptr) {
      failure =
          fmt::format("media {} disappeared after a successful relink to {}", relinked->media.value(), show(c.path));
    } else {
      if (ui != nullptr) register_media_with_workers(*record, *ui);
      successes.push_back({record->path, relinked->media});
      continue;
    }
    core::log::error(kProjectTarget, failure);
    failures.push_back(std::move(failure));
  }
  std::sort(successes.begin(), successes.end(), [](const auto& a, const auto& b) { return a.media < b.media; });
  if (!successes.empty()) {
    core::log::info(kProjectTarget, "relinked media from folder", {{"count", successes.size()}, {"folder", folder}});
    if (ui != nullptr) publish_projection(engine, *ui);
  }
  if (failures.empty()) return RelinkFolderRpcResult{std::move(successes)};
  std::string summary = "no relinks succeeded";
  if (!successes.empty()) {
    std::vector<std::uint64_t> ids;
    for (const auto& s : successes) ids.push_back(s.media.value());
    summary = fmt::format("non-undoable successful relinks remain applied for media ids [{}]", fmt::join(ids, ", "));
  }
  return std::unexpected(
      fmt::format("folder relink completed with individual failures; {}; {}", summary, fmt::join(failures, "; ")));
}

void relink_folder_and_publish(WorkerState& state, std::filesystem::path folder) {
  auto result = relink_folder_rpc_and_publish(state.engine, std::move(folder), &state.ui);
  if (!result) publish_session_error(state.ui, result.error());
}

// ---- media removal ----

void remove_media_and_publish(WorkerState& state, const std::string& media, bool with_clips) {
  engine::Engine& engine = state.engine;
  const auto parsed = parse_id(media);
  if (!parsed) {
    core::log::error(kProjectTarget, "delete-media ignored: unparsable media id", {{"media", media}});
    return;
  }
  const models::MediaId id(*parsed);
  if (engine.project().media_source(id) == nullptr) {
    core::log::error(kProjectTarget, "delete-media ignored: not in the pool", {{"media_id", *parsed}});
    return;
  }
  auto forget = [&] {
    if (state.ui.forget_thumbnail) state.ui.forget_thumbnail(id);
  };
  if (!with_clips) {
    auto outcome = engine.apply(ProjectCommand::RemoveMedia{id});
    if (!outcome) {
      core::log::error(kProjectTarget, fmt::format("remove media failed: {}", outcome.error()),
                       {{"media_id", *parsed}});
      publish_session_error(state.ui, fmt::format("Couldn't remove the media: {}", outcome.error()));
      return;
    }
    const auto* removed = outcome->get_if<ApplyOutcome::RemovedMedia>();
    if (removed == nullptr) {
      core::log::error(kProjectTarget, fmt::format("unexpected remove-media outcome: {}", outcome->debug()),
                       {{"media_id", *parsed}});
      return;
    }
    core::log::info(kProjectTarget, "removed media from pool", {{"media", removed->media.value()}});
    forget();
    publish_projection(engine, state.ui);
    return;
  }
  std::vector<std::pair<models::ClipId, models::TrackId>> references;
  for (const models::Track& track : engine.project().timeline.tracks_ordered()) {
    for (const auto& [clip_id, clip] : track.clips) {
      const auto* source = clip.content.media();
      if (source != nullptr && source->media == id) references.emplace_back(clip_id, track.id);
    }
  }
  std::vector<models::TrackId> emptied;
  for (const auto& [clip, track] : references) emptied.push_back(track);
  std::sort(emptied.begin(), emptied.end());
  emptied.erase(std::unique(emptied.begin(), emptied.end()), emptied.end());

  engine.begin_group();
  for (const auto& [clip, track] : references) {
    auto removed = engine.apply(commands::EditCommand::RemoveClip{clip});
    if (!removed) {
      core::log::error(kProjectTarget, fmt::format("remove referencing clip failed: {}", removed.error()),
                       {{"clip_id", clip.value()}});
      engine.rollback_group();
      publish_session_error(state.ui, fmt::format("Couldn't remove the media: {}", removed.error()));
      publish_projection(engine, state.ui);
      return;
    }
  }
  if (auto removed = engine.apply(ProjectCommand::RemoveMedia{id}); !removed) {
    core::log::error(kProjectTarget, fmt::format("remove media failed after clearing clips: {}", removed.error()),
                     {{"media_id", *parsed}});
    engine.rollback_group();
    publish_session_error(state.ui, fmt::format("Couldn't remove the media: {}", removed.error()));
    publish_projection(engine, state.ui);
    return;
  }
  if (state.handlers.remove_track_if_empty) {
    for (models::TrackId track : emptied) state.handlers.remove_track_if_empty(engine, track);
  }
  engine.commit_group();
  core::log::info(kProjectTarget, "removed media and its referencing clips",
                  {{"media_id", *parsed}, {"clips", references.size()}});
  forget();
  publish_projection(engine, state.ui);
}

}  // namespace velmora::worker
