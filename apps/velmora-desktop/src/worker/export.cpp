#include "worker/export.hpp"

#include <system_error>

#include "velmora/core/log.hpp"
#include "velmora/render/renderer.hpp"
#include "worker/thread_name.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kExportTarget = "velmora_desktop::preview_worker::export";

ExportState final_state(std::string status, bool ok, std::uint64_t frames) {
  ExportState s;
  s.status_text = std::move(status);
  s.frames_done = ok ? frames : 0;
  s.frames_total = ok ? frames : 0;
  s.running = false;
  s.done = ok;
  s.failed = !ok;
  return s;
}

// Same file: the file system says so when both exist, else the normalised
// absolute paths agree.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec) && !ec) return true;
  const auto na = std::filesystem::weakly_canonical(a, ec);
  if (ec) return false;
  const auto nb = std::filesystem::weakly_canonical(b, ec);
  if (ec) return false;
  return na == nb;
}
}  // namespace

ExportRunner gpu_export_runner() {
  return [](const models::Project& project, const std::filesystem::path& destination,
            const render::ExportSettings& settings,
            const render::ExportProgress& progress) -> std::expected<std::uint64_t, render::RenderError> {
    auto renderer = render::Renderer::new_headless();
    if (!renderer) return std::unexpected(renderer.error());
    auto summary = render::export_to_file_observed(*renderer, project, destination, settings, progress);
    if (!summary) return std::unexpected(summary.error());
    return summary->frames;
  };
}

render::ExportSettings export_settings_for(const models::Project& project, const ExportRequest& request) {
  render::ExportSettings settings = render::ExportSettings::for_project(project);
  if (request.height && *request.height != 0 && settings.height != 0) {
    const std::uint64_t h = *request.height;
    const std::uint64_t width = (h * settings.width + settings.height / 2) / settings.height;
    settings.width = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(width, 2, 4294967295ULL));
    settings.height = *request.height;
  }
  if (request.fps && *request.fps > 0) settings.frame_rate = core::Rational{*request.fps, 1};
  return settings.evened();
}

std::optional<std::string> export_destination_conflict(const models::Project& project,
                                                       const std::optional<std::filesystem::path>& project_file,
                                                       const std::filesystem::path& destination) {
  if (project_file && same_file(*project_file, destination)) {
    return fmt::format("{} is the open project's file", destination.string());
  }
  for (const auto& [id, media] : project.media_iter()) {
    if (same_file(media.path, destination)) {
      return fmt::format("{} is a media file the project uses", destination.string());
    }
  }
  return std::nullopt;
}

void publish_export_state(UiPort* ui, ExportState state) {
  if (ui == nullptr) return;
  auto posted = ui->post_export_state(std::move(state));
  if (!posted) core::log::error(kExportTarget, fmt::format("failed to publish export state to UI: {}", posted.error()));
}

ExportJobs::ExportJobs(ExportRunner runner, NowFn now) : runner_(std::move(runner)), now_(std::move(now)) {}

ExportJobs::~ExportJobs() {
  flags_->cancel = true;
  if (thread_.joinable()) thread_.join();
}

void ExportJobs::request_cancel() {
  core::log::info(kExportTarget, "export cancel requested");
  flags_->cancel = true;
}

bool ExportJobs::cancel_and_join(std::chrono::milliseconds budget) {
  if (!thread_.joinable()) return true;
  flags_->cancel = true;
  if (finished_.valid() && finished_.wait_for(budget) != std::future_status::ready) return false;
  thread_.join();
  return true;
}

bool ExportJobs::wait(std::chrono::milliseconds budget) {
  if (!thread_.joinable()) return true;
  if (finished_.valid() && finished_.wait_for(budget) != std::future_status::ready) return false;
  thread_.join();
  return true;
}

void ExportJobs::start(engine::Engine& engine, const std::shared_ptr<UiPort>& ui, ExportRequest request) {
  if (flags_->running.exchange(true)) {
    core::log::warn(kExportTarget, "export refused: a job is already running");
    return;
  }
  flags_->cancel = false;
  // The previous job has published its end; its thread is about to finish.
  if (thread_.joinable()) thread_.join();
  if (auto conflict = export_destination_conflict(engine.project(), engine.project_path(), request.path)) {
    core::log::warn(kExportTarget, fmt::format("export refused: {}", *conflict));
    flags_->running = false;
    publish_export_state(ui.get(), final_state(fmt::format("Export failed to start: {}", *conflict), false, 0));
    return;
  }
  models::Project copy = engine.project();
  const render::ExportSettings settings = export_settings_for(copy, request);
  publish_export_state(ui.get(), ExportState{"", 0, 0, true, false, false});

  std::promise<void> done;
  auto finished = done.get_future().share();
  auto job = [runner = runner_, now = now_, flags = flags_, ui, settings, path = std::move(request.path),
              project = std::move(copy), done = std::move(done)]() mutable {
    set_current_thread_name("velmora-export");
    core::log::info(kExportTarget, "export job started",
                    {{"path", path}, {"size", fmt::format("{}x{}", settings.width, settings.height)}});
    std::optional<Instant> last_publish;
    const render::ExportProgress progress = [&](std::uint64_t frames_done, std::uint64_t total) {
      if (flags->cancel.load()) return false;
      const Instant t = now();
      if (frames_done != total && last_publish && t - *last_publish < std::chrono::milliseconds(100)) return true;
      last_publish = t;
      publish_export_state(ui.get(), ExportState{"", frames_done, total, true, false, false});
      return true;
    };
    auto outcome = runner(project, path, settings, progress);
    ExportState state;
    if (outcome) {
      core::log::info(kExportTarget, "export job finished",
                      {{"frames", *outcome}, {"width", settings.width}, {"height", settings.height}, {"path", path}});
      state = final_state(
          fmt::format("Saved {}\u00d7{}, {} frames to {}", settings.width, settings.height, *outcome, path.string()),
          true, *outcome);
    } else if (outcome.error().kind() == render::RenderError::Kind::Cancelled) {
      core::log::info(kExportTarget, "export job cancelled", {{"path", path}});
      state = final_state("Export cancelled", false, 0);
    } else {
      core::log::error(kExportTarget, fmt::format("export job failed: {}", outcome.error().message()),
                       {{"path", path}});
      state = final_state(fmt::format("Export failed: {}", outcome.error().message()), false, 0);
    }
    publish_export_state(ui.get(), std::move(state));
    flags->running = false;
    done.set_value();
  };
  try {
    thread_ = std::thread(std::move(job));
    finished_ = std::move(finished);
  } catch (const std::system_error& e) {
    core::log::error(kExportTarget, fmt::format("failed to spawn export thread: {}", e.what()));
    flags_->running = false;
    publish_export_state(ui.get(), final_state(fmt::format("Export failed to start: {}", e.what()), false, 0));
  }
}

}  // namespace velmora::worker
