#pragma once
// The registry of background jobs that several threads can list, inspect
// and cancel. `JobManager` is a cheap handle; copies share one registry,
// which lives as long as its last handle. Every operation holds the
// registry's one lock only for its own short search or copy.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::jobs {

enum class JobState : std::uint8_t { Queued, Running, Done, Failed, Cancelled };

// "queued", "running", "done", "failed", "cancelled": the words the
// assistant's job tools show.
[[nodiscard]] std::string_view job_state_name(JobState state);

struct JobOutput {
  std::string key;
  std::string value;

  friend bool operator==(const JobOutput&, const JobOutput&) = default;
};

using Instant = std::chrono::steady_clock::time_point;
// Raised by cancel; the running job polls it.
using CancelToken = std::shared_ptr<std::atomic<bool>>;

struct Job {
  std::string label;   // the job's name for display
  std::string detail;  // a line of detail for display
  std::vector<JobOutput> outputs;
  std::optional<float> progress;
  Instant started;
  std::optional<Instant> finished;
  std::uint64_t id = 0;
  bool cancellable = false;
  bool cancel_requested = false;
  JobState state = JobState::Queued;
  CancelToken cancel_token = std::make_shared<std::atomic<bool>>(false);
  bool accepts_cancel = false;  // cancel acts only while this is set
};

// A copy of a job without its token and its cancel switch.
struct JobSnapshot {
  std::string label;
  std::string detail;
  std::vector<JobOutput> outputs;
  std::optional<float> progress;
  Instant started;
  std::optional<Instant> finished;
  std::uint64_t id = 0;
  bool cancellable = false;
  bool cancel_requested = false;
  JobState state = JobState::Queued;

  friend bool operator==(const JobSnapshot&, const JobSnapshot&) = default;
};

using JobListener = std::shared_ptr<std::function<void(const JobSnapshot&)>>;

class JobManager {
 public:
  // A handle to a new, empty registry.
  JobManager();

  // The job with this id, or nothing.
  [[nodiscard]] std::optional<JobSnapshot> get(std::uint64_t id) const;
  // Every job, newest (highest id) first.
  [[nodiscard]] std::vector<JobSnapshot> snapshot() const;
  // Registers a cancellation request for a queued or running job that
  // accepts one: raises its token and marks it. False in every other case,
  // and then nothing changes. The job itself must notice the token.
  bool cancel(std::uint64_t id);

  // Puts a job into the registry in id order. False, with nothing changed,
  // when a job with its id is already there.
  bool insert(Job job);

  // Whether two handles share one registry.
  [[nodiscard]] bool same_registry(const JobManager& other) const { return shared_ == other.shared_; }

 private:
  struct Inner {
    std::vector<Job> jobs;  // sorted by id, ids unique
    std::vector<JobListener> listeners;
  };
  struct Shared {
    std::atomic<std::uint64_t> next_id{1};
    std::mutex mutex;  // the job registry lock
    Inner inner;
  };

  std::shared_ptr<Shared> shared_;
};

}  // namespace velmora::jobs
