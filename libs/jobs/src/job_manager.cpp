#include "velmora/jobs/job_manager.hpp"

#include <algorithm>
#include <utility>

namespace velmora::jobs {

namespace {

JobSnapshot snapshot_of(const Job& job) {
  return JobSnapshot{job.label,    job.detail, job.outputs,     job.progress,         job.started,
                     job.finished, job.id,     job.cancellable, job.cancel_requested, job.state};
}

template <class Jobs>
auto find_job(Jobs& jobs, std::uint64_t id) {
  const auto it =
      std::lower_bound(jobs.begin(), jobs.end(), id, [](const Job& j, std::uint64_t key) { return j.id < key; });
  return (it != jobs.end() && it->id == id) ? it : jobs.end();
}

}  // namespace

std::string_view job_state_name(JobState state) {
  switch (state) {
    case JobState::Queued: return "queued";
    case JobState::Running: return "running";
    case JobState::Done: return "done";
    case JobState::Failed: return "failed";
    case JobState::Cancelled: return "cancelled";
  }
  return "queued";
}

JobManager::JobManager() : shared_(std::make_shared<Shared>()) {}

std::optional<JobSnapshot> JobManager::get(std::uint64_t id) const {
  const std::lock_guard lock(shared_->mutex);
  const auto& jobs = shared_->inner.jobs;
  const auto it = find_job(jobs, id);
  if (it == jobs.end()) return std::nullopt;
  return snapshot_of(*it);
}

std::vector<JobSnapshot> JobManager::snapshot() const {
  const std::lock_guard lock(shared_->mutex);
  const auto& jobs = shared_->inner.jobs;
  std::vector<JobSnapshot> out;
  out.reserve(jobs.size());
  for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) out.push_back(snapshot_of(*it));
  return out;
}

bool JobManager::cancel(std::uint64_t id) {
  const std::lock_guard lock(shared_->mutex);
  auto& jobs = shared_->inner.jobs;
  const auto it = find_job(jobs, id);
  if (it == jobs.end()) return false;
  const bool live = it->state == JobState::Queued || it->state == JobState::Running;
  if (!live || !it->accepts_cancel) return false;
  if (it->cancel_token) it->cancel_token->store(true, std::memory_order_release);
  it->cancel_requested = true;
  return true;
}

bool JobManager::insert(Job job) {
  const std::lock_guard lock(shared_->mutex);
  auto& jobs = shared_->inner.jobs;
  const auto at =
      std::lower_bound(jobs.begin(), jobs.end(), job.id, [](const Job& j, std::uint64_t key) { return j.id < key; });
  if (at != jobs.end() && at->id == job.id) return false;
  if (!job.cancel_token) job.cancel_token = std::make_shared<std::atomic<bool>>(false);
  jobs.insert(at, std::move(job));
  return true;
}

}  // namespace velmora::jobs
