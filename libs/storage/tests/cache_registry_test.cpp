#include "velmora/storage/cache_registry.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "registry_fakes.hpp"
#include "velmora/core/json_write.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/storage/cache_presentation.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::storage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;
using namespace testing;

void write_file(const fs::path& p, std::size_t bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << std::string(bytes, 'x');
}

class Registry : public ::testing::Test {
 protected:
  TempDir dir{"storage-registry"};
  fs::path root = dir / "data";
  fs::path drafts = root / "projects";
  fs::path settings_path = dir / "config.toml";
  SharedStorageLayout layout{*StorageLayout::create(root)};
  std::shared_ptr<FakePreviewWorker> worker = std::make_shared<FakePreviewWorker>();
  std::shared_ptr<FakeImageCaches> images = std::make_shared<FakeImageCaches>();
  std::shared_ptr<FakeSettingsFile> settings = std::make_shared<FakeSettingsFile>();
  std::shared_ptr<DownloadCache> downloads = std::make_shared<DownloadCache>(root / "download-cache", 1 << 20, 200ms);
  CancelFlag cancel{false};
  std::shared_ptr<FakeUiLoop> ui = std::make_shared<FakeUiLoop>();
  CacheRegistry registry = make_registry(MoveSystem::real());

  CacheRegistry make_registry(MoveSystem move) {
    return CacheRegistry(CacheRegistryParts{worker, layout, ui->id(), ui, images, downloads,
                                            std::make_shared<OperationGate>(),
                                            UserFolders{drafts, dir / ".velmora", dir.path()}, settings, move});
  }
  void TearDown() override { ui->wait_idle(); }

  void save_draft(const std::string& id, const ProjectSpec& refs) {
    fs::create_directories(drafts / id);
    ASSERT_TRUE(models::project_file::save_to_file(make_project(refs), drafts / id / "project.velmora"));
  }
  MoveSystem cross_device() const {
    MoveSystem s = MoveSystem::real();
    s.rename = [](const fs::path& from, const fs::path& to) -> std::error_code {
      if (from.filename().string().starts_with(".velmora-storage-relocation-"))
        return MoveSystem::real().rename(from, to);
      return std::make_error_code(std::errc::cross_device_link);
    };
    return s;
  }
};

TEST_F(Registry, SnapshotAllListsTwelveCachesInTableOrder) {
  write_file(root / "proxies" / "p1", 100);
  write_file(root / "luts" / "a" / "b.cube", 7);
  auto all = registry.snapshot_all(cancel);
  ASSERT_TRUE(all) << all.error();
  ASSERT_EQ(all->size(), kCacheCount);
  for (std::size_t i = 0; i < kCacheCount; ++i) EXPECT_EQ((*all)[i].cache_id, cache_id_at(i));
  EXPECT_EQ((*all)[0].bytes, 3000U);
  EXPECT_EQ((*all)[0].entries, 3U);
  EXPECT_EQ((*all)[1].entries, 2U);
  EXPECT_EQ((*all)[2].bytes, 400U);
  EXPECT_EQ((*all)[3].bytes, 100U);
  EXPECT_EQ((*all)[4].bytes, 100U);
  EXPECT_EQ((*all)[4].files, 1U);
  EXPECT_EQ((*all)[9].files, 1U);
  EXPECT_EQ((*all)[7].files, 0U) << "a cache never created measures zero";
  EXPECT_EQ(*core::json::to_compact(to_json((*all)[0])),
            R"({"bytes":3000,"cache_id":"preview_frames","entries":3,"files":0,"kind":"memory",)"
            R"("label":"Preview frames","tier":"disposable"})");
  EXPECT_EQ(*core::json::to_compact(to_json((*all)[4])),
            fmt::format(R"({{"bytes":100,"cache_id":"proxies","entries":0,"files":1,"kind":"disk",)"
                        R"("label":"Proxies","path":"{}","tier":"disposable"}})",
                        (root / "proxies").string()));

  ui->window_open = false;
  EXPECT_EQ(registry.snapshot_all(cancel).error(), "the Velmora window is closed");
}

TEST_F(Registry, ClearsMemoryAndDiskCaches) {
  write_file(root / "proxies" / "a", 10);
  write_file(root / "proxies" / "d" / "b", 20);
  auto proxies = registry.clear(CacheId::Proxies, cancel);
  ASSERT_TRUE(proxies) << proxies.error();
  EXPECT_EQ(proxies->removed_bytes, 30U);
  EXPECT_EQ(proxies->removed_files, 2U);
  ASSERT_TRUE(proxies->cache);
  EXPECT_EQ(proxies->cache->files, 0U);
  EXPECT_TRUE(fs::is_directory(root / "proxies"));

  auto frames = registry.clear(CacheId::PreviewFrames, cancel);
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->removed_entries, 3U);
  auto films = registry.clear(CacheId::TimelineFilmstrips, cancel);
  ASSERT_TRUE(films);
  EXPECT_EQ(films->removed_bytes, 400U);
  EXPECT_EQ(images->films.images, 0U);

  write_file(root / "luts" / "a.cube", 5);
  for (CacheId id : {CacheId::Luts, CacheId::Lottie, CacheId::Templates}) {
    EXPECT_EQ(registry.clear(id, cancel).error(),
              "cache clearing is unavailable because projects may reference its files");
  }
  EXPECT_TRUE(fs::exists(root / "luts" / "a.cube"));
  cancel = true;
  EXPECT_EQ(registry.clear(CacheId::Proxies, cancel).error(), "cancelled while waiting for another cache operation");
}

TEST_F(Registry, DownloadClearKeepsWhatProjectsUse) {
  const fs::path dl = root / "download-cache";
  write_file(dl / "stock" / "saved.mp4", 100);
  write_file(dl / "stock" / "open.mp4", 50);
  write_file(dl / "stock" / "unused.mp4", 7);
  save_draft("18c5a3f2b10-0", {{(dl / "stock" / "saved.mp4").string()}});
  std::ofstream(drafts / "stray.txt") << "leftover";  // must not block the clear
  worker->open_project = make_project({{(dl / "stock" / "open.mp4").string()}});

  auto cleared = registry.clear(CacheId::Download, cancel);
  ASSERT_TRUE(cleared) << cleared.error();
  EXPECT_EQ(cleared->removed_bytes, 7U);
  EXPECT_EQ(cleared->removed_files, 1U);
  EXPECT_TRUE(fs::exists(dl / "stock" / "saved.mp4"));
  EXPECT_TRUE(fs::exists(dl / "stock" / "open.mp4"));
  EXPECT_FALSE(downloads->destructive_operations_blocked());
  EXPECT_EQ(worker->resumed.load(), worker->paused.load());
}

TEST_F(Registry, DownloadClearRefusesOnIncompleteInventory) {
  const fs::path dl = root / "download-cache";
  write_file(dl / "stock" / "a.mp4", 100);
  fs::create_directories(drafts / "18c5a3f2b10-0");
  std::ofstream(drafts / "18c5a3f2b10-0" / "project.velmora") << "{ broken";
  EXPECT_EQ(registry.clear(CacheId::Download, cancel).error(),
            "saved project media inventory is incomplete; download clear was refused");
  EXPECT_TRUE(fs::exists(dl / "stock" / "a.mp4"));
  EXPECT_TRUE(downloads->destructive_operations_blocked());
  EXPECT_EQ(worker->resumed.load(), 1);
}

TEST_F(Registry, ClearRefusesCacheDirectoriesHoldingUserFolders) {
  StorageLayout moved = layout.snapshot().layout;
  ASSERT_TRUE(moved.set_override(CacheId::Analysis, drafts));
  SharedStorageLayout bad(moved);
  CacheRegistry reg(CacheRegistryParts{worker, bad, ui->id(), ui, images, downloads, std::make_shared<OperationGate>(),
                                       UserFolders{drafts, dir / ".velmora", dir.path()}, settings,
                                       MoveSystem::real()});
  save_draft("18c5a3f2b10-0", {});
  auto r = reg.clear(CacheId::Analysis, cancel);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("cache path for analysis must not overlap the drafts folder"), std::string::npos)
      << r.error();
  EXPECT_TRUE(fs::exists(drafts / "18c5a3f2b10-0" / "project.velmora"));
}

TEST_F(Registry, ApprovalDetailAndPath) {
  EXPECT_EQ(registry.clear_approval_detail(CacheId::PreviewFrames),
            "Cache: Preview frames\nLocation: In-memory only\n\nClearing runs immediately and cannot be undone from "
            "Velmora.");
  EXPECT_EQ(registry.clear_approval_detail(CacheId::Luts),
            "Cache: LUTs\n\nClearing is blocked because existing projects may reference files in this cache.");
  EXPECT_NE(registry.clear_approval_detail(CacheId::Download).find((root / "download-cache").string()),
            std::string::npos);
  EXPECT_EQ(*registry.cache_path(CacheId::Catalog), root / "catalog-cache");
  EXPECT_EQ(registry.cache_path(CacheId::PreviewFrames).error(), "memory cache has no disk path");
}

TEST_F(Registry, RelocationMovesDataSettingsAndLayout) {
  write_file(root / "proxies" / "p", 10);
  auto first = registry.relocate(CacheId::Proxies, dir / "elsewhere" / "proxies", settings_path, cancel);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->generation, 1U);
  EXPECT_EQ(first->files, 1U);
  EXPECT_FALSE(first->used_copy_fallback);
  EXPECT_TRUE(fs::exists(dir / "elsewhere" / "proxies" / "p"));
  EXPECT_EQ(settings->saved_paths["proxies"], dir / "elsewhere" / "proxies");
  EXPECT_EQ(layout.resolve(CacheId::Proxies), dir / "elsewhere" / "proxies");
  EXPECT_EQ(worker->rebinds.load(), 1) << "the worker re-binds its proxies on resume";
  ASSERT_TRUE(first->cache);

  auto second =
      make_registry(cross_device()).relocate(CacheId::Analysis, dir / "far" / "analysis", settings_path, cancel);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->generation, 2U);
  EXPECT_TRUE(second->used_copy_fallback);
  EXPECT_EQ(worker->paused.load(), worker->resumed.load());
}

TEST_F(Registry, FailedRelocationChangesNothing) {
  write_file(root / "catalog-cache" / "c.json", 10);
  const auto layout_before = layout.snapshot();
  auto expect_unchanged = [&](const std::string& what) {
    EXPECT_TRUE(fs::exists(root / "catalog-cache" / "c.json")) << what;
    EXPECT_FALSE(fs::exists(dir / "new" / "catalog")) << what;
    EXPECT_TRUE(settings->saved_paths.empty()) << what;
    EXPECT_EQ(layout.snapshot().generation, layout_before.generation) << what;
    EXPECT_EQ(layout.snapshot().layout, layout_before.layout) << what;
    EXPECT_EQ(worker->paused.load(), worker->resumed.load()) << what;
  };
  const fs::path dest = dir / "new" / "catalog";
  for (bool cross : {true, false}) {
    CacheRegistry reg = make_registry(cross ? cross_device() : MoveSystem::real());
    settings->fail_save = true;
    auto save = reg.relocate(CacheId::Catalog, dest, settings_path, cancel);
    ASSERT_FALSE(save);
    EXPECT_NE(save.error().find("persisting relocated cache failed: storage settings could not be saved"),
              std::string::npos)
        << save.error();
    expect_unchanged("save failure");
    settings->fail_save = false;

    ::mkfifo((root / "catalog-cache" / "pipe").c_str(), 0600);
    auto copy = reg.relocate(CacheId::Catalog, dest, settings_path, cancel);
    fs::remove(root / "catalog-cache" / "pipe");
    if (cross) {
      ASSERT_FALSE(copy);
      EXPECT_NE(copy.error().find("copy fallback encountered an unsupported file type"), std::string::npos);
      expect_unchanged("copy failure");
    } else {
      ASSERT_TRUE(copy) << "a rename moves a pipe like anything else";
      break;
    }

    worker->cancel_on_pause = &cancel;
    auto cancelled = reg.relocate(CacheId::Catalog, dest, settings_path, cancel);
    worker->cancel_on_pause = nullptr;
    cancel = false;
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(cancelled.error().ends_with("cancelled before inventorying project references")) << cancelled.error();
    expect_unchanged("cancel");

    settings->fail_load = true;
    EXPECT_EQ(reg.relocate(CacheId::Catalog, dest, settings_path, cancel).error(),
              "cache relocation could not load the current settings");
    settings->fail_load = false;
    expect_unchanged("load failure");
  }
}

TEST_F(Registry, RelocationRefusals) {
  fs::create_directories(dir / "exists");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  struct Case {
    CacheId id;
    fs::path to;
    std::string message;
  };
  for (const Case& c : {
           Case{CacheId::PreviewFrames, dir / "x", "memory cache cannot be relocated"},
           Case{CacheId::Proxies, dir / "exists", "cache relocation destination already exists"},
           Case{CacheId::Proxies, dir / "dangling",
                "cache relocation layout failed filesystem validation: operation root must not be a symbolic link"},
           Case{CacheId::Proxies, root / "proxies" / "inner",
                "cache relocation source and destination must not overlap"},
           Case{CacheId::Proxies, root / "analysis" / "p",
                "cache relocation destination is unsafe: cache paths for proxies and analysis must not overlap"},
           Case{CacheId::Proxies, drafts / "cache",
                "cache relocation destination is unsafe: cache path for proxies must not overlap the drafts folder"},
       }) {
    auto r = registry.relocate(c.id, c.to, settings_path, cancel);
    ASSERT_FALSE(r) << c.to;
    EXPECT_EQ(r.error(), c.message);
  }
  write_file(root / "luts" / "a.cube", 3);
  worker->open_project = make_project({{}, {(root / "luts" / "a.cube").string()}});
  auto luts = registry.relocate(CacheId::Luts, dir / "luts2", settings_path, cancel);
  ASSERT_FALSE(luts);
  EXPECT_TRUE(luts.error().ends_with("project files reference this cache; cache relocation was refused"))
      << luts.error();
  EXPECT_TRUE(fs::exists(root / "luts" / "a.cube"));
  EXPECT_EQ(layout.snapshot().generation, 0U);
}

TEST_F(Registry, DownloadRelocationSwitchesTheLiveCache) {
  const fs::path dl = root / "download-cache";
  write_file(dl / "stock" / "a.mp4", 10);
  ASSERT_TRUE(downloads->protect_path(dl / "stock" / "a.mp4"));
  {
    auto lease = downloads->lease("stock/b.mp4");
    auto busy = registry.relocate(CacheId::Download, dir / "dl2", settings_path, cancel);
    ASSERT_FALSE(busy);
    EXPECT_TRUE(busy.error().ends_with("download cache root switching timed out while cache files were in use"))
        << busy.error();
    EXPECT_EQ(downloads->root(), dl);
  }
  auto moved = registry.relocate(CacheId::Download, dir / "dl2", settings_path, cancel);
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(downloads->root(), dir / "dl2");
  EXPECT_TRUE(downloads->read_protected().contains(dir / "dl2" / "stock" / "a.mp4"));
  EXPECT_EQ(settings->saved_paths["download"], dir / "dl2");
}

TEST_F(Registry, SettingsPageWork) {
  write_file(root / "proxies" / "p", 1536);
  auto cleared = clear_cache_and_refresh(registry, CacheId::Proxies, cancel);
  EXPECT_EQ(cleared.status, "Cleared Proxies: removed 1.5 KiB and 1 file.");
  ASSERT_TRUE(cleared.rows);
  EXPECT_EQ((*cleared.rows)[4].size, "0 B");
  auto refused = clear_cache_and_refresh(registry, CacheId::Luts, cancel);
  EXPECT_EQ(refused.status, "cache clearing is unavailable because projects may reference its files");
  EXPECT_TRUE(refused.rows) << "rows are refreshed after a refusal too";
  auto moved = relocate_cache_and_refresh(registry, CacheId::Catalog, dir / "cat", settings_path, cancel);
  EXPECT_EQ(moved.status, fmt::format("Moved Catalog to {}: 0 B in 0 files.", (dir / "cat").string()));
  EXPECT_EQ((*moved.rows)[8].path, (dir / "cat").string());
}

TEST_F(Registry, QuotaWorkProtectsTheOpenProjectFirst) {
  const fs::path dl = root / "download-cache";
  write_file(dl / "stock" / "used.mp4", 100);
  write_file(dl / "stock" / "old.mp4", 100);
  downloads->set_quota_bytes(0);
  protect_project_and_enforce_quota(*downloads, make_project({{(dl / "stock" / "used.mp4").string()}}),
                                    layout.snapshot().layout);
  EXPECT_TRUE(fs::exists(dl / "stock" / "used.mp4"));
  EXPECT_FALSE(fs::exists(dl / "stock" / "old.mp4"));

  write_file(dl / "stock" / "other.mp4", 100);
  protect_project_and_enforce_quota(*downloads, make_project({{"relative.mp4"}}), layout.snapshot().layout);
  EXPECT_TRUE(fs::exists(dl / "stock" / "other.mp4")) << "an incomplete inventory evicts nothing";
  EXPECT_TRUE(downloads->destructive_operations_blocked());
}

}  // namespace
}  // namespace velmora::storage
