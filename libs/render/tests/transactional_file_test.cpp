#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "transactional_file.hpp"
#include "velmora/core/log.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::render {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "velmora_render::transactional_file";

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

std::string read_file(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return "<unreadable: " + ec.message() + ">";
  std::string text(size, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(text.data(), static_cast<std::streamsize>(size));
  return text;
}

bool is_staging_name(const std::string& name) { return name.starts_with(".velmora-export-"); }

// ".velmora-export-" then 8, 32 and 16 lowercase hex digits joined by "-".
bool has_staging_shape(const std::string& name) {
  const std::string_view prefix = ".velmora-export-";
  if (!name.starts_with(prefix)) return false;
  std::string_view rest = std::string_view(name).substr(prefix.size());
  for (const std::size_t digits : {8U, 32U, 16U}) {
    if (rest.size() < digits) return false;
    for (const char ch : rest.substr(0, digits)) {
      if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    }
    rest.remove_prefix(digits);
    if (digits != 16) {
      if (!rest.starts_with('-')) return false;
      rest.remove_prefix(1);
    }
  }
  return rest.empty();
}

class TransactionalFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outside_ = dir_ / "outside";
    fs::create_directory(outside_);
    write_file(outside_ / "keep.txt", "precious");
  }
  // Every staging directory left in the test directory.
  [[nodiscard]] std::vector<std::string> staging_dirs() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (is_staging_name(entry.path().filename().string())) out.push_back(entry.path().filename().string());
    }
    return out;
  }
  void expect_outside_intact() const { EXPECT_EQ(read_file(outside_ / "keep.txt"), "precious"); }

  velmora::test_support::TempDir temp_{"velmora-txfile"};
  const fs::path dir_ = temp_.path();
  fs::path outside_;  // stands for files the export must never touch
};

TEST_F(TransactionalFileTest, RelativeDestinationStagesBesideItAndPublishes) {
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir_);
  auto file = TransactionalFile::create("out.mp4");
  fs::current_path(old_cwd);
  ASSERT_TRUE(file.has_value()) << file.error().message();

  EXPECT_EQ(file->destination(), dir_ / "out.mp4");
  EXPECT_EQ(file->parent(), dir_);
  EXPECT_EQ(file->staging_dir().parent_path(), dir_);
  EXPECT_EQ(file->staging_file(), file->staging_dir() / "export.mp4");
  EXPECT_TRUE(file->owns_staging());
  const std::string name = file->staging_dir().filename().string();
  EXPECT_TRUE(has_staging_shape(name)) << name;
  EXPECT_EQ(name.substr(16, 8), fmt::format("{:08x}", static_cast<std::uint32_t>(::getpid())));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file->staging_file())));
  EXPECT_EQ(fs::file_size(file->staging_file()), 0U);
  EXPECT_FALSE(fs::exists(dir_ / "out.mp4"));

  write_file(file->staging_file(), "encoded movie");
  const auto published = std::move(*file).publish();
  ASSERT_TRUE(published.has_value()) << published.error().message();
  EXPECT_EQ(read_file(dir_ / "out.mp4"), "encoded movie");
  EXPECT_TRUE(staging_dirs().empty());
  EXPECT_FALSE(file->owns_staging());
}

TEST_F(TransactionalFileTest, StagingFileNameFollowsTheExtensionAsWritten) {
  const std::string ext64(64, 'x');
  const struct {
    std::string destination;
    std::string staging;
  } cases[] = {
      {"render", "export"}, {"clip.MP4", "export.MP4"},        {"a.tar.gz", "export.gz"},        {".hidden", "export"},
      {"name.", "export."}, {"x." + ext64, "export." + ext64}, {"with space.mov", "export.mov"},
  };
  for (const auto& c : cases) {
    auto file = TransactionalFile::create(dir_ / c.destination);
    ASSERT_TRUE(file.has_value()) << c.destination << ": " << file.error().message();
    EXPECT_EQ(file->staging_file().filename().string(), c.staging) << c.destination;
    EXPECT_TRUE(fs::is_regular_file(file->staging_file()));
  }
  EXPECT_TRUE(staging_dirs().empty());
}

TEST_F(TransactionalFileTest, RefusesBadDestinationsBeforeCreatingAnything) {
  fs::create_directory(dir_ / "folder");
  write_file(dir_ / "plain.mp4", "old");
  fs::create_symlink(dir_ / "plain.mp4", dir_ / "link.mp4");
  fs::create_symlink(outside_ / "new.mp4", dir_ / "dangling.mp4");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.mp4").c_str(), 0600), 0);

  const std::string not_regular = "export destination exists but is not a regular file";
  const struct {
    fs::path destination;
    IoErrorKind kind;
    std::string message;
  } cases[] = {
      {"", IoErrorKind::InvalidInput, "export destination has no file name"},
      {"/", IoErrorKind::InvalidInput, "export destination has no file name"},
      {dir_ / "folder" / "..", IoErrorKind::InvalidInput, "export destination has no file name"},
      {dir_ / "folder/", IoErrorKind::InvalidInput, "export destination has no file name"},
      {dir_ / "folder" / ".", IoErrorKind::InvalidInput, "export destination file name is not a single path component"},
      {dir_ / ("x." + std::string(65, 'e')), IoErrorKind::InvalidInput, "export destination extension is too long"},
      {dir_ / "folder", IoErrorKind::InvalidInput, not_regular},
      {dir_ / "link.mp4", IoErrorKind::InvalidInput, not_regular},
      {dir_ / "dangling.mp4", IoErrorKind::InvalidInput, not_regular},
      {dir_ / "pipe.mp4", IoErrorKind::InvalidInput, not_regular},
      {dir_ / "missing" / "out.mp4", IoErrorKind::NotFound, "No such file or directory (os error 2)"},
      {dir_ / "plain.mp4" / "out.mp4", IoErrorKind::NotADirectory, "Not a directory (os error 20)"},
  };
  for (const auto& c : cases) {
    auto file = TransactionalFile::create(c.destination);
    ASSERT_FALSE(file.has_value()) << c.destination;
    EXPECT_EQ(file.error().kind(), c.kind) << c.destination;
    EXPECT_EQ(file.error().message(), c.message) << c.destination;
  }
  EXPECT_TRUE(staging_dirs().empty());
  EXPECT_FALSE(fs::exists(outside_ / "new.mp4"));
  EXPECT_EQ(read_file(dir_ / "plain.mp4"), "old");
}

TEST_F(TransactionalFileTest, ConcurrentExportsGetDistinctStagingDirectories) {
  auto a = TransactionalFile::create(dir_ / "same.mp4");
  auto b = TransactionalFile::create(dir_ / "same.mp4");
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_NE(a->staging_dir(), b->staging_dir());
  const auto counter = [](const TransactionalFile& f) {
    return std::stoull(f.staging_dir().filename().string().substr(16 + 8 + 1 + 32 + 1), nullptr, 16);
  };
  EXPECT_GT(counter(*b), counter(*a));
  EXPECT_EQ(staging_dirs().size(), 2U);

  write_file(a->staging_file(), "first");
  write_file(b->staging_file(), "second");
  ASSERT_TRUE(std::move(*a).publish().has_value());
  ASSERT_TRUE(std::move(*b).publish().has_value());
  EXPECT_EQ(read_file(dir_ / "same.mp4"), "second");
  EXPECT_TRUE(staging_dirs().empty());
}

TEST_F(TransactionalFileTest, DroppingWithoutPublishRemovesEverythingStaged) {
  write_file(dir_ / "out.mp4", "previous export");
  {
    auto file = TransactionalFile::create(dir_ / "out.mp4");
    ASSERT_TRUE(file.has_value());
    write_file(file->staging_file(), "half an export");
    // Whatever an encoder leaves beside its output, including links that
    // point elsewhere, goes with the staging directory, and only that.
    fs::create_directories(file->staging_dir() / "pass1" / "deep");
    write_file(file->staging_dir() / "pass1" / "deep" / "stats.log", "x");
    write_file(file->staging_dir() / "export.mp4.tmp", "y");
    fs::create_directory_symlink(outside_, file->staging_dir() / "to-outside");
    fs::create_symlink(outside_ / "keep.txt", file->staging_dir() / "pass1" / "keep-link");
  }
  EXPECT_TRUE(staging_dirs().empty());
  EXPECT_EQ(read_file(dir_ / "out.mp4"), "previous export");
  expect_outside_intact();
}

TEST_F(TransactionalFileTest, PublishReplacesAnExistingDestination) {
  write_file(dir_ / "out.mkv", "old take");
  auto file = TransactionalFile::create(dir_ / "out.mkv");
  ASSERT_TRUE(file.has_value());
  write_file(file->staging_file(), "new take");
  ASSERT_TRUE(std::move(*file).publish().has_value());
  EXPECT_EQ(read_file(dir_ / "out.mkv"), "new take");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "out.mkv")));
  EXPECT_TRUE(staging_dirs().empty());
}

TEST_F(TransactionalFileTest, RefusedPublishLeavesDestinationAndRemovesStaging) {
  const std::string not_regular_dest = "export destination exists but is not a regular file";
  const std::string not_regular_staging = "export staging path is not a regular file after encoding";
  const struct {
    const char* name;
    std::function<void(const TransactionalFile&)> tamper;
    IoErrorKind kind;
    std::string message;
    bool destination_replaced;  // the destination is no longer the old file
  } cases[] = {
      {"staging file removed", [](const TransactionalFile& f) { fs::remove(f.staging_file()); }, IoErrorKind::NotFound,
       "No such file or directory (os error 2)", false},
      {"staging file replaced by a directory",
       [](const TransactionalFile& f) {
         fs::remove(f.staging_file());
         fs::create_directory(f.staging_file());
       },
       IoErrorKind::InvalidInput, not_regular_staging, false},
      {"staging file replaced by a link to a file elsewhere",
       [this](const TransactionalFile& f) {
         fs::remove(f.staging_file());
         fs::create_symlink(outside_ / "keep.txt", f.staging_file());
       },
       IoErrorKind::InvalidInput, not_regular_staging, false},
      {"staging file replaced by a pipe",
       [](const TransactionalFile& f) {
         fs::remove(f.staging_file());
         ASSERT_EQ(::mkfifo(f.staging_file().c_str(), 0600), 0);
       },
       IoErrorKind::InvalidInput, not_regular_staging, false},
      {"destination turned into a directory",
       [](const TransactionalFile& f) {
         fs::remove(f.destination());
         fs::create_directory(f.destination());
       },
       IoErrorKind::InvalidInput, not_regular_dest, true},
      {"destination turned into a link to a file elsewhere",
       [this](const TransactionalFile& f) {
         fs::remove(f.destination());
         fs::create_symlink(outside_ / "keep.txt", f.destination());
       },
       IoErrorKind::InvalidInput, not_regular_dest, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path destination = dir_ / "movie.mp4";
    fs::remove_all(destination);
    write_file(destination, "old take");
    auto file = TransactionalFile::create(destination);
    ASSERT_TRUE(file.has_value());
    write_file(file->staging_file(), "new take");
    c.tamper(*file);

    const auto published = std::move(*file).publish();
    ASSERT_FALSE(published.has_value());
    EXPECT_EQ(published.error().kind(), c.kind);
    EXPECT_EQ(published.error().message(), c.message);
    EXPECT_TRUE(staging_dirs().empty());
    if (!c.destination_replaced) {
      EXPECT_EQ(read_file(destination), "old take");
    }
    expect_outside_intact();
    EXPECT_FALSE(fs::exists(outside_ / "movie.mp4"));
  }
}

TEST_F(TransactionalFileTest, StagingDirectorySwappedForALinkPublishesNothingFromElsewhere) {
  auto file = TransactionalFile::create(dir_ / "movie.mp4");
  ASSERT_TRUE(file.has_value());
  write_file(file->staging_file(), "our export");
  // Someone moves the staging directory away and puts a link to another
  // directory, holding a file of the staging file's name, in its place.
  write_file(outside_ / "export.mp4", "not ours");
  fs::rename(file->staging_dir(), dir_ / "moved-away");
  fs::create_directory_symlink(outside_, file->staging_dir());

  ASSERT_TRUE(std::move(*file).publish().has_value());
  EXPECT_EQ(read_file(dir_ / "movie.mp4"), "our export");
  EXPECT_EQ(read_file(outside_ / "export.mp4"), "not ours");
  expect_outside_intact();
  EXPECT_TRUE(staging_dirs().empty());  // the link went, not what it pointed to
}

TEST_F(TransactionalFileTest, CleanupReleasesOwnership) {
  auto file = TransactionalFile::create(dir_ / "a.mp4");
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->cleanup().has_value());
  EXPECT_FALSE(file->owns_staging());
  EXPECT_TRUE(staging_dirs().empty());
  EXPECT_TRUE(file->cleanup().has_value());

  // A staging directory someone else already removed counts as cleaned up.
  auto gone = TransactionalFile::create(dir_ / "b.mp4");
  ASSERT_TRUE(gone.has_value());
  fs::remove_all(gone->staging_dir());
  EXPECT_TRUE(gone->cleanup().has_value());
  EXPECT_FALSE(gone->owns_staging());

  // Publishing after a cleanup has nothing to publish.
  write_file(dir_ / "a.mp4", "kept");
  const auto published = std::move(*file).publish();
  ASSERT_FALSE(published.has_value());
  EXPECT_EQ(published.error().kind(), IoErrorKind::NotFound);
  EXPECT_EQ(read_file(dir_ / "a.mp4"), "kept");
}

TEST_F(TransactionalFileTest, MovingTransfersOwnership) {
  auto created = TransactionalFile::create(dir_ / "a.mp4");
  ASSERT_TRUE(created.has_value());
  const fs::path first_staging = created->staging_dir();
  std::optional<TransactionalFile> holder(std::move(*created));
  EXPECT_FALSE(created->owns_staging());
  created = std::unexpected(IoError::custom(IoErrorKind::Other, "dropped"));  // drops the moved-from value
  EXPECT_TRUE(fs::exists(first_staging));
  EXPECT_TRUE(holder->owns_staging());

  // Assigning over a value removes what it staged before.
  auto second = TransactionalFile::create(dir_ / "b.mp4");
  ASSERT_TRUE(second.has_value());
  const fs::path second_staging = second->staging_dir();
  *holder = std::move(*second);
  EXPECT_FALSE(fs::exists(first_staging));
  EXPECT_TRUE(fs::exists(second_staging));
  holder.reset();
  EXPECT_TRUE(staging_dirs().empty());
}

TEST_F(TransactionalFileTest, SyncDirectory) {
  EXPECT_TRUE(sync_directory_if_supported(dir_).has_value());
  // procfs cannot sync a directory (EINVAL): that is not a failure.
  EXPECT_TRUE(sync_directory_if_supported("/proc").has_value());

  const auto missing = sync_directory_if_supported(dir_ / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), IoErrorKind::NotFound);
  write_file(dir_ / "file", "x");
  const auto not_dir = sync_directory_if_supported(dir_ / "file");
  ASSERT_FALSE(not_dir.has_value());
  EXPECT_EQ(not_dir.error().kind(), IoErrorKind::NotADirectory);
}

// Marks a file immutable, which even root cannot remove; undone on scope exit.
class ImmutableFile {
 public:
  explicit ImmutableFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    int flags = 0;
    if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return;
    flags |= FS_IMMUTABLE_FL;
    active_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ~ImmutableFile() {
    if (active_) {
      int flags = 0;
      ::ioctl(fd_, FS_IOC_GETFLAGS, &flags);
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;
  [[nodiscard]] bool active() const { return active_; }

 private:
  int fd_;
  bool active_ = false;
};

void expect_warning(const core::log::Capture& capture, std::string_view message) {
  const auto event = capture.first(message);
  ASSERT_TRUE(event.has_value()) << message;
  EXPECT_EQ(event->level, core::log::Level::Warn);
  EXPECT_EQ(event->target, kTarget);
  EXPECT_EQ(event->field("error_kind"), "PermissionDenied");
  EXPECT_EQ(event->field("raw_os_error"), std::to_string(EPERM));
}

TEST_F(TransactionalFileTest, StagingThatCannotBeRemovedIsLoggedNotFatal) {
  const core::log::Capture capture;
  fs::path left_behind;
  {
    auto file = TransactionalFile::create(dir_ / "a.mp4");
    ASSERT_TRUE(file.has_value());
    left_behind = file->staging_dir();
    write_file(file->staging_dir() / "stuck", "x");
    const ImmutableFile stuck(file->staging_dir() / "stuck");
    if (!stuck.active()) GTEST_SKIP() << "file system cannot mark files immutable";

    write_file(file->staging_file(), "done");
    ASSERT_TRUE(std::move(*file).publish().has_value());
    EXPECT_EQ(read_file(dir_ / "a.mp4"), "done");
    expect_warning(capture, "export committed but its staging directory could not be removed");

    auto dropped = TransactionalFile::create(dir_ / "b.mp4");
    ASSERT_TRUE(dropped.has_value());
    write_file(dropped->staging_dir() / "stuck", "x");
    const ImmutableFile stuck_too(dropped->staging_dir() / "stuck");
    const auto cleaned = dropped->cleanup();
    ASSERT_FALSE(cleaned.has_value());
    EXPECT_EQ(cleaned.error().kind(), IoErrorKind::PermissionDenied);
    EXPECT_TRUE(dropped->owns_staging());
    dropped = std::unexpected(IoError::custom(IoErrorKind::Other, "dropped"));
    expect_warning(capture, "export staging cleanup failed");
  }
  EXPECT_FALSE(capture.first("export committed but its destination directory could not be synchronized"));
  EXPECT_TRUE(fs::exists(left_behind));
}

// A process id that was in use a moment ago and is not any more.
pid_t dead_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::string staging_name_of(pid_t pid, std::uint64_t id) {
  return fmt::format(".velmora-export-{:08x}-{:032x}-{:016x}", static_cast<std::uint32_t>(pid), 7U, id);
}

// Killed exports leave their staging folders; the next export into the
// folder takes away those whose process is gone and those of this process
// no live export holds, and nothing else.
TEST_F(TransactionalFileTest, ExportRemovesStagingLeftByExportsThatAreGone) {
  auto live = TransactionalFile::create(dir_ / "live.mp4");
  ASSERT_TRUE(live.has_value());
  const std::string held = live->staging_dir().filename().string();
  const pid_t gone = dead_pid();

  const std::vector<std::string> swept = {staging_name_of(gone, 1), staging_name_of(::getpid(), 2)};
  const std::vector<std::string> kept = {staging_name_of(1, 3), staging_name_of(gone, 4) + "x",
                                         ".velmora-export-" + std::to_string(gone)};
  for (const std::string& name : swept) {
    fs::create_directory(dir_ / name);
    write_file(dir_ / name / "export.mp4", std::string(1000, 'v'));
  }
  for (const std::string& name : kept) {
    fs::create_directory(dir_ / name);
    write_file(dir_ / name / "export.mp4", "someone's");
  }
  // Deeper than a staging folder ever is: not ours to judge.
  const std::string nested = staging_name_of(gone, 5);
  fs::create_directories(dir_ / nested / "sub");

  auto next = TransactionalFile::create(dir_ / "next.mp4");
  ASSERT_TRUE(next.has_value());
  std::vector<std::string> expected = kept;
  expected.push_back(held);
  expected.push_back(nested);
  expected.push_back(next->staging_dir().filename().string());
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> left = staging_dirs();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expected);
  expect_outside_intact();
}

// A folder that turns read-only during the export keeps the staging folder
// then; the next export once it is writable again takes it away.
TEST_F(TransactionalFileTest, StagingLeftByAFolderTurnedReadOnlyGoesWithTheNextExport) {
  const fs::path folder = dir_ / "exports";
  fs::create_directory(folder);
  {
    auto file = TransactionalFile::create(folder / "a.mp4");
    ASSERT_TRUE(file.has_value());
    write_file(file->staging_file(), "frames");
    const ImmutableFile read_only(folder);
    if (!read_only.active()) GTEST_SKIP() << "file system cannot mark folders immutable";
    ASSERT_FALSE(std::move(*file).publish().has_value());
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  ASSERT_EQ(left.size(), 1U);

  auto next = TransactionalFile::create(folder / "b.mp4");
  ASSERT_TRUE(next.has_value());
  EXPECT_FALSE(fs::exists(folder / left[0]));
  EXPECT_FALSE(fs::exists(folder / "a.mp4"));
}

}  // namespace
}  // namespace velmora::render
