#pragma once
// The only way other threads reach the preview worker. Fire-and-forget calls
// queue one message; request/reply calls also carry a claim state and wait in
// 25 ms slices, so a caller can give up on a request the worker has not
// started, bound its wait, and tell "not started" from "outcome unknown".

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "velmora/core/channel.hpp"
#include "worker/messages.hpp"

namespace velmora::worker {

class ProjectMaintenanceGuard;

class WorkerHandle {
 public:
  explicit WorkerHandle(core::Sender<WorkerMsg> sender) : sender_(std::move(sender)) {}

  // Queues the message; a worker that has ended drops it. False then.
  bool send(WorkerMsg message) { return sender_.send(std::move(message)).has_value(); }

  void import(std::filesystem::path path);
  // Switches one style block on (with its defaults) or off.
  void set_layer_styles(std::string clip, std::string block, bool on);
  void set_speed_curve(std::string clip, std::string_view preset);
  void set_speed_curve_point(std::string clip, std::int32_t index, float value);

  // A copy of the open project; nothing when the worker is gone or does not
  // answer within `limit` (the request is then withdrawn if still queued).
  std::optional<models::Project> snapshot_project(std::chrono::milliseconds limit = std::chrono::seconds(2));
  std::optional<std::expected<void, std::string>> agent_apply_plan(std::shared_ptr<const AgentPlan> plan);

  RpcResult<ImportMediaRpcResult> import_media_rpc_with_cancel(std::filesystem::path path,
                                                               const std::atomic<bool>& cancel);
  RpcResult<OpenProjectRpcResult> open_project_rpc_with_cancel(std::filesystem::path path,
                                                               const std::atomic<bool>& cancel);
  RpcResult<SaveProjectRpcResult> save_project_rpc_with_cancel(std::optional<std::filesystem::path> path,
                                                               const std::atomic<bool>& cancel);
  RpcResult<NewProjectRpcResult> new_project_rpc_with_cancel(const std::atomic<bool>& cancel);
  RpcResult<ApplyTemplateRpcResult> apply_template_rpc_with_cancel(std::filesystem::path path,
                                                                   std::vector<commands::TemplatePick> picks,
                                                                   const std::atomic<bool>& cancel);
  RpcResult<PreviewCacheStats> preview_cache_stats_with_cancel(const std::atomic<bool>& cancel);
  RpcResult<PreviewCacheStats> clear_preview_cache_with_cancel(const std::atomic<bool>& cancel);
  std::expected<ProjectMaintenanceGuard, std::string> begin_project_maintenance_with_cancel(
      const std::atomic<bool>& cancel);

  // Time limits, shortened by tests.
  std::chrono::milliseconds long_limit = std::chrono::seconds(30);
  std::chrono::milliseconds short_limit = std::chrono::seconds(5);

 private:
  core::Sender<WorkerMsg> sender_;
};

// While it exists the worker is paused and the holder may work on files with
// the project copy; releasing it resumes the worker with `action`.
class ProjectMaintenanceGuard {
 public:
  ProjectMaintenanceGuard(core::Sender<ProjectMaintenanceResumeAction> resume, models::Project copy)
      : resume_(std::move(resume)), project(std::move(copy)) {}
  ProjectMaintenanceGuard(ProjectMaintenanceGuard&&) noexcept = default;
  ProjectMaintenanceGuard& operator=(ProjectMaintenanceGuard&&) noexcept = default;
  ~ProjectMaintenanceGuard() { release(); }

  void release();

 private:
  std::optional<core::Sender<ProjectMaintenanceResumeAction>> resume_;

 public:
  models::Project project;
  ProjectMaintenanceResumeAction action = ProjectMaintenanceResumeAction::Resume;
};

// Worker side: claims the request and, unless the caller withdrew it, runs
// `operation` and replies. A reply nobody waits for is dropped.
template <class T, class F>
void serve_worker_rpc(RpcReply<T>& reply, const ClaimRef& claim, F&& operation) {
  if (!claim || !claim->claim()) return;
  (void)reply.send(std::forward<F>(operation)());
}

// Worker side of a maintenance pause: true when the holder asked for the
// proxies to be refreshed.
bool serve_project_maintenance(const models::Project& project, core::Sender<models::Project>& reply,
                               core::Receiver<ProjectMaintenanceResumeAction>& resume, const ClaimRef& claim);

}  // namespace velmora::worker
