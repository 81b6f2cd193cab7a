#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "velmora/core/log.hpp"
#include "worker/handle.hpp"
#include "worker/worker_loop.hpp"
#include "worker_fixture.hpp"

namespace velmora::worker {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Running {
  explicit Running(ExportRunner runner = {}) {
    WorkerStart start;
    start.make_renderer = [state = renderer]() -> engine::RendererResult {
      return std::make_unique<testing::FakeRenderer>(state);
    };
    start.sink.ui = ui;
    auto [proxy_tx, proxy_rx] = core::channel<ProxyMsg>();
    start.sink.proxies = std::move(proxy_tx);
    proxies.emplace(std::move(proxy_rx));
    start.drafts = drafts;
    start.export_runner = std::move(runner);
    auto spawned = PreviewWorker::spawn(std::move(start));
    if (!spawned) throw std::runtime_error(spawned.error());
    worker = std::move(*spawned);
  }
  std::shared_ptr<testing::FakeRendererState> renderer = std::make_shared<testing::FakeRendererState>();
  std::shared_ptr<testing::RecordingUi> ui = std::make_shared<testing::RecordingUi>();
  std::shared_ptr<testing::FakeDrafts> drafts = std::make_shared<testing::FakeDrafts>();
  std::optional<core::Receiver<ProxyMsg>> proxies;
  std::unique_ptr<PreviewWorker> worker;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PreviewWorker, StartsWithTheEmptyProjectAndAnswersRequests) {
  Running w;
  EXPECT_EQ(w.worker->session().rate_num, 24U);
  EXPECT_EQ(w.worker->session().duration_ticks, 0);
  auto handle = w.worker->handle();
  std::atomic<bool> cancel{false};
  EXPECT_EQ(handle.preview_cache_stats_with_cancel(cancel), (PreviewCacheStats{0, 0}));
  auto snapshot = handle.snapshot_project();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->name, "untitled");
  EXPECT_GE(w.ui->locked([&] { return w.ui->projections.size(); }), 1U);
}

TEST(PreviewWorker, EngineFailureFailsTheStartAndIsLogged) {
  core::log::Capture capture;
  WorkerStart start;
  start.make_renderer = []() -> engine::RendererResult {
    return std::unexpected(render::RenderError::unsupported("no GPU here"));
  };
  auto spawned = PreviewWorker::spawn(std::move(start));
  ASSERT_FALSE(spawned);
  EXPECT_EQ(spawned.error(), "receiving on an empty and disconnected channel");
  const auto exited = capture.find([](const auto& e) { return e.message.rfind("preview worker exited: ", 0) == 0; });
  EXPECT_EQ(exited.size(), 1U);
}

// Start-up launches the worker, loads the window meanwhile, then takes the
// reply; a start-up abandoned in between must not leave the worker behind.
TEST(PreviewWorker, ALaunchedWorkerAnswersLaterOrEndsWhenAbandoned) {
  const auto start = [](std::shared_ptr<testing::FakeRendererState> state) {
    WorkerStart out;
    out.make_renderer = [state]() -> engine::RendererResult {
      std::this_thread::sleep_for(50ms);  // a GPU context takes a while
      return std::make_unique<testing::FakeRenderer>(state);
    };
    return out;
  };
  auto launched = PreviewWorker::launch(start(std::make_shared<testing::FakeRendererState>()));
  ASSERT_TRUE(launched);
  auto worker = std::move(*launched).wait();
  ASSERT_TRUE(worker) << worker.error();
  EXPECT_EQ((*worker)->session().rate_num, 24U);
  std::atomic<bool> cancel{false};
  EXPECT_TRUE((*worker)->handle().preview_cache_stats_with_cancel(cancel));

  core::log::Capture capture;
  {
    auto abandoned = PreviewWorker::launch(start(std::make_shared<testing::FakeRendererState>()));
    ASSERT_TRUE(abandoned);
  }  // joined here: the worker found its starter gone
  EXPECT_TRUE(capture.first("preview worker exited: sending on a disconnected channel"));
}

TEST(WorkerHandle, PausedWorkerMakesCallsTimeOutOrCancelWithoutRunningThem) {
  Running w;
  auto handle = w.worker->handle();
  handle.short_limit = 100ms;
  handle.long_limit = 150ms;
  std::atomic<bool> cancel{false};
  auto guard = handle.begin_project_maintenance_with_cancel(cancel);
  ASSERT_TRUE(guard) << guard.error();
  EXPECT_EQ(guard->project.name, "untitled");

  EXPECT_EQ(handle.preview_cache_stats_with_cancel(cancel).error(),
            "preview cache stats request timed out while still queued after 100 ms");
  EXPECT_FALSE(handle.snapshot_project(100ms));  // bounded: the UI thread never hangs on it
  EXPECT_EQ(handle.import_media_rpc_with_cancel("/nowhere.mp4", cancel).error(),
            "import media request timed out before worker claim; not started after 150 ms");
  std::atomic<bool> later{false};
  std::thread canceller([&] {
    std::this_thread::sleep_for(30ms);
    later = true;
  });
  EXPECT_EQ(handle.save_project_rpc_with_cancel(std::nullopt, later).error(),
            "save project request cancelled before worker claim; not started");
  canceller.join();
  std::atomic<bool> already{true};
  EXPECT_EQ(handle.open_project_rpc_with_cancel("/x", already).error(),
            "open project request cancelled before worker claim; not started");
  EXPECT_EQ(handle.clear_preview_cache_with_cancel(already).error(), "preview cache clear request was cancelled");

  guard->release();
  handle.short_limit = 5s;
  EXPECT_TRUE(handle.preview_cache_stats_with_cancel(cancel));
  // The withdrawn import never ran.
  auto snapshot = handle.snapshot_project();
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(snapshot->media.empty());
}

TEST(WorkerHandle, MaintenancePauseEndingWithARefreshAsksForProxiesAgain) {
  Running w;
  auto handle = w.worker->handle();
  std::atomic<bool> cancel{false};
  testing::TempDirFile video("velmora-maint", "a.mp4");
  testing::write_file(video.path());
  ASSERT_TRUE(handle.import_media_rpc_with_cancel(video.path(), cancel));
  while (w.proxies->try_recv()) {
  }
  {
    auto guard = handle.begin_project_maintenance_with_cancel(cancel);
    ASSERT_TRUE(guard);
  }  // plain resume: nothing is asked again
  ASSERT_TRUE(handle.preview_cache_stats_with_cancel(cancel));
  EXPECT_FALSE(w.proxies->try_recv());
  {
    auto guard = handle.begin_project_maintenance_with_cancel(cancel);
    ASSERT_TRUE(guard);
    guard->action = ProjectMaintenanceResumeAction::ResumeAndRefreshProxies;
  }
  ASSERT_TRUE(handle.preview_cache_stats_with_cancel(cancel));
  EXPECT_TRUE(w.proxies->try_recv());
  std::atomic<bool> set{true};
  EXPECT_EQ(handle.begin_project_maintenance_with_cancel(set).error(),
            "project maintenance request was cancelled before worker claim");
}

TEST(WorkerHandle, SendersTranslateSpeedPresetsAndRefuseNegativeIndices) {
  auto [tx, rx] = core::channel<WorkerMsg>();
  WorkerHandle handle(std::move(tx));
  core::log::Capture capture;
  handle.set_speed_curve("3", "  normal ");
  handle.set_speed_curve("3", "no such ramp");
  handle.set_speed_curve_point("3", -1, 1.0F);
  handle.set_speed_curve_point("3", 2, 1.5F);
  auto first = rx.try_recv();
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->is<msg::SetSpeedCurve>());
  EXPECT_FALSE(std::get<msg::SetSpeedCurve>(first->value).curve);
  auto second = rx.try_recv();
  ASSERT_TRUE(second);
  EXPECT_EQ(std::get<msg::SetSpeedCurvePoint>(second->value).index, 2U);
  EXPECT_FALSE(rx.try_recv());
  EXPECT_TRUE(capture.first("set-speed-curve ignored: unknown preset"));
  EXPECT_TRUE(capture.first("set-speed-curve-point ignored: negative index"));
}

TEST(PreviewWorker, ShutdownSavesPendingEditsAndLaterCallsReportTheWorkerGone) {
  testing::TempDirFile file("velmora-shutdown");
  Running w;
  {
    auto handle = w.worker->handle();
    std::atomic<bool> cancel{false};
    ASSERT_TRUE(handle.save_project_rpc_with_cancel(file.path(), cancel));
    handle.send(msg::SetAgentRules{"typed just before quitting"});
  }
  EXPECT_TRUE(w.worker->shutdown());
  EXPECT_NE(slurp(file.path()).find("typed just before quitting"), std::string::npos);
}

TEST(PreviewWorker, ShutdownStopsABusyScrubWhileAHandleIsStillHeld) {
  Running w;
  // The UI side keeps its handle and keeps scrubbing while the program stops.
  std::atomic<bool> scrubbing{true};
  std::atomic<int> refused{0};
  std::thread ui([&, handle = w.worker->handle()]() mutable {
    for (std::int64_t tick = 0; scrubbing; ++tick) {
      if (!handle.send(msg::RenderFrame{tick % 240})) ++refused;
      std::this_thread::sleep_for(200us);
    }
  });
  const auto rendered = [&] {
    std::lock_guard lock(w.renderer->mutex);
    return w.renderer->times.size();
  };
  while (rendered() < 20) std::this_thread::sleep_for(1ms);
  core::log::Capture capture;
  EXPECT_TRUE(w.worker->shutdown());
  EXPECT_FALSE(capture.first("preview worker did not stop within 2000 ms; leaving it running"));
  const std::size_t after_stop = rendered();
  // The held handle's sends fail from now on.
  const auto limit = std::chrono::steady_clock::now() + 2s;
  while (refused == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
  scrubbing = false;
  ui.join();
  EXPECT_GT(refused.load(), 0);
  EXPECT_EQ(rendered(), after_stop);
}

TEST(PreviewWorker, ShutdownCancelsAndJoinsARunningExport) {
  std::atomic<bool> progressed{false};
  ExportRunner slow = [&](const models::Project&, const fs::path&, const render::ExportSettings&,
                          const render::ExportProgress& progress) -> std::expected<std::uint64_t, render::RenderError> {
    for (std::uint64_t i = 0;; ++i) {
      if (!progress(i, 1000000)) return std::unexpected(render::RenderError(render::render_error::Cancelled{}));
      progressed = true;
      std::this_thread::sleep_for(1ms);
    }
  };
  Running w(slow);
  auto ui = w.ui;
  w.worker->handle().send(msg::StartExport{ExportRequest{"/tmp/velmora-never.mp4", std::nullopt, std::nullopt}});
  while (!progressed) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(w.worker->shutdown());
  EXPECT_EQ(ui->locked([&] { return ui->exports.back().status_text; }), "Export cancelled");
  auto handle = w.worker->handle();
  std::atomic<bool> cancel{false};
  EXPECT_EQ(handle.import_media_rpc_with_cancel("/a.mp4", cancel).error(),
            "import media request failed: preview worker is not running; not started");
  EXPECT_FALSE(handle.snapshot_project());
}

}  // namespace
}  // namespace velmora::worker
