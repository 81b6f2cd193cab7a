#include "velmora/storage/download_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "velmora/core/log.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::storage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

void write_file(const fs::path& p, std::size_t bytes, std::time_t mtime) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << std::string(bytes, 'x');
  const timespec times[2] = {{mtime, 0}, {mtime, 0}};
  ::utimensat(AT_FDCWD, p.c_str(), times, 0);
}

std::time_t mtime_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mtim.tv_sec;
}

TEST(DownloadCacheKey, Validation) {
  struct Case {
    std::string key;
    bool ok;
  };
  for (const Case& c : {
           Case{std::string(1024, 'k'), true},
           Case{std::string(1025, 'k'), false},
           Case{"", false},
           Case{"/abs", false},
           Case{"../x", false},
           Case{"stock/../x", false},
           Case{".", false},
           Case{"./x", false},
           Case{"stock//a.mp4", true},
           Case{"stock/./a.mp4", true},
           Case{"stock/a.mp4", true},
       }) {
    auto r = validated_key(c.key);
    EXPECT_EQ(r.has_value(), c.ok) << c.key.substr(0, 20);
    if (!r) {
      EXPECT_EQ(r.error().message(), "bad response: invalid download cache key");
    }
  }
  EXPECT_EQ(*validated_key("stock//a.mp4"), fs::path("stock/a.mp4"));
}

class DownloadCacheTest : public ::testing::Test {
 protected:
  TempDir dir{"download-cache"};
  fs::path root = dir / "dl";
  DownloadCache cache{root, 1000, 200ms};

  // Idle means a maintenance can start at once: no lease was left counted.
  bool idle() const { return cache.begin_maintenance(0ms).has_value(); }
};

TEST_F(DownloadCacheTest, HitOnlyRegularFilesAndRefreshesTime) {
  write_file(root / "stock" / "a.mp4", 10, 1000);
  auto hit = cache.hit("stock/a.mp4");
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, root / "stock" / "a.mp4");
  EXPECT_GT(mtime_of(*hit), 1000);
  fs::create_symlink(root / "stock" / "a.mp4", root / "stock" / "link.mp4");
  fs::create_directory_symlink(root / "stock", root / "alias");
  EXPECT_FALSE(cache.hit("stock/link.mp4"));
  EXPECT_FALSE(cache.hit("alias/a.mp4"));
  EXPECT_FALSE(cache.hit("stock/missing"));
  EXPECT_FALSE(cache.hit("../dl/stock/a.mp4"));
}

TEST_F(DownloadCacheTest, LeaseCreatesParentsAndRefusesUnsafeEntries) {
  {
    auto lease = cache.lease("sfx/deep/a.wav");
    ASSERT_TRUE(lease) << lease.error().message();
    EXPECT_EQ(lease->path(), root / "sfx" / "deep" / "a.wav");
    EXPECT_TRUE(fs::is_directory(root / "sfx" / "deep"));
    EXPECT_FALSE(idle());
  }
  EXPECT_TRUE(idle());
  write_file(root / "blocker", 1, 1);
  auto blocked = cache.lease("blocker/a.wav");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message(), "io: download cache path crosses an unsafe filesystem entry");
  EXPECT_TRUE(idle()) << "a failed lease is not counted";

  fs::create_directories(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "linked");
  DownloadCache linked(dir / "linked", 0, 200ms);
  EXPECT_EQ(linked.path_for("a").error().message(), "io: download cache root must be an absolute, real directory");
}

TEST_F(DownloadCacheTest, ConcurrentLeasesShareNewDirectories) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        auto lease = cache.lease(fmt::format("stock-thumbs/r{}/deeper/t{}.img", round, t));
        if (!lease) ++failures;
      });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0) << "round " << round;
  }
}

TEST_F(DownloadCacheTest, EvictsLeastRecentlyUsedUnprotectedFiles) {
  write_file(root / "a", 400, 100);
  write_file(root / "s" / "b", 400, 300);
  write_file(root / "c", 400, 200);
  write_file(root / "kept", 5000, 50);
  ASSERT_TRUE(cache.protect_path(root / "kept"));
  cache.enforce_quota();
  EXPECT_FALSE(fs::exists(root / "a")) << "oldest goes first, until the rest fits";
  EXPECT_TRUE(fs::exists(root / "c"));
  EXPECT_TRUE(fs::exists(root / "s" / "b"));
  EXPECT_TRUE(fs::exists(root / "kept")) << "protected files neither go nor count";

  cache.set_quota_bytes(400);
  cache.enforce_quota();
  EXPECT_FALSE(fs::exists(root / "c"));
  EXPECT_TRUE(fs::exists(root / "s" / "b")) << "a total equal to the quota stays";
  cache.set_quota_bytes(0);
  cache.enforce_quota();
  EXPECT_FALSE(fs::exists(root / "s" / "b"));
  EXPECT_TRUE(fs::is_directory(root / "s")) << "eviction leaves directories";
}

TEST_F(DownloadCacheTest, EvictionRefusesWhileBlockedOrBusy) {
  write_file(root / "a", 2000, 100);
  core::log::Capture capture;
  cache.block_destructive_operations();
  cache.enforce_quota();
  EXPECT_TRUE(capture.contains(core::log::Level::Debug, "velmora_storage::download_cache",
                               "download cache eviction blocked pending project inventory"));
  cache.allow_destructive_operations();
  {
    auto lease = cache.lease("b");
    cache.enforce_quota();
  }
  EXPECT_TRUE(capture.contains(core::log::Level::Debug, "velmora_storage::download_cache",
                               "download cache eviction skipped while files remain in use"));
  EXPECT_TRUE(fs::exists(root / "a"));
}

TEST_F(DownloadCacheTest, ClearKeepsProtectedFilesAndTheirDirectories) {
  EXPECT_EQ(*cache.clear(), DownloadClearSummary{}) << "absent root";
  write_file(root / "stock" / "a", 10, 1);
  write_file(root / "stock" / "b", 20, 1);
  write_file(root / "ai" / "x" / "c", 30, 1);
  ASSERT_TRUE(cache.protect_path(root / "stock" / "b"));
  auto summary = cache.clear();
  ASSERT_TRUE(summary) << summary.error().message();
  EXPECT_EQ(*summary, (DownloadClearSummary{40, 2, 1}));
  EXPECT_TRUE(fs::exists(root / "stock" / "b"));
  EXPECT_FALSE(fs::exists(root / "ai"));
  EXPECT_TRUE(fs::is_directory(root));

  cache.block_destructive_operations();
  auto blocked = cache.clear();
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message(), "io: download cache is protected until project media inventory completes");
}

TEST_F(DownloadCacheTest, ProtectOnlyFilesInsideRoot) {
  fs::create_directories(root / "dir");
  EXPECT_TRUE(cache.protect_path(root / "future" / "file"));
  for (const fs::path& bad : {root, dir / "elsewhere", root / "dir", root / ".." / "x", fs::path("rel/x")}) {
    auto r = cache.protect_path(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().message(), "io: download cache path crosses an unsafe filesystem entry");
  }
  EXPECT_TRUE(cache.read_protected().contains(root / "future//file/"));
}

TEST_F(DownloadCacheTest, LeaseWaitsForMaintenance) {
  std::atomic<bool> leased{false};
  std::optional<MaintenanceGuard> guard(*cache.begin_maintenance(0ms));
  std::thread t([&] {
    auto lease = cache.lease("a");
    leased = lease.has_value();
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(leased.load());
  guard.reset();
  t.join();
  EXPECT_TRUE(leased.load());
}

TEST_F(DownloadCacheTest, SwitchRootCarriesProtectionOrChangesNothing) {
  write_file(root / "stock" / "a", 10, 1);
  ASSERT_TRUE(cache.protect_path(root / "stock" / "a"));
  const fs::path next = dir / "moved";
  auto failed = cache.switch_root(next, [](const fs::path&, const fs::path&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("disk full"));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "download cache root migration failed: disk full");
  EXPECT_EQ(cache.root(), root);

  {
    auto lease = cache.lease("busy");
    auto busy = cache.switch_root(
        next, [](const fs::path&, const fs::path&) -> std::expected<void, std::string> { return {}; });
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().kind, DownloadCacheSwitchErrorKind::Busy);
  }
  auto moved =
      cache.switch_root(next, [](const fs::path& from, const fs::path& to) -> std::expected<void, std::string> {
        fs::rename(from, to);
        return {};
      });
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(cache.root(), next);
  EXPECT_TRUE(cache.read_protected().contains(next / "stock" / "a"));
  EXPECT_EQ(cache.switch_root(next, {}).error().kind, DownloadCacheSwitchErrorKind::AlreadyActive);
  EXPECT_EQ(cache.switch_root("/", {}).error().kind, DownloadCacheSwitchErrorKind::FilesystemRoot);
  cache.block_destructive_operations();
  EXPECT_EQ(cache.switch_root(dir / "other", {}).error().kind, DownloadCacheSwitchErrorKind::Blocked);
}

}  // namespace
}  // namespace velmora::storage
