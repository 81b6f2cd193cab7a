#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "velmora/jobs/job_manager.hpp"

namespace velmora::jobs {
namespace {

Job job(std::uint64_t id, JobState state = JobState::Running, bool accepts_cancel = true) {
  Job j;
  j.id = id;
  j.label = "job " + std::to_string(id);
  j.detail = "detail";
  j.outputs = {{"file", "/tmp/out.mp4"}};
  j.progress = 0.5F;
  j.started = std::chrono::steady_clock::now();
  j.cancellable = accepts_cancel;
  j.state = state;
  j.accepts_cancel = accepts_cancel;
  return j;
}

std::vector<std::uint64_t> ids(const std::vector<JobSnapshot>& snapshots) {
  std::vector<std::uint64_t> out;
  for (const auto& s : snapshots) out.push_back(s.id);
  return out;
}

TEST(JobManager, NewRegistryIsEmpty) {
  JobManager jobs;
  EXPECT_TRUE(jobs.snapshot().empty());
  EXPECT_FALSE(jobs.get(1).has_value());
  EXPECT_FALSE(jobs.cancel(1));
}

TEST(JobManager, SnapshotListsNewestFirstWhateverTheInsertionOrder) {
  JobManager jobs;
  EXPECT_TRUE(jobs.insert(job(2)));
  EXPECT_TRUE(jobs.insert(job(3)));
  EXPECT_TRUE(jobs.insert(job(1)));
  EXPECT_EQ(ids(jobs.snapshot()), (std::vector<std::uint64_t>{3, 2, 1}));
}

TEST(JobManager, InsertRefusesATakenId) {
  JobManager jobs;
  ASSERT_TRUE(jobs.insert(job(4)));
  Job again = job(4, JobState::Done);
  again.label = "other";
  EXPECT_FALSE(jobs.insert(again));
  ASSERT_TRUE(jobs.get(4));
  EXPECT_EQ(jobs.get(4)->label, "job 4");
  EXPECT_EQ(jobs.snapshot().size(), 1U);
}

TEST(JobManager, GetCopiesEveryField) {
  JobManager jobs;
  const Job original = job(7, JobState::Queued);
  ASSERT_TRUE(jobs.insert(original));
  const auto found = jobs.get(7);
  ASSERT_TRUE(found);
  const JobSnapshot expected{
      original.label,    original.detail, original.outputs,     original.progress,         original.started,
      original.finished, original.id,     original.cancellable, original.cancel_requested, original.state};
  EXPECT_EQ(*found, expected);
  EXPECT_FALSE(jobs.get(6).has_value());
  EXPECT_FALSE(jobs.get(8).has_value());
}

TEST(JobManager, CancelActsOnlyOnLiveJobsThatAcceptIt) {
  struct Case {
    JobState state;
    bool accepts;
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {JobState::Queued, true, true},   {JobState::Running, true, true},    {JobState::Done, true, false},
      {JobState::Failed, true, false},  {JobState::Cancelled, true, false}, {JobState::Running, false, false},
      {JobState::Queued, false, false},
  };
  for (const Case& c : cases) {
    JobManager jobs;
    Job j = job(1, c.state, c.accepts);
    const CancelToken token = j.cancel_token;
    ASSERT_TRUE(jobs.insert(std::move(j)));
    EXPECT_EQ(jobs.cancel(1), c.cancelled) << job_state_name(c.state) << " " << c.accepts;
    EXPECT_EQ(token->load(), c.cancelled);
    EXPECT_EQ(jobs.get(1)->cancel_requested, c.cancelled);
    EXPECT_EQ(jobs.get(1)->state, c.state);  // cancellation is cooperative
  }
}

TEST(JobManager, SecondCancelOfARunningJobIsAcceptedAgain) {
  JobManager jobs;
  ASSERT_TRUE(jobs.insert(job(1)));
  EXPECT_TRUE(jobs.cancel(1));
  EXPECT_TRUE(jobs.cancel(1));
  EXPECT_FALSE(jobs.cancel(2));
}

TEST(JobManager, CopiesShareOneRegistry) {
  JobManager jobs;
  JobManager handle = jobs;
  EXPECT_TRUE(handle.same_registry(jobs));
  EXPECT_FALSE(JobManager().same_registry(jobs));
  ASSERT_TRUE(handle.insert(job(9)));
  EXPECT_TRUE(jobs.get(9).has_value());
  EXPECT_TRUE(jobs.cancel(9));
  EXPECT_TRUE(handle.get(9)->cancel_requested);
}

TEST(JobManager, ThreadsListAndCancelConcurrently) {
  JobManager jobs;
  for (std::uint64_t id = 1; id <= 64; ++id) ASSERT_TRUE(jobs.insert(job(id)));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([handle = jobs, t]() mutable {
      for (std::uint64_t id = 1; id <= 64; ++id) {
        if (id % 4 == static_cast<std::uint64_t>(t)) handle.cancel(id);
        (void)handle.snapshot();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const auto& s : jobs.snapshot()) EXPECT_TRUE(s.cancel_requested) << s.id;
}

TEST(JobState, NamesAreTheWordsTheToolsShow) {
  EXPECT_EQ(job_state_name(JobState::Queued), "queued");
  EXPECT_EQ(job_state_name(JobState::Running), "running");
  EXPECT_EQ(job_state_name(JobState::Done), "done");
  EXPECT_EQ(job_state_name(JobState::Failed), "failed");
  EXPECT_EQ(job_state_name(JobState::Cancelled), "cancelled");
}

}  // namespace
}  // namespace velmora::jobs
