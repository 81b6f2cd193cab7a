#include "velmora/storage/cache_table.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "velmora/testing/temp_dir.hpp"

namespace velmora::storage {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

TEST(CacheId, ParsesOnlyExactStringIds) {
  EXPECT_EQ(parse_cache_id("download"), CacheId::Download);
  EXPECT_EQ(parse_cache_id("ai_models"), CacheId::AiModels);
  for (const char* bad : {"download-cache", "DOWNLOAD", " download", "", "ai-models", "catalog-cache"}) {
    EXPECT_FALSE(parse_cache_id(bad).has_value()) << bad;
    EXPECT_FALSE(cache_id_from_str(bad).has_value()) << bad;
  }
  EXPECT_EQ(fmt::format("{}", CacheId::AiModels), "ai_models");
  EXPECT_EQ(descriptor(CacheId::AiModels).subdir, "ai-models");
  for (std::size_t i = 0; i < kCacheCount; ++i) {
    EXPECT_EQ(static_cast<std::size_t>(CACHE_REGISTRY[i].id), i);
    EXPECT_EQ(CACHE_REGISTRY[i].subdir.has_value(), CACHE_REGISTRY[i].kind == CacheKind::Disk);
  }
}

TEST(StorageLayout, NormalisesRootAndResolves) {
  auto layout = StorageLayout::create("/data/x/../store");
  ASSERT_TRUE(layout) << layout.error().message();
  EXPECT_EQ(layout->root(), fs::path("/data/store"));
  EXPECT_EQ(layout->resolve(CacheId::Download), fs::path("/data/store/download-cache"));
  ASSERT_TRUE(layout->set_override(CacheId::Proxies, "/elsewhere/p"));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(layout->resolve(cache_id_at(i)).has_value());
  EXPECT_EQ(layout->resolve(CacheId::Proxies), fs::path("/elsewhere/p"));
}

TEST(StorageLayout, RefusesBadRoots) {
  struct Case {
    const char* root;
    const char* message;
  };
  for (const Case& c :
       {Case{"", "dangerous storage path: path is empty"}, Case{"relative/x", "storage root must be absolute"},
        Case{"/a/..", "dangerous storage path: filesystem root is not allowed"}}) {
    auto layout = StorageLayout::create(c.root);
    ASSERT_FALSE(layout) << c.root;
    EXPECT_EQ(layout.error().message(), c.message);
  }
}

TEST(StorageLayout, OverridesMustStayDisjoint) {
  auto layout = *StorageLayout::create("/data/store");
  struct Case {
    CacheId id;
    const char* path;
    const char* message;  // empty: accepted
  };
  for (const Case& c : {
           Case{CacheId::Proxies, "/data/store/proxies", ""},
           Case{CacheId::Proxies, "/data/store", "cache paths for proxies and analysis must not overlap"},
           Case{CacheId::Proxies, "/data/store/analysis/p", "cache paths for proxies and analysis must not overlap"},
           Case{CacheId::Analysis, "/data/store", "cache paths for analysis and proxies must not overlap"},
           Case{CacheId::PreviewFrames, "/x", "cache preview_frames has no disk path"},
           Case{CacheId::Luts, "rel", "cache override must be absolute"},
       }) {
    StorageLayout copy = layout;
    auto r = copy.set_override(c.id, c.path);
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(r) << c.path;
    } else {
      ASSERT_FALSE(r) << c.path;
      EXPECT_EQ(r.error().message(), c.message);
      EXPECT_EQ(copy, layout) << "a refused override changes nothing";
    }
  }
  ASSERT_TRUE(layout.set_override(CacheId::Luts, "/other/luts"));
  auto clash = layout.set_override(CacheId::Lottie, "/other/luts/inner");
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error().message(), "cache paths for lottie and luts must not overlap");
  auto second = layout.set_override(CacheId::Luts, "/other/luts2");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, fs::path("/other/luts"));
}

TEST(StorageLayout, FilesystemValidationSeesThroughLinks) {
  TempDir dir("storage-layout");
  fs::create_directories(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "alias");
  auto layout = *StorageLayout::create(dir / "root");
  ASSERT_TRUE(layout.validate_filesystem());
  ASSERT_TRUE(layout.set_override(CacheId::Luts, dir / "real" / "luts"));
  ASSERT_TRUE(layout.set_override(CacheId::Lottie, dir / "alias" / "luts" / "x"));
  auto r = layout.validate_filesystem();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "cache paths for luts and lottie must not overlap");

  auto linked = *StorageLayout::create(dir / "root2");
  fs::create_directories(dir / "root2");
  fs::create_directory_symlink(dir / "real", dir / "root2" / "proxies");
  auto l = linked.validate_filesystem();
  ASSERT_FALSE(l);
  EXPECT_EQ(l.error().message(), "operation root must not be a symbolic link");
}

TEST(StorageLayout, RefusesCachesThatSwallowUserFolders) {
  const UserFolders folders{"/home/u/.local/share/Velmora/projects", "/home/u/.velmora", "/home/u"};
  auto fine = *StorageLayout::create("/home/u/.local/share/Velmora");
  EXPECT_TRUE(ensure_layout_spares_user_folders(fine, folders)) << "the default root holds the drafts";
  struct Case {
    const char* root;
    CacheId id;
    const char* override_path;  // may be empty
    const char* fragment;
  };
  for (const Case& c : {
           Case{"/home/u", CacheId::Proxies, "", "storage root must not overlap the home folder"},
           Case{"/home", CacheId::Proxies, "", "home folder"},
           Case{"/home/u/.local/share/Velmora/projects/x", CacheId::Proxies, "", "drafts folder"},
           Case{"/srv/cache", CacheId::Download, "/home/u/.local/share/Velmora/projects",
                "cache path for download must not overlap the drafts folder"},
           Case{"/srv/cache", CacheId::Catalog, "/home/u/.velmora/catalog", "settings folder"},
           Case{"/srv/cache", CacheId::Luts, "/home/u", "cache path for luts must not overlap"},
           Case{"/srv/cache", CacheId::Luts, "/home", "cache path for luts must not overlap"},
       }) {
    auto layout = *StorageLayout::create(c.root);
    if (*c.override_path != '\0') {
      ASSERT_TRUE(layout.set_override(c.id, c.override_path));
    }
    auto r = ensure_layout_spares_user_folders(layout, folders);
    ASSERT_FALSE(r) << c.root << " " << c.override_path;
    EXPECT_NE(r.error().message().find(c.fragment), std::string::npos) << r.error().message() << " / " << c.root;
  }
  auto inside_home = *StorageLayout::create("/srv/cache");
  ASSERT_TRUE(inside_home.set_override(CacheId::Luts, "/home/u/Videos/luts"));
  EXPECT_TRUE(ensure_layout_spares_user_folders(inside_home, folders));
}

using Transition = std::function<std::expected<void, std::string>(const StorageLayout&, const StorageLayout&)>;

TEST(SharedStorageLayout, TransitionChecksGenerationAndRunsOnce) {
  SharedStorageLayout shared(*StorageLayout::create("/data/a"));
  int calls = 0;
  Transition ok = [&](const StorageLayout& current,
                      const StorageLayout& candidate) -> std::expected<void, std::string> {
    ++calls;
    EXPECT_EQ(current.root(), fs::path("/data/a"));
    EXPECT_EQ(candidate.root(), fs::path("/data/b"));
    return {};
  };
  auto first = shared.transition<std::string>(0, *StorageLayout::create("/data/b"), ok);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, 1U);
  EXPECT_EQ(shared.snapshot().generation, 1U);
  EXPECT_EQ(shared.snapshot().layout.root(), fs::path("/data/b"));

  auto stale = shared.transition<std::string>(0, *StorageLayout::create("/data/c"), ok);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message(), "stale storage layout generation: expected 0, current 1");
  EXPECT_EQ(calls, 1);

  Transition fail = [](const StorageLayout&, const StorageLayout&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("disk full"));
  };
  auto failed = shared.transition<std::string>(1, *StorageLayout::create("/data/c"), fail);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "storage layout transition failed: disk full");
  Transition throws = [](const StorageLayout&, const StorageLayout&) -> std::expected<void, std::string> {
    throw std::runtime_error("boom");
  };
  EXPECT_THROW((void)shared.transition<std::string>(1, *StorageLayout::create("/data/c"), throws), std::runtime_error);
  const auto after = shared.snapshot();
  EXPECT_EQ(after.generation, 1U);
  EXPECT_EQ(after.layout.root(), fs::path("/data/b"));
  EXPECT_EQ(shared.resolve_versioned(CacheId::Luts).second, 1U) << "the lock is usable after an exception";
}

TEST(SharedStorageLayout, TransitionWaitsForLeases) {
  SharedStorageLayout shared(*StorageLayout::create("/data/a"));
  std::atomic<bool> operation_ran{false};
  std::optional<StorageLayoutLease> lease(shared.lease());
  EXPECT_FALSE(shared.transition_waiting());
  std::thread mover([&] {
    Transition op = [&](const StorageLayout&, const StorageLayout&) -> std::expected<void, std::string> {
      operation_ran = true;
      return {};
    };
    (void)shared.transition<std::string>(0, *StorageLayout::create("/data/b"), op);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(operation_ran.load()) << "a held lease keeps the layout";
  EXPECT_TRUE(lease->transition_waiting()) << "the holder can tell that a move waits for it";
  EXPECT_EQ(lease->resolve(CacheId::Luts), fs::path("/data/a/luts"));
  lease.reset();
  mover.join();
  EXPECT_TRUE(operation_ran.load());
  EXPECT_FALSE(shared.transition_waiting());
  auto fresh = shared.lease();
  EXPECT_EQ(fresh.generation(), 1U);
  EXPECT_EQ(fresh.resolve(CacheId::Luts), fs::path("/data/b/luts"));
}

}  // namespace
}  // namespace velmora::storage
