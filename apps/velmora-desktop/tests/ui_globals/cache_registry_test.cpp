// The download cache's start-up inventory of the saved drafts, the cache
// registry's checks, and the road starting and stopping audio, proxies and
// the registry with the preview worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <thread>

#include "qt_app.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/core/log.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "wiring/cache_registry.hpp"
#include "wiring/road.hpp"
#include "worker_fixture.hpp"

namespace velmora::ui {
namespace {

using namespace std::chrono_literals;

struct Caches {
  Caches() {
    auto made = storage::StorageLayout::create(dir / "cache");
    EXPECT_TRUE(made);
    layout.emplace(std::move(*made));
    downloads = *layout->resolve(storage::CacheId::Download);
    std::filesystem::create_directories(downloads / "stock");
    std::filesystem::create_directories(drafts);
  }
  // A draft folder whose project uses `media` (none: an empty project).
  void draft(const std::string& name, std::optional<std::filesystem::path> media) {
    auto project = models::Project::create(name, {30, 1});
    ASSERT_TRUE(project);
    if (media) {
      models::MediaSource source;
      source.id = models::MediaId(1);
      source.path = media->string();
      source.width = 640;
      source.height = 360;
      source.frame_rate = {30, 1};
      source.duration = {300, {30, 1}};
      project->add_media(source);
    }
    std::filesystem::create_directories(drafts / name);
    ASSERT_TRUE(models::project_file::save_to_file(*project, drafts / name / "project.velmora"));
  }
  std::filesystem::path download(const std::string& name) {
    const auto path = downloads / "stock" / name;
    std::ofstream(path) << "clip";
    return path;
  }

  test_support::TempDir dir{"velmora-registry"};
  std::optional<storage::StorageLayout> layout;
  std::filesystem::path downloads;
  std::filesystem::path drafts = dir / "projects";
};

TEST(DraftInventory, CountsWhatItFoundAndProtectsDownloads) {
  struct Row {
    const char* name;
    std::function<void(Caches&)> arrange;
    std::uint64_t loaded, skipped, protected_media;
    bool complete;
  };
  for (const Row& row : std::vector<Row>{
           {"no drafts folder", [](Caches& c) { std::filesystem::remove(c.drafts); }, 0, 0, 0, true},
           {"drafts path is a file",
            [](Caches& c) {
              std::filesystem::remove(c.drafts);
              std::ofstream(c.drafts) << "x";
            },
            0, 1, 0, false},
           {"two drafts, one using a download",
            [](Caches& c) {
              c.draft("a", c.download("one.mp4"));
              c.draft("b", std::nullopt);
            },
            2, 0, 1, true},
           {"a folder without a project, a project that is a folder, a broken file",
            [](Caches& c) {
              c.draft("good", c.download("two.mp4"));
              std::filesystem::create_directories(c.drafts / "empty");
              std::filesystem::create_directories(c.drafts / "dir" / "project.velmora");
              std::filesystem::create_directories(c.drafts / "broken");
              std::ofstream(c.drafts / "broken" / "project.velmora") << "{ not json";
              std::ofstream(c.drafts / "stray.txt") << "x";
            },
            1, 4, 1, false},
       }) {
    Caches c;
    row.arrange(c);
    storage::DownloadCache cache(c.downloads, 1 << 20);
    const DraftInventory found = take_draft_inventory(c.drafts, cache, *c.layout);
    EXPECT_EQ(found.loaded, row.loaded) << row.name;
    EXPECT_EQ(found.skipped, row.skipped) << row.name;
    EXPECT_EQ(found.protected_media, row.protected_media) << row.name;
    EXPECT_EQ(found.complete(), row.complete) << row.name;
    EXPECT_EQ(cache.read_protected().size(), row.protected_media) << row.name;
  }
}

TEST(DraftInventory, OnlyACompleteOneAllowsDestructiveWork) {
  core::log::Capture log;
  {
    Caches c;
    c.draft("a", c.download("one.mp4"));
    auto cache = start_download_cache(storage::SharedStorageLayout(*c.layout), 1 << 20, c.drafts);
    ASSERT_TRUE(cache) << cache.error();
    EXPECT_FALSE((*cache)->destructive_operations_blocked());
    EXPECT_EQ((*cache)->root(), c.downloads);
    const auto done = log.first("download cache project inventory complete");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->field("drafts"), "1");
    EXPECT_EQ(done->field("protected_media"), "1");
  }
  {
    Caches c;
    std::filesystem::create_directories(c.drafts / "broken");
    std::ofstream(c.drafts / "broken" / "project.velmora") << "[";
    auto cache = start_download_cache(storage::SharedStorageLayout(*c.layout), 1 << 20, c.drafts);
    ASSERT_TRUE(cache);
    EXPECT_TRUE((*cache)->destructive_operations_blocked());
    const auto blocked =
        log.first("download cache maintenance remains blocked because project inventory was incomplete");
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->field("skipped"), "1");
  }
}

TEST(CacheRegistryWiring, RefusesADownloadCacheOutsideTheLayout) {
  Caches c;
  const storage::SharedStorageLayout shared(*c.layout);
  worker::WorkerHandle handle(core::channel<worker::WorkerMsg>().first);
  const auto parts = [&](std::shared_ptr<storage::DownloadCache> downloads) {
    return storage::CacheRegistryParts{.worker = preview_worker_port(handle),
                                       .layout = shared,
                                       .ui_thread = std::this_thread::get_id(),
                                       .ui = ui_dispatcher(nullptr, [] { return true; }),
                                       .ui_caches = nullptr,
                                       .downloads = std::move(downloads),
                                       .operation_gate = std::make_shared<storage::OperationGate>(),
                                       .folders = {},
                                       .settings = settings_file_access()};
  };
  auto ok = build_cache_registry(parts(std::make_shared<storage::DownloadCache>(c.downloads, 1)));
  ASSERT_TRUE(ok) << ok.error();
  const auto proxies = ok->cache_path(storage::CacheId::Proxies);
  ASSERT_TRUE(proxies) << proxies.error();
  EXPECT_EQ(*proxies, *shared.resolve(storage::CacheId::Proxies));
  auto elsewhere = build_cache_registry(parts(std::make_shared<storage::DownloadCache>(c.dir / "other", 1)));
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error(), "download cache root does not match the active storage layout");
}

TEST(Road, StartsAudioProxiesAndRegistryAndStopsWithinTheBudget) {
  testing::app();
  Caches c;
  core::log::Capture log;
  auto globals = std::make_unique<GlobalHolder>();
  auto renderer = std::make_shared<worker::testing::FakeRendererState>();
  auto started = start_road(*globals, {.drafts = {c.drafts},
                                       .quit = [] {},
                                       .make_renderer = [renderer]() -> engine::RendererResult {
                                         return std::make_unique<worker::testing::FakeRenderer>(renderer);
                                       },
                                       .audio_device = "null",
                                       .storage = storage::SharedStorageLayout(*c.layout),
                                       .download_quota_bytes = 1 << 20});
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(started->audio_system->sample_rate(), 48000U);
  ASSERT_TRUE(started->cache_registry);
  ASSERT_TRUE(started->download_cache);
  ASSERT_TRUE(started->proxy_worker);

  // The settings page lists the caches from its own thread: the preview
  // worker answers for its frames, the UI thread for the image caches.
  std::atomic<bool> cancel{false};
  auto listed = std::async(std::launch::async, [&] { return started->cache_registry->snapshot_all(cancel); });
  while (listed.wait_for(2ms) != std::future_status::ready) testing::run_posted();
  const auto rows = listed.get();
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), storage::kCacheCount);
  const auto frames = std::find_if(rows->begin(), rows->end(), [](const storage::CacheSnapshot& r) {
    return r.cache_id == storage::CacheId::PreviewFrames;
  });
  ASSERT_NE(frames, rows->end());
  EXPECT_EQ(frames->kind, storage::CacheKind::Memory);
  EXPECT_FALSE(frames->path);
  auto cleared = std::async(std::launch::async, [&] {
    return started->cache_registry->clear_memory_cache(storage::CacheId::PreviewFrames, cancel);
  });
  while (cleared.wait_for(2ms) != std::future_status::ready) testing::run_posted();
  EXPECT_TRUE(cleared.get());

  // A finished proxy reaches the preview worker, which finds no such media.
  proxy_report(started->preview_slot)(77, "/gone.mp4", "/proxies/0000000000000001.mp4");
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (!log.first("proxy ignored: media left the pool while it generated") &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_TRUE(log.first("proxy ignored: media left the pool while it generated"));
  // Before the preview worker runs, a report is logged and dropped.
  proxy_report(std::make_shared<PreviewSlot>())(78, "/a.mp4", "/b.mp4");
  const auto early = log.first("proxy finished before the preview worker wired up");
  ASSERT_TRUE(early);
  EXPECT_EQ(early->field("media_id"), "78");

  globals.reset();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(stop_road(std::move(*started)));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
}

}  // namespace
}  // namespace velmora::ui
