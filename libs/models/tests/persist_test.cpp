#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "velmora/models/persist.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::models {
namespace {

namespace stdfs = std::filesystem;
using core::IoError;
using core::IoErrorKind;

enum class Op { Inspect, Create, Write, SetMode, Sync, Close, Rename, CreateDir, RemoveFile, RemoveDir, SyncDir };

// The real file system with failures injected at chosen calls, so that every
// step of the replacement can be made to fail on a real directory.
class FaultyFs : public StdPersistenceFs {
 public:
  // The nth call (from 1) of `op` fails with `error` without reaching the disk.
  void fail(Op op, int nth, IoError error) { faults_.insert_or_assign({op, nth}, std::move(error)); }
  void fail_always(Op op, IoError error) { always_.insert_or_assign(op, std::move(error)); }
  // Runs just before the nth call of `op`.
  void before(Op op, int nth, std::function<void()> hook) { hooks_[{op, nth}] = std::move(hook); }
  [[nodiscard]] int calls(Op op) const {
    auto it = counts_.find(op);
    return it == counts_.end() ? 0 : it->second;
  }
  // Largest number of bytes one write stores; 0 for no limit.
  std::size_t write_chunk = 0;
  // The nth write stores nothing.
  int zero_write_at = 0;

  std::expected<FileStatus, IoError> inspect(const core::PathAt& p) override {
    if (auto e = enter(Op::Inspect)) return std::unexpected(*e);
    return StdPersistenceFs::inspect(p);
  }
  std::expected<FileHandle, IoError> create_exclusive(const core::PathAt& p, std::uint32_t mode) override {
    if (auto e = enter(Op::Create)) return std::unexpected(*e);
    return StdPersistenceFs::create_exclusive(p, mode);
  }
  std::expected<std::size_t, IoError> write(FileHandle f, std::string_view bytes) override {
    if (auto e = enter(Op::Write)) return std::unexpected(*e);
    if (calls(Op::Write) == zero_write_at) return 0;
    if (write_chunk != 0) bytes = bytes.substr(0, write_chunk);
    return StdPersistenceFs::write(f, bytes);
  }
  std::expected<void, IoError> set_mode(FileHandle f, std::uint32_t mode) override {
    if (auto e = enter(Op::SetMode)) return std::unexpected(*e);
    return StdPersistenceFs::set_mode(f, mode);
  }
  std::expected<void, IoError> sync(FileHandle f) override {
    if (auto e = enter(Op::Sync)) return std::unexpected(*e);
    return StdPersistenceFs::sync(f);
  }
  std::expected<void, IoError> close(FileHandle f) override {
    // The descriptor is released even when close reports a failure.
    auto e = enter(Op::Close);
    auto r = StdPersistenceFs::close(f);
    if (e) return std::unexpected(*e);
    return r;
  }
  std::expected<void, IoError> rename(const core::PathAt& from, const core::PathAt& to) override {
    if (auto e = enter(Op::Rename)) return std::unexpected(*e);
    return StdPersistenceFs::rename(from, to);
  }
  std::expected<void, IoError> create_directory(const core::PathAt& p, std::uint32_t mode) override {
    if (auto e = enter(Op::CreateDir)) return std::unexpected(*e);
    return StdPersistenceFs::create_directory(p, mode);
  }
  std::expected<void, IoError> remove_file(const core::PathAt& p) override {
    if (auto e = enter(Op::RemoveFile)) return std::unexpected(*e);
    return StdPersistenceFs::remove_file(p);
  }
  std::expected<void, IoError> remove_directory(const core::PathAt& p) override {
    if (auto e = enter(Op::RemoveDir)) return std::unexpected(*e);
    return StdPersistenceFs::remove_directory(p);
  }
  std::expected<void, IoError> sync_directory(const core::PathAt& p) override {
    if (auto e = enter(Op::SyncDir)) return std::unexpected(*e);
    return StdPersistenceFs::sync_directory(p);
  }

 private:
  std::optional<IoError> enter(Op op) {
    const int n = ++counts_[op];
    if (auto h = hooks_.find({op, n}); h != hooks_.end()) h->second();
    if (auto f = faults_.find({op, n}); f != faults_.end()) return f->second;
    if (auto a = always_.find(op); a != always_.end()) return a->second;
    return std::nullopt;
  }

  std::map<Op, int> counts_;
  std::map<std::pair<Op, int>, IoError> faults_;
  std::map<Op, IoError> always_;
  std::map<std::pair<Op, int>, std::function<void()>> hooks_;
};

const IoError kEio = IoError::from_os(EIO);
const IoError kEacces = IoError::from_os(EACCES);
const IoError kEperm = IoError::from_os(EPERM);
const IoError kExdev = IoError::from_os(EXDEV);
const IoError kEbusy = IoError::from_os(EBUSY);
const IoError kEexist = IoError::from_os(EEXIST);

std::uint32_t current_umask() {
  const mode_t m = ::umask(0);
  ::umask(m);
  return static_cast<std::uint32_t>(m);
}

class PersistTest : public ::testing::Test {
 protected:
  void SetUp() override { dest_ = dir_ / "project.velmora"; }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken the owner's rights away; the directory goes after this.
    stdfs::permissions(dir_, stdfs::perms::owner_all, stdfs::perm_options::add, ec);
  }

  static void put(const stdfs::path& p, std::string_view contents, std::uint32_t mode = 0644) {
    {
      std::ofstream out(p, std::ios::binary | std::ios::trunc);
      out << contents;
    }
    ASSERT_EQ(::chmod(p.c_str(), static_cast<mode_t>(mode)), 0);
  }
  static std::string contents(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::uint32_t mode_of(const stdfs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0);
    return static_cast<std::uint32_t>(st.st_mode) & 07777U;
  }
  // Names in a directory, sorted.
  static std::vector<std::string> names(const stdfs::path& d) {
    std::vector<std::string> out;
    for (const auto& e : stdfs::directory_iterator(d)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  [[nodiscard]] std::vector<std::string> names() const { return names(dir_); }

  velmora::test_support::TempDir temp_{"velmora-persist"};
  const stdfs::path dir_ = temp_.path();
  stdfs::path dest_;
};

// ---- The real file system ----

TEST_F(PersistTest, CreatesAnAbsentFileWithPrivateMode) {
  ASSERT_TRUE(persist_serialized(dest_, "{}\n").has_value());
  EXPECT_EQ(contents(dest_), "{}\n");
  EXPECT_EQ(mode_of(dest_), 0600U & ~current_umask());
  EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora"));
}

TEST_F(PersistTest, ReplacesContentsAndKeepsTheDestinationMode) {
  for (std::uint32_t mode : {0644U, 0600U, 0640U, 0755U, 0444U}) {
    put(dest_, "old contents that are longer than the new ones", mode);
    ASSERT_TRUE(persist_serialized(dest_, "new").has_value()) << std::oct << mode;
    EXPECT_EQ(contents(dest_), "new");
    EXPECT_EQ(mode_of(dest_), mode) << std::oct << mode;
    EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora"));
  }
}

TEST_F(PersistTest, EmptyContentsGiveAnEmptyFile) {
  put(dest_, "old");
  FaultyFs fs;
  ASSERT_TRUE(persist_serialized(fs, dest_, "").has_value());
  EXPECT_EQ(contents(dest_), "");
  EXPECT_EQ(fs.calls(Op::Write), 0);
}

TEST_F(PersistTest, SymbolicLinkDestinationIsRefusedAndNothingIsCreated) {
  put(dir_ / "target", "keep");
  ASSERT_EQ(::symlink("target", dest_.c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  for (const stdfs::path& link : {dest_, dir_ / "dangling"}) {
    auto r = persist_serialized(link, "new");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "refusing to save through a symbolic-link project destination");
    EXPECT_EQ(r.error().kind(), IoErrorKind::InvalidInput);
  }
  EXPECT_EQ(stdfs::read_symlink(dest_), "target");
  EXPECT_EQ(contents(dir_ / "target"), "keep");
  EXPECT_THAT(names(), ::testing::ElementsAre("dangling", "project.velmora", "target"));
}

TEST_F(PersistTest, DirectoryDestinationAndMissingParentAreRefused) {
  stdfs::create_directory(dest_);
  auto dir = persist_serialized(dest_, "new");
  ASSERT_FALSE(dir.has_value());
  EXPECT_EQ(dir.error().message(), "project destination is not a regular file");
  EXPECT_EQ(dir.error().kind(), IoErrorKind::InvalidInput);

  auto missing = persist_serialized(dir_ / "missing" / "p.velmora", "new");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(),
            "could not create a temporary project file: " + IoError::from_os(ENOENT).message());
  EXPECT_EQ(missing.error().kind(), IoErrorKind::NotFound);
  EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora"));
}

TEST_F(PersistTest, BareFileNameUsesTheCurrentDirectory) {
  const stdfs::path before = stdfs::current_path();
  stdfs::current_path(dir_);
  auto sibling = unique_sibling_path("project.velmora", "tmp");
  auto saved = persist_serialized("project.velmora", "bare");
  stdfs::current_path(before);
  ASSERT_TRUE(sibling.has_value());
  EXPECT_EQ(sibling->parent_path(), ".");
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(contents(dest_), "bare");
  EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora"));
}

TEST(PersistNames, SiblingNamesAndTheirRefusals) {
  auto first = unique_sibling_path("/some/dir/project.velmora", "tmp");
  auto second = unique_sibling_path("/some/dir/project.velmora", "backup");
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  const std::string prefix = fmt::format(".velmora-project-tmp-{}-", ::getpid());
  ASSERT_EQ(first->parent_path(), "/some/dir");
  const std::string name = first->filename().string();
  ASSERT_TRUE(name.starts_with(prefix)) << name;
  const std::uint64_t n = std::stoull(name.substr(prefix.size()));
  // One counter for both tags, one step per name.
  EXPECT_EQ(second->filename().string(), fmt::format(".velmora-project-backup-{}-{}", ::getpid(), n + 1));

  EXPECT_EQ(unique_sibling_path("dir/file/.", "tmp")->parent_path(), "dir");
  EXPECT_EQ(unique_sibling_path("dir/file//", "tmp")->parent_path(), "dir");

  const std::pair<std::string_view, std::string_view> refusals[] = {
      {"", "project destination has no parent directory"},   {"/", "project destination has no parent directory"},
      {"/.", "project destination has no parent directory"}, {"dir/..", "project destination has no file name"},
      {"..", "project destination has no file name"},        {".", "project destination has no file name"},
  };
  for (const auto& [path, message] : refusals) {
    auto r = unique_sibling_path(path, "tmp");
    ASSERT_FALSE(r.has_value()) << path;
    EXPECT_EQ(r.error().message(), message) << path;
    EXPECT_EQ(r.error().kind(), IoErrorKind::InvalidInput);
  }
}

TEST(PersistNames, ContextualErrorKeepsTheKind) {
  const IoError e = contextual_error("could not sync the temporary project", kEacces);
  EXPECT_EQ(e.kind(), IoErrorKind::PermissionDenied);
  EXPECT_EQ(e.message(), "could not sync the temporary project: " + kEacces.message());
}

TEST_F(PersistTest, ConcurrentSavesLeaveOneWholeFileAndNoSiblings) {
  put(dest_, "old");
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        if (!persist_serialized(dest_, std::string(1000, static_cast<char>('a' + t)))) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_THAT(failures, ::testing::Each(0));
  const std::string final_contents = contents(dest_);
  ASSERT_EQ(final_contents.size(), 1000U);
  EXPECT_EQ(std::count(final_contents.begin(), final_contents.end(), final_contents[0]), 1000);
  EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora"));
}

// A process id that was in use a moment ago and is not any more.
pid_t dead_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A save killed before its rename leaves its temporary project; the next save
// into the folder takes away those whose process is gone, and nothing else.
TEST_F(PersistTest, SaveRemovesTemporariesOfProcessesThatAreGone) {
  put(dest_, "old");
  const pid_t gone = dead_pid();
  const std::vector<std::string> swept = {fmt::format(".velmora-project-tmp-{}-0", gone),
                                          fmt::format(".velmora-project-tmp-{}-17", gone)};
  const std::vector<std::string> kept = {
      fmt::format(".velmora-project-tmp-{}-3", ::getpid()),   // this process: a save may be under way
      ".velmora-project-tmp-1-3",                              // a live process
      fmt::format(".velmora-project-backup-{}-2", gone),      // may hold the only copy of a project
      fmt::format(".velmora-project-tmp-{}-x", gone),         // not our naming
      fmt::format(".velmora-project-tmp-{}", gone),
      fmt::format("velmora-project-tmp-{}-1", gone),
      fmt::format(".velmora-project-tmp-{}-4.txt", gone),
  };
  for (const std::string& name : swept) put(dir_ / name, "a whole project");
  for (const std::string& name : kept) put(dir_ / name, "someone's file");
  const std::string folder = fmt::format(".velmora-project-tmp-{}-9", gone);
  stdfs::create_directory(dir_ / folder);
  stdfs::create_symlink(dest_, dir_ / fmt::format(".velmora-project-tmp-{}-8", gone));

  ASSERT_TRUE(persist_serialized(dest_, "new").has_value());
  std::vector<std::string> expected = kept;
  expected.push_back("project.velmora");
  expected.push_back(folder);
  expected.push_back(fmt::format(".velmora-project-tmp-{}-8", gone));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(contents(dest_), "new");
}

// ---- Injected failures ----

struct FaultCase {
  std::string_view label;
  std::function<void(FaultyFs&)> arrange;
  std::string message;
  IoErrorKind kind;
};

// Every one of these leaves the old file exactly as it was and nothing beside it.
TEST_F(PersistTest, EachFailingStepLeavesTheOldFileAlone) {
  const std::string x = kExdev.message();
  const FaultCase cases[] = {
      {"inspect", [](FaultyFs& fs) { fs.fail(Op::Inspect, 1, kEacces); },
       "could not inspect the project destination: " + kEacces.message(), IoErrorKind::PermissionDenied},
      {"create", [](FaultyFs& fs) { fs.fail(Op::Create, 1, kEacces); },
       "could not create a temporary project file: " + kEacces.message(), IoErrorKind::PermissionDenied},
      {"write", [](FaultyFs& fs) { fs.fail(Op::Write, 2, kEio); },
       "could not write the temporary project: " + kEio.message(), kEio.kind()},
      {"write zero", [](FaultyFs& fs) { fs.zero_write_at = 1; },
       "could not write the temporary project: failed to write whole buffer", IoErrorKind::Other},
      {"set mode", [](FaultyFs& fs) { fs.fail(Op::SetMode, 1, kEperm); },
       "could not preserve project file permissions: " + kEperm.message(), IoErrorKind::PermissionDenied},
      {"sync", [](FaultyFs& fs) { fs.fail(Op::Sync, 1, kEio); },
       "could not sync the temporary project: " + kEio.message(), kEio.kind()},
      {"close", [](FaultyFs& fs) { fs.fail(Op::Close, 1, kEio); },
       "could not close the temporary project: " + kEio.message(), kEio.kind()},
      {"backup creation",
       [](FaultyFs& fs) {
         fs.fail(Op::Rename, 1, kExdev);
         fs.fail(Op::CreateDir, 1, kEacces);
       },
       "atomic project replacement failed (" + x +
           "); rollback backup creation also failed: could not create a rollback backup for the project: " +
           kEacces.message(),
       IoErrorKind::PermissionDenied},
      {"backup names exhausted",
       [](FaultyFs& fs) {
         fs.fail(Op::Rename, 1, kExdev);
         fs.fail_always(Op::CreateDir, kEexist);
       },
       "atomic project replacement failed (" + x +
           "); rollback backup creation also failed: could not allocate a unique rollback backup for the project",
       IoErrorKind::AlreadyExists},
      {"move to backup",
       [](FaultyFs& fs) {
         fs.fail(Op::Rename, 1, kExdev);
         fs.fail(Op::Rename, 2, kEbusy);
       },
       "atomic project replacement failed (" + x + "); moving the existing project to a rollback backup also failed: " +
           kEbusy.message() + "; the existing project was left in place",
       IoErrorKind::ResourceBusy},
      {"install after backup, restored",
       [](FaultyFs& fs) {
         fs.fail(Op::Rename, 1, kExdev);
         fs.fail(Op::Rename, 3, kEio);
       },
       "could not install the new project after creating a rollback backup: " + kEio.message() +
           "; the original project was restored",
       kEio.kind()},
  };
  for (const FaultCase& c : cases) {
    put(dest_, "old", 0640);
    FaultyFs fs;
    fs.write_chunk = 2;  // several writes, so that a later one can fail
    c.arrange(fs);
    auto r = persist_serialized(fs, dest_, "new contents");
    ASSERT_FALSE(r.has_value()) << c.label;
    EXPECT_EQ(r.error().message(), c.message) << c.label;
    EXPECT_EQ(r.error().kind(), c.kind) << c.label;
    EXPECT_EQ(contents(dest_), "old") << c.label;
    EXPECT_EQ(mode_of(dest_), 0640U) << c.label;
    EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora")) << c.label;
  }
}

TEST_F(PersistTest, RetriesInterruptedAndShortWritesAndTakenNames) {
  FaultyFs fs;
  fs.write_chunk = 3;
  fs.fail(Op::Write, 2, IoError::from_os(EINTR));
  fs.fail(Op::Create, 1, kEexist);
  fs.fail(Op::Create, 2, kEexist);
  ASSERT_TRUE(persist_serialized(fs, dest_, "0123456789").has_value());
  EXPECT_EQ(contents(dest_), "0123456789");
  EXPECT_EQ(fs.calls(Op::Create), 3);
  EXPECT_EQ(fs.calls(Op::Write), 5);  // four stores of at most 3 bytes and one interrupted call
  EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora"));
}

TEST_F(PersistTest, ExhaustedTemporaryNamesGiveUpAfter128) {
  put(dest_, "old");
  FaultyFs fs;
  fs.fail_always(Op::Create, kEexist);
  auto r = persist_serialized(fs, dest_, "x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "could not allocate a unique temporary project file");
  EXPECT_EQ(r.error().kind(), IoErrorKind::AlreadyExists);
  EXPECT_EQ(fs.calls(Op::Create), 128);
  EXPECT_EQ(contents(dest_), "old");
  EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora"));
}

TEST_F(PersistTest, DestinationTurnedIntoALinkMeanwhileIsRefused) {
  put(dest_, "old");
  put(dir_ / "target", "keep");
  FaultyFs fs;
  fs.before(Op::Inspect, 2, [&] {
    stdfs::remove(dest_);
    stdfs::create_symlink("target", dest_);
  });
  auto r = persist_serialized(fs, dest_, "new");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "refusing to save through a symbolic-link project destination");
  EXPECT_EQ(contents(dir_ / "target"), "keep");
  EXPECT_TRUE(stdfs::is_symlink(dest_));
  EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora", "target"));
}

TEST_F(PersistTest, RefusedRenameWithoutAnOldFileCreatesNothing) {
  FaultyFs fs;
  fs.fail(Op::Rename, 1, kExdev);
  auto r = persist_serialized(fs, dest_, "new");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "could not atomically install the new project: " + kExdev.message());
  EXPECT_EQ(r.error().kind(), IoErrorKind::CrossesDevices);
  EXPECT_EQ(fs.calls(Op::CreateDir), 0);
  EXPECT_TRUE(names().empty());
}

TEST_F(PersistTest, SecondRenameThroughTheBackupInstallsTheNewFile) {
  put(dest_, "old", 0604);
  FaultyFs fs;
  fs.fail(Op::Rename, 1, kExdev);
  ASSERT_TRUE(persist_serialized(fs, dest_, "new").has_value());
  EXPECT_EQ(contents(dest_), "new");
  EXPECT_EQ(mode_of(dest_), 0604U);
  EXPECT_EQ(fs.calls(Op::Rename), 3);
  EXPECT_EQ(fs.calls(Op::SyncDir), 1);
  EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora"));
}

TEST_F(PersistTest, FailedRestoreKeepsTheOldFileInTheBackup) {
  put(dest_, "old");
  FaultyFs fs;
  fs.fail(Op::Rename, 1, kExdev);
  fs.fail(Op::Rename, 3, kEio);
  fs.fail(Op::Rename, 4, kEacces);
  auto r = persist_serialized(fs, dest_, "new");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "could not install the new project after creating a rollback backup: " +
                                     kEio.message() + "; restoring the original project failed: " + kEacces.message() +
                                     "; the original project was retained in a sibling backup");
  EXPECT_EQ(r.error().kind(), kEio.kind());
  const auto left = names();
  ASSERT_EQ(left.size(), 1U);
  EXPECT_TRUE(left[0].starts_with(fmt::format(".velmora-project-backup-{}-", ::getpid()))) << left[0];
  EXPECT_THAT(names(dir_ / left[0]), ::testing::ElementsAre("original"));
  EXPECT_EQ(contents(dir_ / left[0] / "original"), "old");
}

TEST_F(PersistTest, CleanupFailuresAreAddedToTheMessage) {
  put(dest_, "old");
  {
    FaultyFs fs;
    fs.fail(Op::Sync, 1, kEio);
    fs.fail(Op::RemoveFile, 1, kEacces);
    auto r = persist_serialized(fs, dest_, "new");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "could not sync the temporary project: " + kEio.message() +
                                       "; temporary project cleanup also failed: " + kEacces.message() +
                                       "; a temporary sibling may remain");
    EXPECT_EQ(r.error().kind(), kEio.kind());
    EXPECT_EQ(contents(dest_), "old");
    EXPECT_EQ(names().size(), 2U);  // the message's word: a temporary sibling remains
  }
  for (const auto& name : names()) {
    if (name != "project.velmora") stdfs::remove(dir_ / name);
  }
  {
    FaultyFs fs;
    fs.fail(Op::Rename, 1, kExdev);
    fs.fail(Op::Rename, 2, kEbusy);
    fs.fail(Op::RemoveDir, 1, kEacces);
    auto r = persist_serialized(fs, dest_, "new");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(),
              "atomic project replacement failed (" + kExdev.message() +
                  "); moving the existing project to a rollback backup also failed: " + kEbusy.message() +
                  "; the existing project was left in place; empty rollback-backup cleanup also failed: " +
                  kEacces.message() + "; an empty sibling directory may remain");
    EXPECT_EQ(r.error().kind(), IoErrorKind::ResourceBusy);
    EXPECT_EQ(contents(dest_), "old");
    const auto left = names();
    ASSERT_EQ(left.size(), 2U);
    EXPECT_TRUE(left[0].starts_with(".velmora-project-backup-")) << left[0];
  }
}

TEST_F(PersistTest, CleanupIgnoresAnAlreadyMissingSibling) {
  // A temporary file that vanished on its own is no cleanup failure.
  put(dest_, "old");
  FaultyFs fs;
  fs.fail(Op::Sync, 1, kEio);
  fs.fail(Op::RemoveFile, 1, IoError::from_os(ENOENT));
  auto r = persist_serialized(fs, dest_, "new");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "could not sync the temporary project: " + kEio.message());
}

TEST_F(PersistTest, UnsyncedDirectoryIsReportedWithTheNewFileInPlace) {
  put(dest_, "old");
  FaultyFs fs;
  fs.fail(Op::SyncDir, 1, kEio);
  auto r = persist_serialized(fs, dest_, "new");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(),
            "the new project was installed but its directory could not be synced: " + kEio.message());
  EXPECT_EQ(contents(dest_), "new");
  EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora"));
}

// ---- Documents ----

TEST_F(PersistTest, JsonDocumentsEndWithOneLineFeed) {
  ASSERT_TRUE(persist_json(dest_, [](core::json::Writer& w) {
                w.begin_object();
                w.key("x");
                w.f32_value(0.5F);
                w.end_object();
              }).has_value());
  EXPECT_EQ(contents(dest_), "{\n  \"x\": 0.5\n}\n");
}

TEST_F(PersistTest, NonFiniteNumbersFailTheSaveAndKeepTheOldFile) {
  put(dest_, "old");
  for (float f : {std::nanf(""), HUGE_VALF, -HUGE_VALF}) {
    auto r = persist_json(dest_, [&](core::json::Writer& w) {
      w.begin_object();
      w.key("opacity");
      w.f32_value(f);
      w.end_object();
    });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), IoErrorKind::Other);
    EXPECT_THAT(r.error().message(), ::testing::HasSubstr("non-finite number"));
    EXPECT_THAT(r.error().message(), ::testing::HasSubstr("$.opacity"));
    EXPECT_EQ(contents(dest_), "old");
    EXPECT_THAT(names(), ::testing::ElementsAre("project.velmora"));
  }
  // A record writer that reports its own refusal is handled the same way.
  auto refused = persist_json(dest_, [](core::json::Writer&) -> core::json::Result<void> {
    return std::unexpected(core::json::Error("media path is not valid UTF-8"));
  });
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "media path is not valid UTF-8");
  EXPECT_EQ(contents(dest_), "old");
}

}  // namespace
}  // namespace velmora::models
