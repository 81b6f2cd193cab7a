#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "velmora/core/atomic_file.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::core {
namespace {

namespace stdfs = std::filesystem;

enum class Op { Create, Write, SetMode, Sync, Close, Rename, RemoveFile, SyncDir };

// The real file system with chosen calls failing before they reach the disk,
// since root can write where a real failure would be wanted.
class FaultyOps : public PosixFileOps {
 public:
  void fail(Op op, int nth, IoError error) { faults_.insert_or_assign({op, nth}, std::move(error)); }
  [[nodiscard]] int calls(Op op) const {
    auto it = counts_.find(op);
    return it == counts_.end() ? 0 : it->second;
  }
  std::size_t write_chunk = 0;  // largest store of one write; 0 for no limit
  int zero_write_at = 0;        // the nth write stores nothing

  std::expected<FileHandle, IoError> create_exclusive(const PathAt& p, std::uint32_t mode) override {
    if (auto e = enter(Op::Create)) return std::unexpected(*e);
    return PosixFileOps::create_exclusive(p, mode);
  }
  std::expected<std::size_t, IoError> write(FileHandle f, std::string_view bytes) override {
    if (auto e = enter(Op::Write)) return std::unexpected(*e);
    if (calls(Op::Write) == zero_write_at) return 0;
    if (write_chunk != 0) bytes = bytes.substr(0, write_chunk);
    return PosixFileOps::write(f, bytes);
  }
  std::expected<void, IoError> set_mode(FileHandle f, std::uint32_t mode) override {
    if (auto e = enter(Op::SetMode)) return std::unexpected(*e);
    return PosixFileOps::set_mode(f, mode);
  }
  std::expected<void, IoError> sync(FileHandle f) override {
    if (auto e = enter(Op::Sync)) return std::unexpected(*e);
    return PosixFileOps::sync(f);
  }
  std::expected<void, IoError> close(FileHandle f) override {
    auto e = enter(Op::Close);
    auto r = PosixFileOps::close(f);  // released whatever close reports
    if (e) return std::unexpected(*e);
    return r;
  }
  std::expected<void, IoError> rename(const PathAt& from, const PathAt& to) override {
    if (auto e = enter(Op::Rename)) return std::unexpected(*e);
    return PosixFileOps::rename(from, to);
  }
  std::expected<void, IoError> remove_file(const PathAt& p) override {
    if (auto e = enter(Op::RemoveFile)) return std::unexpected(*e);
    return PosixFileOps::remove_file(p);
  }
  std::expected<void, IoError> sync_directory(const PathAt& p) override {
    if (auto e = enter(Op::SyncDir)) return std::unexpected(*e);
    return PosixFileOps::sync_directory(p);
  }

 private:
  std::optional<IoError> enter(Op op) {
    const int n = ++counts_[op];
    if (auto f = faults_.find({op, n}); f != faults_.end()) return f->second;
    return std::nullopt;
  }
  std::map<Op, int> counts_;
  std::map<std::pair<Op, int>, IoError> faults_;
};

const IoError kEio = IoError::from_os(EIO);
const IoError kEexist = IoError::from_os(EEXIST);

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override { put(dest_, "old"); }

  static void put(const stdfs::path& p, std::string_view contents) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << contents;
    ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  }
  static std::string contents(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : stdfs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Sibling names "tmp-0", "tmp-1", ...
  AtomicFile::NameSource names_from(int& n) const {
    return [this, &n]() -> std::expected<PathAt, IoError> { return PathAt(dir_ / ("tmp-" + std::to_string(n++))); };
  }

  // The whole replacement as a caller writes it; the first failing step ends
  // it and drops the sibling.
  std::expected<void, IoError> replace(FileOps& ops, std::string_view bytes) {
    int n = 0;
    auto file = AtomicFile::create(ops, names_from(n), 4, 0600);
    if (!file) return std::unexpected(file.error());
    if (auto r = file->write(bytes); !r) return r;
    if (auto r = file->set_mode(0604); !r) return r;
    if (auto r = file->sync(); !r) return r;
    if (auto r = file->close(); !r) return r;
    if (auto r = file->install(dest_); !r) return r;
    return file->sync_directory(dir_);
  }

  velmora::test_support::TempDir temp_{"velmora-atomic-file"};
  const stdfs::path dir_ = temp_.path();
  const stdfs::path dest_ = dir_ / "doc.json";
};

TEST_F(AtomicFileTest, ReplacesTheFileWholeWithItsNewMode) {
  PosixFileOps ops;
  ASSERT_TRUE(replace(ops, "new contents").has_value());
  EXPECT_EQ(contents(dest_), "new contents");
  struct stat st {};
  ASSERT_EQ(::stat(dest_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777U, 0604U);
  EXPECT_THAT(names(), ::testing::ElementsAre("doc.json"));
}

TEST_F(AtomicFileTest, AFailureAtAnyStepLeavesTheOldFileAndNoSibling) {
  struct Case {
    const char* label;
    Op op;
    int nth;
  };
  for (const Case& c : std::vector<Case>{{"create", Op::Create, 1},
                                         {"first write", Op::Write, 1},
                                         {"a later write", Op::Write, 3},
                                         {"set mode", Op::SetMode, 1},
                                         {"sync", Op::Sync, 1},
                                         {"close", Op::Close, 1},
                                         {"rename", Op::Rename, 1}}) {
    FaultyOps ops;
    ops.write_chunk = 2;  // several writes, so that a later one can fail
    ops.fail(c.op, c.nth, kEio);
    auto r = replace(ops, "new contents");
    ASSERT_FALSE(r.has_value()) << c.label;
    EXPECT_EQ(r.error().raw_os_error(), EIO) << c.label;
    EXPECT_EQ(contents(dest_), "old") << c.label;
    EXPECT_THAT(names(), ::testing::ElementsAre("doc.json")) << c.label;
  }
}

TEST_F(AtomicFileTest, AnUnsyncedDirectoryLeavesTheNewFileInPlace) {
  FaultyOps ops;
  ops.fail(Op::SyncDir, 1, kEio);
  auto r = replace(ops, "new");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(contents(dest_), "new");
  EXPECT_THAT(names(), ::testing::ElementsAre("doc.json"));
}

TEST_F(AtomicFileTest, WritesRetryInterruptionsAndRefuseAWriteOfNothing) {
  {
    FaultyOps ops;
    ops.write_chunk = 3;
    ops.fail(Op::Write, 2, IoError::from_os(EINTR));
    ASSERT_TRUE(replace(ops, "0123456789").has_value());
    EXPECT_EQ(contents(dest_), "0123456789");
    EXPECT_EQ(ops.calls(Op::Write), 5);  // four stores of at most 3 bytes and one interrupted call
  }
  FaultyOps ops;
  ops.zero_write_at = 1;
  auto r = replace(ops, "x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "failed to write whole buffer");
  EXPECT_EQ(contents(dest_), "0123456789");
  EXPECT_THAT(names(), ::testing::ElementsAre("doc.json"));
}

TEST_F(AtomicFileTest, CreationTriesTheNextNameOnlyWhileNamesAreTaken) {
  int n = 0;
  {
    FaultyOps ops;
    ops.fail(Op::Create, 1, kEexist);
    put(dir_ / "tmp-1", "someone else's");  // a real one
    auto file = AtomicFile::create(ops, names_from(n), 4, 0600);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->path().path, dir_ / "tmp-2");
    EXPECT_EQ(contents(dir_ / "tmp-1"), "someone else's");
  }
  EXPECT_FALSE(stdfs::exists(dir_ / "tmp-2")) << "dropped before install";
  {
    FaultyOps ops;
    for (int i = 1; i <= 4; ++i) ops.fail(Op::Create, i, kEexist);
    auto taken = AtomicFile::create(ops, names_from(n), 4, 0600);
    ASSERT_FALSE(taken.has_value());
    EXPECT_TRUE(AtomicFile::all_names_taken(taken.error()));
    EXPECT_EQ(taken.error().kind(), IoErrorKind::AlreadyExists);
    EXPECT_FALSE(AtomicFile::all_names_taken(kEexist));
  }
  PosixFileOps ops;
  const IoError bad = IoError::custom(IoErrorKind::InvalidInput, "no name");
  auto refused = AtomicFile::create(
      ops, [&]() -> std::expected<PathAt, IoError> { return std::unexpected(bad); }, 4, 0600);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "no name");
}

TEST_F(AtomicFileTest, DiscardReportsOnlyARealRemovalFailure) {
  int n = 0;
  FaultyOps ops;
  ops.fail(Op::RemoveFile, 1, kEio);
  ops.fail(Op::RemoveFile, 2, IoError::from_os(ENOENT));
  auto kept = AtomicFile::create(ops, names_from(n), 1, 0600);
  ASSERT_TRUE(kept.has_value());
  auto failed = kept->discard();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().raw_os_error(), EIO);
  EXPECT_TRUE(stdfs::exists(dir_ / "tmp-0")) << "the removal failed";

  auto vanished = AtomicFile::create(ops, names_from(n), 1, 0600);
  ASSERT_TRUE(vanished.has_value());
  EXPECT_TRUE(vanished->discard().has_value());
  EXPECT_EQ(ops.calls(Op::RemoveFile), 2) << "a discarded sibling is not removed again when dropped";
}

TEST_F(AtomicFileTest, AFailedInstallKeepsTheSiblingForAnotherTry) {
  int n = 0;
  FaultyOps ops;
  ops.fail(Op::Rename, 1, IoError::from_os(EXDEV));
  auto file = AtomicFile::create(ops, names_from(n), 1, 0600);
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->write("new").has_value());
  ASSERT_FALSE(file->install(dest_).has_value());
  EXPECT_EQ(contents(file->path().path), "new");
  ASSERT_TRUE(file->install(dest_).has_value());
  EXPECT_EQ(contents(dest_), "new");
  EXPECT_THAT(names(), ::testing::ElementsAre("doc.json"));
}

TEST_F(AtomicFileTest, KeptAndAdoptedFilesWorkThroughOpenDirectories) {
  // The sibling kept for another writer, then adopted, synced and installed,
  // every path relative to the open directory.
  const int dir = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  PosixFileOps ops;
  {
    auto made = AtomicFile::create(
        ops, [&]() -> std::expected<PathAt, IoError> { return PathAt(dir, "staged"); }, 1, 0666);
    ASSERT_TRUE(made.has_value());
    ASSERT_TRUE(made->keep().has_value());
  }
  ASSERT_TRUE(stdfs::exists(dir_ / "staged"));
  std::ofstream(dir_ / "staged", std::ios::binary) << "encoded";
  {
    auto adopted = AtomicFile::adopt(ops, PathAt(dir, "staged"));
    ASSERT_TRUE(adopted.has_value());
    EXPECT_EQ(adopted->status()->type, FileType::Regular);
    EXPECT_TRUE(adopted->sync().has_value());
    EXPECT_TRUE(adopted->install(PathAt(dir, "doc.json")).has_value());
    EXPECT_TRUE(adopted->sync_directory(PathAt(dir, "")).has_value());
  }
  EXPECT_EQ(contents(dest_), "encoded");
  EXPECT_THAT(names(), ::testing::ElementsAre("doc.json"));
  EXPECT_FALSE(AtomicFile::adopt(ops, PathAt(dir, "missing")).has_value());
  ::close(dir);
}

}  // namespace
}  // namespace velmora::core
