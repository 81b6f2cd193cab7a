#include "worker/handle.hpp"

#include <algorithm>

#include "velmora/core/log.hpp"
#include "velmora/models/retiming.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kHandleTarget = "velmora_desktop::preview_worker::handle";
using Steady = std::chrono::steady_clock;
constexpr auto kSlice = std::chrono::milliseconds(25);

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

// The long form: import, open, save, new project, template.
template <class T, class Make>
RpcResult<T> request_long(core::Sender<WorkerMsg>& sender, std::string_view label, std::chrono::milliseconds limit,
                          const std::atomic<bool>& cancel, Make make) {
  const std::string cancelled = fmt::format("{} request cancelled before worker claim; not started", label);
  if (cancel.load()) return std::unexpected(cancelled);
  auto [tx, rx] = core::bounded<RpcResult<T>>(1);
  auto claim = std::make_shared<ClaimState>();
  if (!sender.send(make(std::move(tx), claim))) {
    claim->cancel();
    return std::unexpected(fmt::format("{} request failed: preview worker is not running; not started", label));
  }
  auto stopped = [&] {
    const bool withdrawn = claim->cancel();
    return std::unexpected(fmt::format("{} request failed: preview worker stopped before replying; {}", label,
                                       withdrawn ? "not started" : "outcome unknown after worker claim"));
  };
  const auto start = Steady::now();
  for (;;) {
    if (auto got = rx.try_recv())
      return std::move(*got);
    else if (got.error() == core::TryRecvError::Disconnected)
      return stopped();
    if (cancel.load() && claim->cancel()) return std::unexpected(cancelled);
    const auto elapsed = Steady::now() - start;
    if (elapsed >= limit) break;
    const auto wait = std::min<Steady::duration>(kSlice, limit - elapsed);
    auto got = rx.recv_timeout(wait);
    if (got) return std::move(*got);
    if (got.error() == core::RecvTimeoutError::Disconnected) return stopped();
  }
  if (auto got = rx.try_recv())
    return std::move(*got);
  else if (got.error() == core::TryRecvError::Disconnected)
    return stopped();
  const bool withdrawn = claim->cancel();
  return std::unexpected(fmt::format(
      "{} request timed out {} after {} ms", label,
      withdrawn ? "before worker claim; not started" : "after worker claim; outcome unknown", limit.count()));
}

// The short form: preview cache statistics and clearing.
template <class Make>
RpcResult<PreviewCacheStats> request_short(core::Sender<WorkerMsg>& sender, std::string_view label,
                                           std::chrono::milliseconds limit, const std::atomic<bool>& cancel,
                                           Make make) {
  const std::string cancelled = fmt::format("preview cache {} request was cancelled", label);
  if (cancel.load()) return std::unexpected(cancelled);
  auto [tx, rx] = core::bounded<PreviewCacheStats>(1);
  auto claim = std::make_shared<ClaimState>();
  if (!sender.send(make(std::move(tx), claim))) {
    claim->cancel();
    return std::unexpected(fmt::format("preview cache {} request failed: preview worker is not running", label));
  }
  const auto start = Steady::now();
  for (;;) {
    if (cancel.load() && claim->cancel()) return std::unexpected(cancelled);
    const auto elapsed = Steady::now() - start;
    if (elapsed >= limit) break;
    auto got = rx.recv_timeout(std::min<Steady::duration>(kSlice, limit - elapsed));
    if (got) return *got;
    if (got.error() == core::RecvTimeoutError::Disconnected) {
      claim->cancel();
      return std::unexpected(
          fmt::format("preview cache {} request failed: preview worker stopped before replying", label));
    }
  }
  const bool withdrawn = claim->cancel();
  return std::unexpected(fmt::format("preview cache {} request timed out {} after {} ms", label,
                                     withdrawn ? "while still queued" : "after the worker started it", limit.count()));
}
}  // namespace

void WorkerHandle::import(std::filesystem::path path) { send(msg::Import{std::move(path)}); }

void WorkerHandle::set_layer_styles(std::string clip, std::string block, bool on) {
  send(msg::SetLayerStyles{std::move(clip), std::move(block), on});
}

void WorkerHandle::set_speed_curve(std::string clip, std::string_view preset) {
  const std::string name = trim(preset);
  std::optional<models::Param<float>> curve;
  if (!(name.empty() || name == "none" || name == "normal")) {
    curve = models::speed_preset(name);
    if (!curve) {
      core::log::warn(kHandleTarget, "set-speed-curve ignored: unknown preset", {{"preset", name}});
      return;
    }
  }
  send(msg::SetSpeedCurve{std::move(clip), std::move(curve)});
}

void WorkerHandle::set_speed_curve_point(std::string clip, std::int32_t index, float value) {
  if (index < 0) {
    core::log::warn(kHandleTarget, "set-speed-curve-point ignored: negative index", {{"index", index}});
    return;
  }
  send(msg::SetSpeedCurvePoint{std::move(clip), static_cast<std::uint64_t>(index), value});
}

std::optional<models::Project> WorkerHandle::snapshot_project(std::chrono::milliseconds limit) {
  auto [tx, rx] = core::bounded<models::Project>(1);
  auto claim = std::make_shared<ClaimState>();
  if (!send(msg::SnapshotProject{std::move(tx), claim})) return std::nullopt;
  const auto start = Steady::now();
  for (;;) {
    const auto elapsed = Steady::now() - start;
    if (elapsed >= limit) break;
    auto got = rx.recv_timeout(std::min<Steady::duration>(kSlice, limit - elapsed));
    if (got) return std::move(*got);
    if (got.error() == core::RecvTimeoutError::Disconnected) return std::nullopt;
  }
  // Withdraw the request; if the worker already took it, a copy may still be
  // on its way.
  if (!claim->cancel()) {
    if (auto got = rx.try_recv()) return std::move(*got);
  }
  return std::nullopt;
}

std::optional<std::expected<void, std::string>> WorkerHandle::agent_apply_plan(std::shared_ptr<const AgentPlan> plan) {
  auto [tx, rx] = core::bounded<std::expected<void, std::string>>(1);
  if (!send(msg::AgentApplyPlan{std::move(plan), std::move(tx)})) return std::nullopt;
  auto got = rx.recv();
  if (!got) return std::nullopt;
  return std::move(*got);
}

RpcResult<ImportMediaRpcResult> WorkerHandle::import_media_rpc_with_cancel(std::filesystem::path path,
                                                                           const std::atomic<bool>& cancel) {
  return request_long<ImportMediaRpcResult>(sender_, "import media", long_limit, cancel, [&](auto tx, auto claim) {
    return WorkerMsg(msg::ImportMediaRpc{std::move(path), std::move(tx), std::move(claim)});
  });
}

RpcResult<OpenProjectRpcResult> WorkerHandle::open_project_rpc_with_cancel(std::filesystem::path path,
                                                                           const std::atomic<bool>& cancel) {
  return request_long<OpenProjectRpcResult>(sender_, "open project", long_limit, cancel, [&](auto tx, auto claim) {
    return WorkerMsg(msg::OpenRpc{std::move(path), std::move(tx), std::move(claim)});
  });
}

RpcResult<SaveProjectRpcResult> WorkerHandle::save_project_rpc_with_cancel(std::optional<std::filesystem::path> path,
                                                                           const std::atomic<bool>& cancel) {
  return request_long<SaveProjectRpcResult>(sender_, "save project", long_limit, cancel, [&](auto tx, auto claim) {
    return WorkerMsg(msg::SaveRpc{std::move(path), std::move(tx), std::move(claim)});
  });
}

RpcResult<NewProjectRpcResult> WorkerHandle::new_project_rpc_with_cancel(const std::atomic<bool>& cancel) {
  return request_long<NewProjectRpcResult>(sender_, "new project", long_limit, cancel, [&](auto tx, auto claim) {
    return WorkerMsg(msg::NewProjectRpc{std::move(tx), std::move(claim)});
  });
}

RpcResult<ApplyTemplateRpcResult> WorkerHandle::apply_template_rpc_with_cancel(
    std::filesystem::path path, std::vector<commands::TemplatePick> picks, const std::atomic<bool>& cancel) {
  return request_long<ApplyTemplateRpcResult>(sender_, "apply template", long_limit, cancel, [&](auto tx, auto claim) {
    return WorkerMsg(msg::ApplyTemplateRpc{std::move(path), std::move(picks), std::move(tx), std::move(claim)});
  });
}

RpcResult<PreviewCacheStats> WorkerHandle::preview_cache_stats_with_cancel(const std::atomic<bool>& cancel) {
  return request_short(sender_, "stats", short_limit, cancel, [](auto tx, auto claim) {
    return WorkerMsg(msg::CacheStatsRpc{std::move(tx), std::move(claim)});
  });
}

RpcResult<PreviewCacheStats> WorkerHandle::clear_preview_cache_with_cancel(const std::atomic<bool>& cancel) {
  return request_short(sender_, "clear", short_limit, cancel, [](auto tx, auto claim) {
    return WorkerMsg(msg::ClearPreviewCacheRpc{std::move(tx), std::move(claim)});
  });
}

std::expected<ProjectMaintenanceGuard, std::string> WorkerHandle::begin_project_maintenance_with_cancel(
    const std::atomic<bool>& cancel) {
  const std::string cancelled = "project maintenance request was cancelled before worker claim";
  if (cancel.load()) return std::unexpected(cancelled);
  auto [tx, rx] = core::bounded<models::Project>(1);
  auto [resume_tx, resume_rx] = core::bounded<ProjectMaintenanceResumeAction>(1);
  auto claim = std::make_shared<ClaimState>();
  if (!send(msg::ProjectMaintenance{std::move(tx), std::move(resume_rx), claim})) {
    claim->cancel();
    return std::unexpected("project maintenance request failed: preview worker is not running");
  }
  const std::string stopped = "project maintenance request failed: preview worker stopped before replying";
  const auto start = Steady::now();
  const auto limit = short_limit;
  for (;;) {
    if (auto got = rx.try_recv())
      return ProjectMaintenanceGuard(std::move(resume_tx), std::move(*got));
    else if (got.error() == core::TryRecvError::Disconnected)
      return std::unexpected(stopped);
    if (cancel.load() && claim->cancel()) return std::unexpected(cancelled);
    const auto elapsed = Steady::now() - start;
    if (elapsed >= limit) break;
    auto got = rx.recv_timeout(std::min<Steady::duration>(kSlice, limit - elapsed));
    if (got) return ProjectMaintenanceGuard(std::move(resume_tx), std::move(*got));
    if (got.error() == core::RecvTimeoutError::Disconnected) return std::unexpected(stopped);
  }
  if (auto got = rx.try_recv())
    return ProjectMaintenanceGuard(std::move(resume_tx), std::move(*got));
  else if (got.error() == core::TryRecvError::Disconnected)
    return std::unexpected(stopped);
  const bool withdrawn = claim->cancel();
  // Dropping both channel ends here releases a worker that claimed meanwhile.
  return std::unexpected(fmt::format("project maintenance request timed out {} after {} ms",
                                     withdrawn ? "while still queued" : "after worker claim", limit.count()));
}

void ProjectMaintenanceGuard::release() {
  if (!resume_) return;
  (void)resume_->try_send(action);
  resume_.reset();
}

bool serve_project_maintenance(const models::Project& project, core::Sender<models::Project>& reply,
                               core::Receiver<ProjectMaintenanceResumeAction>& resume, const ClaimRef& claim) {
  if (!claim || !claim->claim()) return false;
  if (!reply.send(project)) return false;
  auto action = resume.recv();
  if (!action) return false;
  return (static_cast<std::uint8_t>(*action) & 1U) != 0;
}

}  // namespace velmora::worker
