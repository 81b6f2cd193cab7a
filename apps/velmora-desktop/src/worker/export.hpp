#pragma once
// Export jobs: the worker copies the project, works out the settings and
// hands the copy to one "velmora-export" thread with a renderer of its own,
// so editing goes on meanwhile. One export at a time; progress and the
// outcome reach the export dialog through the UI port.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "velmora/engine/engine.hpp"
#include "velmora/render/error.hpp"
#include "velmora/render/export.hpp"
#include "worker/messages.hpp"
#include "worker/ui_port.hpp"

namespace velmora::worker {

// Renders and writes the whole export; the frames written, or the error
// (RenderError::Cancelled when `progress` answered false).
using ExportRunner = std::function<std::expected<std::uint64_t, render::RenderError>(
    const models::Project& project, const std::filesystem::path& destination, const render::ExportSettings& settings,
    const render::ExportProgress& progress)>;

// A new headless renderer and the export pipeline.
ExportRunner gpu_export_runner();

// The project's settings adjusted to the request: a height keeps the canvas's
// aspect ratio (computed in 64 bits), an fps above 0 replaces the rate; then
// evened.
render::ExportSettings export_settings_for(const models::Project& project, const ExportRequest& request);

// Why `destination` must not be written: it is the open project's file or a
// media file the project reads. Nothing when it is safe.
std::optional<std::string> export_destination_conflict(const models::Project& project,
                                                       const std::optional<std::filesystem::path>& project_file,
                                                       const std::filesystem::path& destination);

class ExportJobs {
 public:
  ExportJobs(ExportRunner runner, NowFn now);
  ExportJobs(const ExportJobs&) = delete;
  ExportJobs& operator=(const ExportJobs&) = delete;
  // Cancels a running export and waits for it.
  ~ExportJobs();

  void start(engine::Engine& engine, const std::shared_ptr<UiPort>& ui, ExportRequest request);
  void request_cancel();
  // Cancels a running export and waits for its thread at most `budget`;
  // false when it did not end in time.
  bool cancel_and_join(std::chrono::milliseconds budget);

  // Waits for the current export to end by itself, at most `budget`.
  bool wait(std::chrono::milliseconds budget);

  [[nodiscard]] bool running() const { return flags_->running.load(); }

 private:
  struct Flags {
    std::atomic<bool> running{false};
    std::atomic<bool> cancel{false};
  };
  ExportRunner runner_;
  NowFn now_;
  std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
  std::thread thread_;
  std::shared_future<void> finished_;
};

void publish_export_state(UiPort* ui, ExportState state);

}  // namespace velmora::worker
