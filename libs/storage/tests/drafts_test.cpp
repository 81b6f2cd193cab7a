#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::storage {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void set_mtime(const fs::path& p, std::int64_t seconds, long nanos) {
  const timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A draft directory holding a project file.
fs::path make_draft(const fs::path& root, const std::string& id, const std::string& meta = "") {
  fs::create_directories(root / id);
  std::ofstream(root / id / "project.velmora") << "{}";
  if (!meta.empty()) std::ofstream(root / id / "meta.json") << meta;
  return root / id / "project.velmora";
}

TEST(DraftIdentity, Ids) {
  for (const char* ok : {"0-0", "18c2f9a4b21-0", "a-f"}) EXPECT_TRUE(is_valid_draft_id(ok)) << ok;
  for (const char* bad : {"00-1", "1-01", "A-1", "1-2-3", "-1", "1-", "1", " 1-1", "+1-1"}) {
    EXPECT_FALSE(is_valid_draft_id(bad)) << bad;
  }
  EXPECT_FALSE(is_valid_draft_id(std::string(33, '1') + "-1"));
  EXPECT_FALSE(is_valid_draft_id(std::string(32, '1') + "-" + std::string(17, '1')));
  EXPECT_TRUE(is_valid_draft_id(std::string(32, '1') + "-" + std::string(16, '1')));
  const std::string a = new_id();
  const std::string b = new_id();
  EXPECT_TRUE(is_valid_draft_id(a) && is_valid_draft_id(b)) << a << " " << b;
  EXPECT_NE(a, b);
}

TEST(DraftIdentity, ProjectPaths) {
  const fs::path root = "/data/Velmora/projects";
  EXPECT_EQ(validate_project_identity(root, root / "1a-0" / "project.velmora").value(), "1a-0");
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {
      {root / "1a-0" / "other.velmora", "filename must be exactly project.velmora"},
      {"project.velmora", "project path has no draft directory"},
      {root / "1A-0" / "project.velmora", "draft id must be canonical lowercase hexadecimal time-sequence"},
      {root / "1a-0\xff" / "project.velmora", "draft id is not valid UTF-8"},
      {"/data/Velmora/projects/./1a-0/project.velmora", "path must be exactly root/draft-id/project.velmora"},
      {"/data/Velmora//projects/1a-0/project.velmora", "path must be exactly root/draft-id/project.velmora"},
      {"/elsewhere/1a-0/project.velmora", "path must be exactly root/draft-id/project.velmora"},
  };
  for (const auto& c : cases) {
    auto r = validate_project_identity(root, c.path);
    ASSERT_FALSE(r.has_value()) << c.path;
    EXPECT_EQ(r.error().kind(), IoErrorKind::InvalidInput);
    EXPECT_EQ(r.error().message(), "invalid draft project path '" + bounded_path(c.path) + "': " + c.reason);
  }
}

TEST(DraftIdentity, BoundedPaths) {
  EXPECT_EQ(bounded_path(std::string(241, 'a')), std::string(240, 'a') + "\u2026");
  EXPECT_EQ(bounded_path(std::string(240, 'a')), std::string(240, 'a'));
  EXPECT_EQ(bounded_path("/x\xff/y"), "/x\uFFFD/y");
}

TEST(DraftIdentity, RootsAndDirectoriesMustBeReal) {
  TempDir dir;
  const fs::path root = dir / "projects";
  EXPECT_EQ(canonical_existing_root(root).value(), std::nullopt);
  EXPECT_EQ(verify_root_mapping(root, root).error().message(),
            "draft root disappeared during the operation: '" + root.string() + "'");
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", root);
  auto linked = canonical_existing_root(root);
  ASSERT_FALSE(linked.has_value());
  EXPECT_EQ(linked.error().kind(), IoErrorKind::PermissionDenied);
  EXPECT_EQ(linked.error().message(), "draft root must not be a symlink: '" + root.string() + "'");

  const fs::path real = dir / "real";
  fs::create_directory(real / "1-0");
  fs::create_directory_symlink(real / "1-0", real / "2-0");
  EXPECT_EQ(canonical_draft_dir(real, "2-0").error().message(),
            "draft directory must not be a symlink: '" + (real / "2-0").string() + "'");
  EXPECT_EQ(canonical_draft_dir(real, "1-0").value(), real / "1-0");
  EXPECT_EQ(canonical_draft_dir(real, "3-0").value(), std::nullopt);
}

TEST(DraftsStore, ListingSkipsLeftoversAndSortsNewestFirst) {
  TempDir dir;
  const fs::path root = dir / "projects";
  EXPECT_TRUE(list_in_root(root).value().empty());
  const fs::path old_one = make_draft(root, "1b-0", R"({"name":"Older"})");
  const fs::path tie_a = make_draft(root, "1a-0");
  const fs::path tie_b = make_draft(root, "10-0", R"({"name":"  "})");
  const fs::path tie_c = make_draft(root, "9-0", R"(["Array form"])");
  set_mtime(old_one, 1000, 0);
  for (const auto& p : {tie_a, tie_b, tie_c}) set_mtime(p, 2000, 5);
  // Leftovers: a tombstone, a temporary file, a slot without a project file,
  // a stray folder, a link to a draft and a project file that is a link.
  make_draft(root, ".velmora-delete-1f-2-0");
  std::ofstream(root / ".meta-write-1f-2-0.tmp") << "x";
  fs::create_directories(root / "3-0");
  fs::create_directories(root / "Notes");
  fs::create_directory_symlink(root / "1a-0", root / "4-0");
  fs::create_directories(root / "5-0");
  fs::create_symlink(tie_a, root / "5-0" / "project.velmora");

  auto listed = list_in_root(root);
  ASSERT_TRUE(listed.has_value()) << listed.error().message();
  ASSERT_EQ(listed->size(), 4U);
  EXPECT_EQ((*listed)[0].project_path, tie_b);  // "10-0" sorts before "1a-0" and "9-0" byte-wise
  EXPECT_EQ((*listed)[1].project_path, tie_a);
  EXPECT_EQ((*listed)[2].project_path, tie_c);
  EXPECT_EQ((*listed)[3].project_path, old_one);
  EXPECT_EQ((*listed)[0].name, "Untitled project");
  EXPECT_EQ((*listed)[2].name, "Array form");
  EXPECT_EQ((*listed)[3].name, "Older");
  EXPECT_EQ((*listed)[3].modified, std::chrono::system_clock::time_point(std::chrono::seconds(1000)));
}

TEST(DraftsStore, CreateAndDelete) {
  TempDir dir;
  const fs::path root = dir / "deep" / "projects";
  auto slot = create_slot_in_root(root);
  ASSERT_TRUE(slot.has_value()) << slot.error().message();
  EXPECT_TRUE(fs::is_directory(slot->draft_dir));
  EXPECT_EQ(slot->draft_dir.parent_path(), slot->root);
  EXPECT_TRUE(validate_project_identity(root, slot->project_path).has_value());
  EXPECT_TRUE(list_in_root(root).value().empty());  // not listed until its project file exists

  core::log::Capture capture;
  delete_in_root(root, slot->project_path);  // no project file yet: deletable
  EXPECT_FALSE(fs::exists(slot->draft_dir));
  EXPECT_TRUE(fs::is_empty(root));

  const fs::path target = make_draft(root, "1-0");
  fs::create_directories(root / "2-0");
  fs::create_symlink(target, root / "2-0" / "project.velmora");
  delete_in_root(root, root / "2-0" / "project.velmora");
  EXPECT_TRUE(fs::exists(root / "2-0"));
  delete_in_root(root, root / "." / "1-0" / "project.velmora");
  EXPECT_TRUE(fs::exists(target));
  const auto& events = capture.events();
  ASSERT_EQ(events.size(), 2U);
  for (const auto& e : events) EXPECT_EQ(e.message, "draft deletion refused or failed");
  delete_in_root(root, target);
  EXPECT_FALSE(fs::exists(root / "1-0"));
}

TEST(DraftsStore, RelativeTime) {
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(10'000'000));
  const struct {
    std::int64_t ago;
    const char* text;
  } cases[] = {{59, "just now"},         {60, "1 minute ago"}, {119, "1 minute ago"},   {120, "2 minutes ago"},
               {3599, "59 minutes ago"}, {7199, "1 hour ago"}, {86399, "23 hours ago"}, {172799, "1 day ago"},
               {172800, "2 days ago"},   {-5, "just now"}};
  for (const auto& c : cases) EXPECT_EQ(relative_time(now - std::chrono::seconds(c.ago), now), c.text) << c.ago;
}

TEST(DraftMetaFile, NamesAreBoundedAndReadWithFallback) {
  EXPECT_EQ(bounded_project_name(std::string(600, 'a')), std::string(512, 'a'));
  EXPECT_EQ(bounded_project_name(std::string(511, 'a') + "é"), std::string(511, 'a'));
  TempDir dir;
  const struct {
    std::string bytes;
    const char* name;
  } cases[] = {
      {R"({"name":"Trip"})", "Trip"},
      {R"({"other":1, "name":" Trip "})"
       "\n",
       " Trip "},
      {R"({"name":""})", "Untitled project"},
      {R"({"name":"  "})", "Untitled project"},
      {R"({"name":"a","name":"b"})", "Untitled project"},
      {R"({"name":1})", "Untitled project"},
      {R"({"name":"a"} x)", "Untitled project"},
      {"{\"name\":\"" + std::string(8181, 'a') + "\"}", nullptr},  // 8192 bytes: read
      {"{\"name\":\"" + std::string(8182, 'a') + "\"}", "Untitled project"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "meta.json", std::ios::trunc) << c.bytes;
    EXPECT_EQ(read_name(dir.path()), c.name != nullptr ? std::string(c.name) : std::string(512, 'a')) << c.bytes.size();
  }
  fs::remove(dir / "meta.json");
  std::ofstream(dir / "real.json") << R"({"name":"Linked"})";
  fs::create_symlink(dir / "real.json", dir / "meta.json");
  EXPECT_EQ(read_name(dir.path()), "Untitled project");
}

TEST(DraftMetaFile, WriteIsCompactAndRefusesLinks) {
  TempDir dir;
  const fs::path root = dir / "projects";
  auto slot = create_slot_in_root(root);
  ASSERT_TRUE(slot.has_value());
  ASSERT_TRUE(write_meta_in_root(root, slot->project_path, "Summer \"cut\"").has_value());
  EXPECT_EQ(read(slot->draft_dir / "meta.json"), R"({"name":"Summer \"cut\""})");
  ASSERT_TRUE(write_meta_in_root(root, slot->project_path, std::string(600, 'x')).has_value());
  EXPECT_EQ(read_name(slot->draft_dir), std::string(512, 'x'));
  EXPECT_EQ(std::distance(fs::directory_iterator(slot->draft_dir), {}), 1);

  fs::remove(slot->draft_dir / "meta.json");
  std::ofstream(dir / "elsewhere.json") << "{}";
  fs::create_symlink(dir / "elsewhere.json", slot->draft_dir / "meta.json");
  auto r = write_meta_in_root(root, slot->project_path, "x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(),
            "draft metadata file must not be a symlink: '" + (slot->draft_dir / "meta.json").string() + "'");
  EXPECT_EQ(read(dir / "elsewhere.json"), "{}");
}

// The real file system with refused renames, by call number.
class RefusingFs : public StdMetaReplaceFs {
 public:
  std::vector<int> refused;
  int calls = 0;
  IoResult<void> rename(const fs::path& from, const fs::path& to) override {
    if (std::find(refused.begin(), refused.end(), calls++) != refused.end()) {
      return std::unexpected(IoError::from_os(EBUSY));
    }
    return StdMetaReplaceFs::rename(from, to);
  }
};

TEST(DraftMetaFile, ReplacementFallsBackToABackup) {
  TempDir dir;
  const fs::path dest = dir / "meta.json";
  const auto stage = [&](const char* bytes) {
    std::ofstream(dir / ".meta-write-1-1-0.tmp") << bytes;
    return dir / ".meta-write-1-1-0.tmp";
  };
  std::ofstream(dest) << "old";

  RefusingFs once;
  once.refused = {0};
  ASSERT_TRUE(replace_meta_file(stage("new"), dest, once).has_value());
  EXPECT_EQ(read(dest), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);

  RefusingFs twice;
  twice.refused = {0, 2};
  auto r = replace_meta_file(stage("newer"), dest, twice);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(
      r.error().message(),
      "could not publish replacement metadata after backing up the existing file: publish replacement metadata '" +
          dest.string() + "': Device or resource busy (os error 16); the original metadata was restored");
  EXPECT_EQ(read(dest), "new");

  RefusingFs plain;
  plain.refused = {0};
  fs::remove(dest);
  r = replace_meta_file(dir / ".meta-write-1-1-0.tmp", dest, plain);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(),
            "publish draft metadata with atomic rename '" + dest.string() + "': Device or resource busy (os error 16)");
}

IoResult<void> failing_meta(const fs::path&, const fs::path&, std::string_view) {
  return std::unexpected(IoError::custom(IoErrorKind::PermissionDenied, "meta refused"));
}

TEST(DraftImport, CopiesIntoANewDraft) {
  TempDir dir;
  const fs::path root = dir / "projects";
  const std::string bytes = std::string("not a project \0 at all", 22);
  for (const auto& [file, name] : {std::pair{"Summer.velmora", "Summer"},
                                   {"archive.old.velmora", "archive.old"},
                                   {"   .velmora", "Untitled project"}}) {
    const fs::path source = dir.write(file, bytes);
    auto project = import_in_root(root, source);
    ASSERT_TRUE(project.has_value()) << project.error().message();
    EXPECT_TRUE(validate_project_identity(root, *project).has_value());
    EXPECT_EQ(read(*project), bytes);
    EXPECT_EQ(read_name(project->parent_path()), name);
    EXPECT_EQ(read(source), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(project->parent_path()), {}), 2);
  }
  EXPECT_EQ(list_in_root(root).value().size(), 3U);
}

TEST(DraftImport, FailuresLeaveNoDraft) {
  TempDir dir;
  const fs::path root = dir / "projects";
  fs::create_directories(root);
  auto r = import_in_root(root, dir.path());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "import source is not a regular file: '" + dir.path().string() + "'");
  EXPECT_TRUE(fs::is_empty(root));

  const fs::path source = dir.write("a.velmora", "{}");
  const int fd = ::open(source.c_str(), O_RDONLY);
  core::log::Capture capture;
  r = import_reader_in_root(root, fd, "a", failing_meta);
  ::close(fd);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "meta refused");
  EXPECT_TRUE(fs::is_empty(root));
  EXPECT_TRUE(capture.events().empty());
}

}  // namespace
}  // namespace velmora::storage
