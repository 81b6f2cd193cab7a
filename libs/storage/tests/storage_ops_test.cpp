#include "velmora/storage/storage_ops.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "velmora/testing/temp_dir.hpp"

namespace velmora::storage {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

TEST(BoundedText, CutsOnCharacterBoundaries) {
  EXPECT_EQ(bounded_text(std::string(256, 'a')), std::string(256, 'a'));
  EXPECT_EQ(bounded_text(std::string(300, 'a')), std::string(253, 'a') + "...");
  // "é" is two bytes; byte 253 falls inside the one starting at 252.
  const std::string text = std::string(252, 'a') + "\xC3\xA9" + std::string(10, 'b');
  EXPECT_EQ(bounded_text(text), std::string(252, 'a') + "...");
}

TEST(NormalizeAbsolute, Cases) {
  EXPECT_EQ(*normalize_absolute("/a/./b/../c", "x", false), fs::path("/a/c"));
  EXPECT_EQ(*normalize_absolute("//a//b/", "x", false), fs::path("/a/b"));
  EXPECT_EQ(*normalize_absolute("/..", "canonical path", true), fs::path("/"));
  EXPECT_EQ(normalize_absolute("/..", "x", false).error().message(),
            "dangerous storage path: filesystem root is not allowed");
  EXPECT_EQ(normalize_absolute("", "x", false).error().message(), "dangerous storage path: path is empty");
  EXPECT_EQ(normalize_absolute("a/b", "clear root", false).error().message(), "clear root must be absolute");
}

TEST(PathsOverlap, WholeComponentsOnly) {
  EXPECT_TRUE(paths_overlap("/a/b", "/a/b/c"));
  EXPECT_TRUE(paths_overlap("/a/b/c", "/a/b/"));
  EXPECT_TRUE(paths_overlap("/a/b", "/a//b"));
  EXPECT_FALSE(paths_overlap("/a/b", "/a/bc"));
  EXPECT_FALSE(paths_overlap("/a/b", "/a/c"));
}

class CacheTree : public ::testing::Test {
 protected:
  TempDir dir{"storage-ops"};
  fs::path root = dir / "cache";
  void SetUp() override {
    fs::create_directories(root / "sub" / "deeper");
    fs::create_directories(root / "empty");
    std::ofstream(root / "a.bin") << std::string(100, 'x');
    std::ofstream(root / "sub" / "b.bin") << std::string(20, 'y');
    std::ofstream(root / "sub" / "deeper" / "c.bin") << std::string(3, 'z');
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "keep.txt") << "keep";
    fs::create_directory_symlink(dir / "outside", root / "link");
  }
  static std::uint64_t link_size(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return static_cast<std::uint64_t>(st.st_size);
  }
};

TEST_F(CacheTree, MeasureCountsFilesAndLinksWithoutFollowing) {
  auto usage = measure_disk_usage(root, {});
  ASSERT_TRUE(usage) << usage.error().message();
  EXPECT_EQ(usage->files, 4U);
  EXPECT_EQ(usage->bytes, 123U + link_size(root / "link"));
  EXPECT_EQ(*measure_disk_usage(dir / "missing", {}), DiskUsage{});
  EXPECT_EQ(measure_disk_usage(root / "link", {}).error().message(), "operation root must not be a symbolic link");
  EXPECT_EQ(measure_disk_usage(root / "a.bin", {}).error().message(), "operation root must be a directory");
  EXPECT_EQ(measure_disk_usage(root, [] { return true; }).error().message(), "storage operation cancelled");
}

TEST_F(CacheTree, ClearRemovesContentsKeepsRootAndLinkTargets) {
  const std::uint64_t expected_bytes = 123U + link_size(root / "link");
  auto removed = clear_cache(root, {});
  ASSERT_TRUE(removed) << removed.error().message();
  EXPECT_EQ(removed->files, 4U);
  EXPECT_EQ(removed->bytes, expected_bytes);
  EXPECT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(fs::is_empty(root));
  EXPECT_TRUE(fs::exists(dir / "outside" / "keep.txt")) << "a link is removed, never followed";

  auto created = clear_cache(dir / "new" / "cache", {});
  ASSERT_TRUE(created);
  EXPECT_EQ(*created, DiskUsage{});
  EXPECT_TRUE(fs::is_directory(dir / "new" / "cache"));
  fs::create_directory_symlink(dir / "outside", dir / "linked-cache");
  EXPECT_EQ(clear_cache(dir / "linked-cache", {}).error().message(), "operation root must not be a symbolic link");
}

TEST_F(CacheTree, DeepTreesNeedNoRecursion) {
  fs::path deep = root / "deep";
  std::string rel;
  for (int i = 0; i < 300; ++i) rel += "d/";
  fs::create_directories(deep / rel);
  std::ofstream(deep / rel / "f") << "1";
  auto usage = measure_disk_usage(root, {});
  ASSERT_TRUE(usage) << usage.error().message();
  EXPECT_EQ(usage->files, 5U);
  ASSERT_TRUE(remove_path_if_exists(deep));
  EXPECT_FALSE(fs::exists(deep));
  EXPECT_TRUE(remove_path_if_exists(deep)) << "absence is success";
}

TEST_F(CacheTree, FailedRemovalNamesItsStep) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  fs::permissions(root / "sub", fs::perms::owner_read | fs::perms::owner_exec);
  auto r = clear_cache(root, {});
  fs::permissions(root / "sub", fs::perms::owner_all);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message().rfind("remove cache entry failed: Permission denied", 0), 0U) << r.error().message();
}

TEST(ResolvePhysicalCacheRoot, FollowsAncestorLinksButRefusesLinkedRoot) {
  TempDir dir("storage-physical");
  fs::create_directories(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "alias");
  EXPECT_EQ(*resolve_physical_cache_root(dir / "alias" / "x" / "y"), dir.path() / "real" / "x" / "y");
  EXPECT_EQ(resolve_physical_cache_root(dir / "alias").error().message(), "operation root must not be a symbolic link");
  std::ofstream(dir / "file") << "f";
  EXPECT_EQ(resolve_physical_cache_root(dir / "file" / "x").error().message(), "operation root must be a directory");
}

}  // namespace
}  // namespace velmora::storage
