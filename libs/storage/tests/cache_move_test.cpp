#include "velmora/storage/cache_move.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "velmora/testing/temp_dir.hpp"

namespace velmora::storage {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The list of leftovers a failed move must not leave beside the destination.
bool has_temporaries(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().starts_with(".velmora-storage-relocation-")) return true;
  }
  return false;
}

class CacheMove : public ::testing::Test {
 protected:
  TempDir dir{"storage-move"};
  fs::path source = dir / "old" / "proxies";
  fs::path destination = dir / "new" / "deep" / "proxies";
  int persist_calls = 0;
  PersistStep persist_ok = [this]() -> std::expected<void, std::string> {
    ++persist_calls;
    EXPECT_TRUE(fs::exists(destination / "a.bin")) << "persist runs once the data is in place";
    return {};
  };

  void SetUp() override {
    fs::create_directories(source / "sub");
    std::ofstream(source / "a.bin") << "aaaa";
    std::ofstream(source / "sub" / "b.bin") << "bb";
    fs::create_symlink("sub/b.bin", source / "rel-link");
  }

  void expect_source_intact() const {
    EXPECT_EQ(read(source / "a.bin"), "aaaa");
    EXPECT_EQ(read(source / "sub" / "b.bin"), "bb");
    EXPECT_EQ(fs::read_symlink(source / "rel-link"), fs::path("sub/b.bin"));
  }

  // The real calls, except that renaming the source reports EXDEV, as a move
  // to another filesystem does.
  MoveSystem cross_device() const {
    MoveSystem s = MoveSystem::real();
    const fs::path src = source;
    s.rename = [src](const fs::path& from, const fs::path& to) -> std::error_code {
      if (from == src) return std::make_error_code(std::errc::cross_device_link);
      return MoveSystem::real().rename(from, to);
    };
    return s;
  }
};

TEST_F(CacheMove, SameFilesystemRenames) {
  auto moved = relocate_cache(source, destination, {}, persist_ok);
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_FALSE(moved->used_copy_fallback);
  EXPECT_EQ(moved->usage.files, 3U);
  EXPECT_EQ(persist_calls, 1);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(read(destination / "sub" / "b.bin"), "bb");
}

TEST_F(CacheMove, RefusalsComeBeforeAnythingMoves) {
  fs::create_directories(dir / "exists");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  fs::create_directory_symlink(source, dir / "into-source");
  fs::create_directory_symlink(source, dir / "linked-source");
  struct Case {
    fs::path from;
    fs::path to;
    const char* message;
  };
  for (const Case& c : {
           Case{source, source / "inner", "relocation source and destination must not overlap"},
           Case{source, source, "relocation source and destination must not overlap"},
           Case{source, dir / "into-source" / "x", "relocation source and destination must not overlap"},
           Case{source, dir / "exists", "relocation destination already exists"},
           Case{source, dir / "dangling", "operation root must not be a symbolic link"},
           Case{dir / "missing", dir / "dest", "relocation source does not exist"},
           Case{dir / "linked-source", dir / "dest", "operation root must not be a symbolic link"},
       }) {
    auto r = relocate_cache(c.from, c.to, {}, persist_ok);
    ASSERT_FALSE(r) << c.to;
    EXPECT_EQ(r.error().message(), c.message);
  }
  EXPECT_EQ(persist_calls, 0);
  expect_source_intact();
}

TEST_F(CacheMove, CrossDeviceCopiesCompleteTree) {
  auto moved = relocate_cache(source, destination, {}, persist_ok, cross_device());
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_TRUE(moved->used_copy_fallback);
  EXPECT_EQ(moved->usage.files, 3U);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(read(destination / "a.bin"), "aaaa");
  EXPECT_EQ(read(destination / "sub" / "b.bin"), "bb");
  EXPECT_EQ(fs::read_symlink(destination / "rel-link"), fs::path("sub/b.bin")) << "relative links stay relative";
  EXPECT_FALSE(has_temporaries(destination.parent_path()));
}

TEST_F(CacheMove, AcrossRealFilesystems) {
  struct stat a {
  }, b{};
  if (::stat("/dev/shm", &b) != 0 || ::stat(dir.path().c_str(), &a) != 0 || a.st_dev == b.st_dev) {
    GTEST_SKIP() << "no second filesystem";
  }
  const fs::path target = fs::path("/dev/shm") / fmt::format("velmora-move-test-{}", ::getpid()) / "proxies";
  destination = target;
  auto moved = relocate_cache(source, target, {}, persist_ok);
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_TRUE(moved->used_copy_fallback);
  EXPECT_EQ(read(target / "sub" / "b.bin"), "bb");
  EXPECT_FALSE(fs::exists(source));
  fs::remove_all(target.parent_path());
}

TEST_F(CacheMove, CrossDeviceFailuresLeaveSourceIntact) {
  ::mkfifo((source / "pipe").c_str(), 0600);
  auto pipe = relocate_cache(source, destination, {}, persist_ok, cross_device());
  ASSERT_FALSE(pipe);
  EXPECT_EQ(pipe.error().message(), "copy fallback encountered an unsupported file type");
  fs::remove(source / "pipe");

  int checks = 0;
  auto cancel = relocate_cache(
      source, destination, [&] { return ++checks > 12; }, persist_ok, cross_device());
  ASSERT_FALSE(cancel);
  EXPECT_EQ(cancel.error().message(), "storage operation cancelled");

  MoveSystem install_fails = cross_device();
  install_fails.rename = [](const fs::path&, const fs::path&) {
    return std::make_error_code(std::errc::cross_device_link);
  };
  auto install = relocate_cache(source, destination, {}, persist_ok, install_fails);
  ASSERT_FALSE(install);
  EXPECT_EQ(install.error().message().rfind("install copied cache directory failed:", 0), 0U);

  EXPECT_EQ(persist_calls, 0);
  expect_source_intact();
  EXPECT_FALSE(fs::exists(destination));
  EXPECT_FALSE(has_temporaries(destination.parent_path()));
}

TEST_F(CacheMove, PersistFailureUndoesEitherRoad) {
  for (bool cross : {false, true}) {
    const MoveSystem system = cross ? cross_device() : MoveSystem::real();
    auto failed = relocate_cache(
        source, destination, {}, [] { return std::expected<void, std::string>(std::unexpected("disk full")); }, system);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "persisting relocated cache failed: disk full");
    auto thrown = relocate_cache(
        source, destination, {}, []() -> std::expected<void, std::string> { throw std::runtime_error("x"); }, system);
    ASSERT_FALSE(thrown);
    EXPECT_EQ(thrown.error().message(), "persisting relocated cache failed: persistence callback panicked");
    expect_source_intact();
    EXPECT_FALSE(fs::exists(destination)) << "cross device: " << cross;
  }
}

TEST_F(CacheMove, FailedUndoAndFailedCleanupAreReported) {
  MoveSystem rollback_fails = MoveSystem::real();
  const fs::path src = source;
  rollback_fails.rename = [src](const fs::path& from, const fs::path& to) -> std::error_code {
    if (to == src) return std::make_error_code(std::errc::io_error);
    return MoveSystem::real().rename(from, to);
  };
  auto both = relocate_cache(
      source, destination, {}, [] { return std::expected<void, std::string>(std::unexpected("no")); }, rollback_fails);
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error().kind(), StorageErrorKind::PersistAndRollbackFailed);
  EXPECT_EQ(both.error().message().rfind(
                "persisting relocated cache failed: no; rollback failed: roll back cache rename failed:", 0),
            0U)
      << both.error().message();
  EXPECT_EQ(read(destination / "a.bin"), "aaaa") << "the data is still whole at the destination";
  fs::rename(destination, source);

  MoveSystem cleanup_fails = cross_device();
  cleanup_fails.remove_path = [src](const fs::path& p) -> StorageResult<void> {
    if (p == src)
      return std::unexpected(
          StorageError::io("remove cleanup entry", std::make_error_code(std::errc::permission_denied)));
    return remove_path_if_exists(p);
  };
  auto committed = relocate_cache(source, destination, {}, persist_ok, cleanup_fails);
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().kind(), StorageErrorKind::OldCacheCleanupFailed);
  ASSERT_TRUE(committed.error().outcome().has_value());
  EXPECT_TRUE(committed.error().outcome()->used_copy_fallback);
  EXPECT_EQ(persist_calls, 1);
  expect_source_intact();
  EXPECT_EQ(read(destination / "a.bin"), "aaaa");
}

TEST(TemporarySibling, CounterAdvancesByOne) {
  TempDir dir("storage-tmp");
  auto a = create_temporary_sibling(dir.path());
  const std::uint64_t first = last_temporary_id();
  auto b = create_temporary_sibling(dir.path());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(last_temporary_id(), first + 1);
  EXPECT_EQ(b->filename().string(), fmt::format(".velmora-storage-relocation-{}-{}.tmp", ::getpid(), first + 1));
}

}  // namespace
}  // namespace velmora::storage
