#include "velmora/engine/engine.hpp"

#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "action/dispatch.hpp"
#include "velmora/core/log.hpp"
#include "velmora/core/overloaded.hpp"

namespace velmora::engine {

namespace {

constexpr const char* kEngineTarget = "velmora_engine::engine";
constexpr const char* kUntitled = "untitled";
constexpr core::Rational kDefaultRate{24, 1};

// The track a fresh session starts with and that an opened project without a
// main track gets: an enabled Video track named "Main".
std::expected<models::Track, models::ModelError> main_track_record() {
  return models::Track::create(models::TrackKind::Video, "Main");
}

}  // namespace

Engine::Engine(std::size_t depth, models::Project project, std::unique_ptr<Renderer> renderer)
    : renderer_(std::move(renderer)), project_(std::move(project)), history_(depth) {}

std::expected<Engine, EngineError> Engine::create(std::size_t depth, RendererResult renderer) {
  auto project = models::Project::create(kUntitled, kDefaultRate);
  if (!project) return std::unexpected(EngineError(std::move(project.error())));
  return with_project(depth, std::move(*project), std::move(renderer));
}

std::expected<Engine, EngineError> Engine::with_project(std::size_t depth, models::Project project,
                                                        RendererResult renderer) {
  if (!renderer) return std::unexpected(EngineError(std::move(renderer.error())));
  if (*renderer == nullptr) {
    return std::unexpected(EngineError(models::RenderError::unsupported("no renderer was supplied")));
  }
  return Engine(depth, std::move(project), std::move(*renderer));
}

// ---- the document ----

std::expected<void, EngineError> Engine::new_session() {
  auto project = models::Project::create(kUntitled, kDefaultRate);
  if (!project) return std::unexpected(EngineError(std::move(project.error())));
  auto main = main_track_record();
  if (!main) return std::unexpected(EngineError(std::move(main.error())));
  project->timeline.add_track(std::move(*main));
  reset_project(std::move(*project));
  return {};
}

void Engine::reset_project(models::Project project) {
  project_ = std::move(project);
  history_.clear();
  project_path_.reset();
  transform_override.reset();
  look_override_.reset();
  styles_override_.reset();
  generator_override_.reset();
  renderer_->reset_media_sources();
  advance_revision();
  saved_revision_ = revision_;
}

void Engine::advance_revision() {
  revision_ = ++last_revision_;
  // A change the group does not hold: its rollback cannot restore the state.
  group_base_revision_.reset();
}

void Engine::ensure_main_track() {
  if (project_.timeline.main_track()) return;
  // Only an exhausted track id counter stops this; the project then opens
  // as read, without a main track.
  if (auto main = main_track_record()) project_.timeline.add_track(std::move(*main));
}

// ---- commands ----

std::expected<commands::ApplyOutcome, EngineError> Engine::export_project(const std::filesystem::path& path) {
  // Export reads the imported files themselves, never their proxies; the
  // preview goes back to whatever it used before on every way out.
  struct ProxiesOff {
    Renderer& renderer;
    bool before;
    explicit ProxiesOff(Renderer& r) : renderer(r), before(r.use_proxies()) { renderer.set_use_proxies(false); }
    ~ProxiesOff() { renderer.set_use_proxies(before); }
    ProxiesOff(const ProxiesOff&) = delete;
    ProxiesOff& operator=(const ProxiesOff&) = delete;
  };
  std::expected<core::ExportSummary, models::RenderError> written;
  {
    const ProxiesOff off(*renderer_);
    written = renderer_->export_to_file(project_, path);
  }
  if (!written) return std::unexpected(EngineError(std::move(written.error())));
  return commands::ApplyOutcome::Exported{written->frames, written->audio};
}

std::expected<commands::ApplyOutcome, EngineError> Engine::apply(commands::Command command) {
  if (const commands::ProjectCommand* project = command.project()) {
    if (const auto* exported = project->get_if<commands::ProjectCommand::Export>()) {
      return export_project(exported->path);
    }
  }
  EditContext ctx = context();
  auto dispatched = dispatch(std::move(command), ctx);
  if (!dispatched) return std::unexpected(std::move(dispatched.error()));

  using commands::ApplyOutcome;
  // The group's base survives only a change whose inverse joins the group.
  const std::optional<std::uint64_t> base = group_base_revision_;
  bool changed = false;
  std::visit(core::Overloaded{
                 [this](const ApplyOutcome::Saved&) { saved_revision_ = revision_; },
                 [this](const ApplyOutcome::Opened&) {
                   ensure_main_track();
                   renderer_->reset_media_sources();
                   advance_revision();
                   saved_revision_ = revision_;
                 },
                 [this](const ApplyOutcome::Loaded&) {
                   ensure_main_track();
                   renderer_->reset_media_sources();
                   advance_revision();
                   saved_revision_ = revision_;
                 },
                 [this, &changed](const ApplyOutcome::Relinked& relinked) {
                   renderer_->invalidate_media_source(relinked.media);
                   changed = true;
                 },
                 [this, &changed](const ApplyOutcome::AppliedTemplate&) {
                   renderer_->reset_media_sources();
                   changed = true;
                 },
                 [](const ApplyOutcome::SavedTemplate&) {},
                 [](const ApplyOutcome::Exported&) {},
                 [&changed](const ApplyOutcome::Imported&) { changed = true; },
                 [&changed](const ApplyOutcome::RemovedMedia&) { changed = true; },
                 [&changed](const ApplyOutcome::Edited&) { changed = true; },
             },
             dispatched->outcome.value);
  if (changed) {
    advance_revision();
    if (dispatched->inverse && history_.group_open()) group_base_revision_ = base;
  }
  if (dispatched->inverse) history_.record_do(std::move(dispatched->inverse));
  return std::move(dispatched->outcome);
}

namespace {

// Applies a step taken off one history stack and files its inverse on the
// other. A step that fails leaves the document in doubt, so the whole
// history goes rather than offer steps that no longer fit it.
bool replay(ActionPtr step, EditContext ctx, History& history, void (History::*file)(ActionPtr),
            std::string_view what) {
  auto inverse = apply_action(std::move(step), ctx);
  if (!inverse) {
    core::log::error(kEngineTarget, fmt::format("{} failed ({}); clearing history to avoid corruption", what,
                                                inverse.error().message()));
    history.clear();
    return false;
  }
  (history.*file)(std::move(*inverse));
  return true;
}

}  // namespace

bool Engine::undo() {
  ActionPtr step = history_.pop_undo();
  if (!step) return false;
  advance_revision();
  return replay(std::move(step), context(), history_, &History::push_redo, "undo");
}

bool Engine::redo() {
  ActionPtr step = history_.pop_redo();
  if (!step) return false;
  advance_revision();
  return replay(std::move(step), context(), history_, &History::push_undo, "redo");
}

void Engine::begin_group() {
  if (history_.group_open()) return;
  history_.begin_group();
  group_base_revision_ = revision_;
}

void Engine::commit_group() {
  history_.commit_group();
  group_base_revision_.reset();
}

void Engine::rollback_group() {
  const std::optional<std::uint64_t> base = group_base_revision_;
  group_base_revision_.reset();
  auto group = history_.take_group();
  if (!group || group->empty()) return;
  EditContext ctx = context();
  for (auto it = group->rbegin(); it != group->rend(); ++it) {
    if (!apply_action(std::move(*it), ctx)) {
      core::log::error(kEngineTarget, "history group rollback failed; state may be partial");
      advance_revision();
      return;
    }
  }
  // Every change of the group is taken back, so the document is again the
  // one the base revision names: frames and saves made for it still hold,
  // and those made in between keep numbers no later state is given.
  if (base) {
    revision_ = *base;
  } else {
    advance_revision();
  }
}

void Engine::set_agent_rules(std::string text) {
  if (project_.metadata.agent_rules == text) return;
  project_.metadata.agent_rules = std::move(text);
  advance_revision();
}

// ---- proxies ----

void Engine::set_media_proxy(models::MediaId media, const std::filesystem::path& path) {
  renderer_->set_proxy(media, path);
}

void Engine::clear_media_proxy(models::MediaId media) { renderer_->clear_proxy(media); }

// ---- frames ----

RenderOverrides Engine::render_overrides() const {
  RenderOverrides overrides;
  if (transform_override) {
    overrides.transform = RenderOverrides::Transform{transform_override->clip, transform_override->transform};
  }
  if (generator_override_) {
    overrides.generator = RenderOverrides::Generator{generator_override_->clip, &generator_override_->generator};
  }
  if (look_override_) {
    overrides.look = RenderOverrides::Look{
        look_override_->clip, look_override_->filter ? &*look_override_->filter : nullptr, &look_override_->adjust};
  }
  if (styles_override_) {
    overrides.styles = RenderOverrides::Styles{styles_override_->clip, &styles_override_->styles};
  }
  return overrides;
}

std::expected<core::RgbaImage, EngineError> Engine::get_frame_fit(core::RationalTime time, std::uint32_t max_width,
                                                                  std::uint32_t max_height) {
  auto frame = renderer_->render_frame_fit_with(project_, time, max_width, max_height, render_overrides());
  if (!frame) return std::unexpected(EngineError(std::move(frame.error())));
  return std::move(*frame);
}

std::expected<void, EngineError> Engine::get_frame_into(core::RationalTime time, std::uint32_t policy,
                                                        core::FrameSink& sink) {
  auto done = renderer_->render_frame_into_with(project_, time, render_overrides(), policy, sink);
  if (!done) return std::unexpected(EngineError(std::move(done.error())));
  return {};
}

std::expected<void, EngineError> Engine::get_frame_fit_into(core::RationalTime time, std::uint32_t max_width,
                                                            std::uint32_t max_height, std::uint32_t policy,
                                                            core::FrameSink& sink) {
  auto done =
      renderer_->render_frame_fit_into_with(project_, time, max_width, max_height, render_overrides(), policy, sink);
  if (!done) return std::unexpected(EngineError(std::move(done.error())));
  return {};
}

std::expected<std::optional<GestureFrames>, EngineError> Engine::get_gesture_frames(core::RationalTime time,
                                                                                    models::ClipId clip,
                                                                                    std::uint32_t width,
                                                                                    std::uint32_t height) {
  auto frames = renderer_->render_gesture_frames(project_, time, clip, width, height);
  if (!frames) return std::unexpected(EngineError(std::move(frames.error())));
  return std::move(*frames);
}

std::optional<PixelSize> Engine::generator_content_size(const models::Generator& generator, std::int64_t at) {
  const PixelSize canvas = renderer_->canvas_size(project_);
  return renderer_->generator_content_size(generator, canvas.width, canvas.height, at);
}

}  // namespace velmora::engine
