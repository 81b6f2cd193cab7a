#include "velmora/storage/cache_ops.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "fake_ui.hpp"

namespace velmora::storage {
namespace {

using namespace std::chrono_literals;
using testing::FakeUiLoop;

TEST(BoundedMessage, CountsCharactersNotBytes) {
  EXPECT_EQ(bounded_message(std::string(240, 'a')), std::string(240, 'a'));
  EXPECT_EQ(bounded_message(std::string(241, 'a')), std::string(240, 'a') + "\u2026");
  std::string accents;
  for (int i = 0; i < 241; ++i) accents += "\u00e9";
  std::string expected;
  for (int i = 0; i < 240; ++i) expected += "\u00e9";
  EXPECT_EQ(bounded_message(accents), expected + "\u2026");
  EXPECT_EQ(bounded_error("preview cache is unavailable", "x"), "preview cache is unavailable: x");
}

TEST(OperationGate, WaitsCancelsAndRefuses) {
  OperationGate gate;
  CancelFlag cancel{true};
  EXPECT_EQ(gate.acquire(cancel).error(), "cancelled while waiting for another cache operation");
  cancel = false;
  {
    auto held = gate.acquire(cancel);
    ASSERT_TRUE(held);
    EXPECT_EQ(gate.acquire(cancel, 60ms, 10ms).error(), "another cache operation did not finish in time");
    EXPECT_EQ(gate.try_with([] { return 1; }).error(), "a cache operation is in progress; settings were not saved");
    std::thread canceller([&] {
      std::this_thread::sleep_for(30ms);
      cancel = true;
    });
    EXPECT_EQ(gate.acquire(cancel, 5s, 10ms).error(), "cancelled while waiting for another cache operation");
    canceller.join();
    cancel = false;
  }
  EXPECT_EQ(*gate.try_with([] { return 7; }), 7);
  EXPECT_THROW((void)gate.try_with([]() -> int { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_EQ(gate.acquire(cancel).error(), "cache operation gate is unavailable");
  EXPECT_EQ(gate.try_with([] { return 1; }).error(),
            "cache operation coordination is unavailable; settings were not saved");
}

class UiRequests : public ::testing::Test {
 protected:
  CancelFlag cancel{false};
  std::atomic<int> runs{0};
  // Last, so its loop thread is joined before the members its tasks touch go.
  std::shared_ptr<FakeUiLoop> ui = std::make_shared<FakeUiLoop>();
  void TearDown() override { ui->wait_idle(); }

  CacheResult<int> ask(std::chrono::milliseconds work = 0ms, std::thread::id thread = {},
                       std::chrono::milliseconds limit = kUiLimit) {
    UiRequest<int> request;
    auto posted = dispatch_ui<int>(ui, thread == std::thread::id{} ? ui->id() : thread, request, [this, work] {
      ++runs;
      std::this_thread::sleep_for(work);
      return CacheResult<int>(42);
    });
    if (!posted) return std::unexpected(posted.error());
    return wait_for_ui_response(*request.response, cancel, *request.claim, limit, 5ms);
  }
};

TEST_F(UiRequests, AnswersFromTheUiThread) {
  EXPECT_EQ(*ask(), 42);
  EXPECT_EQ(ask(0ms, std::this_thread::get_id()).error(), "the Velmora window is closed");
  ui->window_open = false;
  EXPECT_EQ(ask().error(), "the Velmora window is closed");
  ui->window_open = true;
  ui->refuse_posts = true;
  EXPECT_EQ(ask().error(), "the Velmora event loop is unavailable");
  ui->refuse_posts = false;
  ui->drop_tasks = true;
  EXPECT_EQ(ask().error(), "the cache UI response channel closed");
  EXPECT_EQ(runs.load(), 1);
}

TEST_F(UiRequests, AbandonedRequestsNeverRun) {
  ui->stall(true);
  EXPECT_EQ(ask(0ms, {}, 50ms).error(), "the Velmora UI did not respond to the cache operation in time");
  cancel = true;
  EXPECT_EQ(ask(0ms, {}, 1s).error(), "cancelled while waiting for cache statistics");
  ui->stall(false);
  cancel = false;
  EXPECT_EQ(*ask(), 42);
  EXPECT_EQ(runs.load(), 1) << "only the last request ran";
}

TEST_F(UiRequests, ClaimedWorkIsWaitedForDespiteCancel) {
  // The cancel arrives once the UI thread has started the work.
  UiRequest<int> request;
  ASSERT_TRUE(dispatch_ui<int>(ui, ui->id(), request, [this] {
    cancel = true;
    std::this_thread::sleep_for(30ms);
    return CacheResult<int>(42);
  }));
  EXPECT_EQ(*wait_for_ui_response(*request.response, cancel, *request.claim, 5s, 5ms), 42);
  cancel = false;

  std::promise<void> started;
  std::promise<void> release;
  UiRequest<int> slow;
  ASSERT_TRUE(dispatch_ui<int>(ui, ui->id(), slow, [&, done = release.get_future().share()] {
    started.set_value();
    done.wait();
    return CacheResult<int>(1);
  }));
  started.get_future().wait();
  EXPECT_EQ(wait_for_ui_response(*slow.response, cancel, *slow.claim, 50ms, 5ms).error(),
            "the cache UI operation started but did not finish in time");
  release.set_value();
}

}  // namespace
}  // namespace velmora::storage
