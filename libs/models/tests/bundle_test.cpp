#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "project_file_test_support.hpp"
#include "velmora/models/bundle.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::models::template_bundle {
namespace {

namespace fs = std::filesystem;

// ---- building archives in the test ----

struct Entry {
  std::string path;
  std::string data;
  unsigned type = AE_IFREG;  // AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFCHR, AE_IFBLK, AE_IFIFO
  unsigned perm = 0644;
  std::string link;        // symbolic link target
  bool hardlink = false;   // a hard link to `link`
};

Entry file(std::string path, std::string data) { return {std::move(path), std::move(data)}; }
Entry dir(std::string path) { return {std::move(path), {}, AE_IFDIR, 0755}; }
Entry manifest(std::string_view json) { return file("bundle.json", std::string(json)); }
Entry good_manifest() { return manifest(R"({"format_version": 1, "name": "Trip", "min_schema_version": 2})"); }

[[noreturn]] void archive_failed(archive* a) {
  const char* text = archive_error_string(a);
  throw std::runtime_error(text != nullptr ? text : "archive writer failed");
}

// Written as an archiver on a UTF-8 system writes it (names as UTF-8 in pax
// headers); the code under test reads it in the process's own C locale.
class Utf8Ctype {
 public:
  Utf8Ctype() : old_(std::setlocale(LC_CTYPE, nullptr)) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) throw std::runtime_error("no C.UTF-8 locale");
  }
  Utf8Ctype(const Utf8Ctype&) = delete;
  Utf8Ctype& operator=(const Utf8Ctype&) = delete;
  ~Utf8Ctype() { std::setlocale(LC_CTYPE, old_.c_str()); }

 private:
  std::string old_;
};

void write_tar(const fs::path& out, const std::vector<Entry>& entries) {
  const Utf8Ctype utf8;
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  if (archive_write_open_filename(a, out.c_str()) != ARCHIVE_OK) archive_failed(a);
  for (const Entry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_perm(entry, e.perm);
    archive_entry_set_uid(entry, 4321);
    archive_entry_set_gid(entry, 4321);
    if (e.hardlink) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_hardlink(entry, e.link.c_str());
      archive_entry_set_size(entry, 0);
    } else {
      archive_entry_set_filetype(entry, e.type);
      if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.link.c_str());
      if (e.type == AE_IFCHR || e.type == AE_IFBLK) archive_entry_set_rdev(entry, makedev(1, 3));
      archive_entry_set_size(entry, e.type == AE_IFREG ? static_cast<la_int64_t>(e.data.size()) : 0);
    }
    if (archive_write_header(a, entry) != ARCHIVE_OK) archive_failed(a);
    if (!e.data.empty() && archive_write_data(a, e.data.data(), e.data.size()) < 0) archive_failed(a);
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

using file_test::read_file;

// Every path below `root`, hidden ones included, links not followed.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  if (!fs::exists(fs::symlink_status(root))) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    out.push_back(fs::relative(it->path(), root).string() + (it->is_directory() ? "/" : ""));
  }
  std::sort(out.begin(), out.end());
  return out;
}

class BundleInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle_ = root_ / "t1.tar";
    cache_ = root_ / "cache";
    target_ = cache_ / "templates" / "t1";
  }

  std::vector<Entry> good_entries() const {
    return {good_manifest(), file("template.velmorat", "{\"template\": true}\n"), dir("media"),
            file("media/intro.mp4", "video bytes"), file("media/stills/a.png", "png bytes")};
  }

  // Installs `entries` and expects the exact message, with nothing created.
  void expect_refused(const std::vector<Entry>& entries, const std::string& message, const InstallLimits& limits = {}) {
    write_tar(bundle_, entries);
    auto result = install(bundle_, target_, {}, limits);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is<model_error::InvalidProjectFile>());
    EXPECT_EQ(result.error().message(), "invalid project file: " + message);
    EXPECT_EQ(tree(cache_), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(cache_));
  }

  velmora::test_support::TempDir temp_{"velmora-bundle"};
  const fs::path root_ = temp_.path();
  fs::path bundle_;
  fs::path cache_;
  fs::path target_;
};

TEST_F(BundleInstall, GoodBundleInstallsIntoNewDirectory) {
  write_tar(bundle_, good_entries());
  auto installed = install(bundle_, target_);
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  EXPECT_EQ(installed->manifest, (BundleManifest{1, "Trip", 2}));
  EXPECT_EQ(installed->directory, target_);
  EXPECT_EQ(installed->template_file, target_ / "template.velmorat");
  EXPECT_EQ(tree(cache_),
            (std::vector<std::string>{"templates/", "templates/t1/", "templates/t1/bundle.json", "templates/t1/media/",
                                      "templates/t1/media/intro.mp4", "templates/t1/media/stills/",
                                      "templates/t1/media/stills/a.png", "templates/t1/template.velmorat"}));
  EXPECT_EQ(read_file(target_ / "media/intro.mp4"), "video bytes");
  EXPECT_EQ(read_file(target_ / "template.velmorat"), "{\"template\": true}\n");
  EXPECT_EQ(read_file(target_ / "bundle.json"), R"({"format_version": 1, "name": "Trip", "min_schema_version": 2})");
}

TEST_F(BundleInstall, NonAsciiNamesKeepTheirBytes) {
  std::vector<Entry> entries = good_entries();
  entries.push_back(file("media/caf\xC3\xA9 \xE5\xA4\x8F.png", "accented"));
  write_tar(bundle_, entries);
  auto installed = install(bundle_, target_);
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  EXPECT_EQ(read_file(target_ / "media" / "caf\xC3\xA9 \xE5\xA4\x8F.png"), "accented");
}

TEST_F(BundleInstall, RelativeTargetWithTrailingSlashIsMadeAbsolute) {
  write_tar(bundle_, good_entries());
  const fs::path old_cwd = fs::current_path();
  fs::current_path(root_);
  auto installed = install(bundle_, "cache/templates/t1/");
  fs::current_path(old_cwd);
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  EXPECT_EQ(installed->directory, target_);
  EXPECT_TRUE(fs::is_regular_file(target_ / "template.velmorat"));
}

TEST_F(BundleInstall, VersionsInRange) {
  struct Case {
    std::uint32_t format;
    std::uint32_t schema;
    const char* error;  // nullptr when accepted
  };
  const Case cases[] = {
      {0, 0, nullptr},
      {1, 2, nullptr},
      {2, 0, "bundle format v2 is newer than this build supports (v1)"},
      // The format is checked first, even when the schema is too new as well.
      {2, 3, "bundle format v2 is newer than this build supports (v1)"},
      {1, 3, "template requires a newer Velmora (schema v3, this build supports v2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << "/" << c.schema);
    const BundleManifest m{c.format, "n", c.schema};
    auto checked = check_manifest_versions(m);
    if (c.error == nullptr) {
      EXPECT_TRUE(checked.has_value());
      continue;
    }
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().message(), std::string("invalid project file: ") + c.error);
    // The installer refuses before creating anything.
    expect_refused(
        {manifest(fmt::format(R"({{"format_version":{},"name":"n","min_schema_version":{}}})", c.format, c.schema)),
         file("template.velmorat", "t")},
        c.error);
  }
}

TEST_F(BundleInstall, RefusedBundlesLeaveNothingBehind) {
  struct Case {
    const char* label;
    std::vector<Entry> extra;  // appended after good entries, so a refusal comes late
    std::string message;
  };
  const std::vector<Case> cases = {
      {"symbolic link",
       {{"media/link", {}, AE_IFLNK, 0777, "/etc/passwd"}},
       R"(bundle refused: unsafe entry path "media/link")"},
      {"hard link",
       {{"media/hard", {}, AE_IFREG, 0644, "media/intro.mp4", true}},
       R"(bundle refused: unsafe entry path "media/hard")"},
      {"character device", {{"media/dev", {}, AE_IFCHR}}, R"(bundle refused: special file entry "media/dev")"},
      {"block device", {{"media/blk", {}, AE_IFBLK}}, R"(bundle refused: special file entry "media/blk")"},
      {"fifo", {{"media/fifo", {}, AE_IFIFO}}, R"(bundle refused: special file entry "media/fifo")"},
      {"absolute path", {file("/etc/cron.d/x", "x")}, R"(bundle refused: unsafe entry path "/etc/cron.d/x")"},
      {"parent inside media", {file("media/../x", "x")}, R"(bundle refused: unsafe entry path "media/../x")"},
      {"leading parent", {file("../x", "x")}, R"(bundle refused: unsafe entry path "../x")"},
      {"leading dot", {file("./media/x", "x")}, R"(bundle refused: unsafe entry path "./media/x")"},
      {"outside the layout", {file("other.txt", "x")}, R"(bundle refused: unsafe entry path "other.txt")"},
      {"second manifest",
       {manifest(R"({"format_version": 1, "name": "Other", "min_schema_version": 2})")},
       R"(bundle refused: repeated entry "bundle.json")"},
      {"manifest spelled another way",
       {file("bundle.json/", "{}")},
       R"(bundle refused: repeated entry "bundle.json/")"},
      {"media file again",
       {file("media//intro.mp4", "other bytes")},
       R"(bundle refused: repeated entry "media//intro.mp4")"},
      {"control character shown escaped",
       {file("media/a\nb/../../x", "x")},
       R"(bundle refused: unsafe entry path "media/a\nb/../../x")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<Entry> entries = good_entries();
    entries.insert(entries.end(), c.extra.begin(), c.extra.end());
    entries.push_back(file("media/after.png", "after"));
    expect_refused(entries, c.message);
  }
}

TEST_F(BundleInstall, ManifestFailures) {
  struct Case {
    const char* label;
    std::vector<Entry> entries;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no bundle.json",
       {file("template.velmorat", "t"), file("media/a.png", "a")},
       "not a template bundle: no bundle.json"},
      {"dot-slash name is another path",
       {file("./bundle.json", "{}"), file("template.velmorat", "t")},
       "not a template bundle: no bundle.json"},
      {"empty archive", {}, "not a template bundle: no bundle.json"},
      {"missing name",
       {manifest(R"({"format_version": 1, "min_schema_version": 2})")},
       "bad bundle manifest: missing field `name` at line 1 column 46"},
      {"not JSON", {manifest("format_version = 1")}, "bad bundle manifest: expected ident at line 1 column 2"},
      {"a folder named bundle.json",
       {dir("bundle.json/"), file("template.velmorat", "t")},
       "bad bundle manifest: EOF while parsing a value at line 1 column 0"},
      {"duplicate key",
       {manifest(R"({"format_version":1,"format_version":1,"name":"n","min_schema_version":2})")},
       "bad bundle manifest: duplicate field `format_version` at line 1 column 21"},
      {"oversize bundle.json",
       {manifest(std::string((1U << 20) - 1, ' ') + "[1,\"n\",2]")},
       "bad bundle manifest: bundle.json is larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expect_refused(c.entries, c.message);
  }
}

TEST_F(BundleInstall, ManifestAtTheLimitIsRead) {
  const std::string text = R"([1,"n",2])";
  write_tar(bundle_, {manifest(std::string((1U << 20) - text.size(), '\n') + text)});
  auto m = read_manifest(bundle_);
  ASSERT_TRUE(m.has_value()) << m.error().message();
  EXPECT_EQ(*m, (BundleManifest{1, "n", 2}));
}

TEST_F(BundleInstall, BoundsOnEntriesAndBytes) {
  InstallLimits few;
  few.max_entries = 4;
  expect_refused(good_entries(), "bundle refused: more than 4 entries", few);

  // Each file is under the bound; together they are over it.
  InstallLimits small;
  small.max_total_bytes = 200;
  std::vector<Entry> big = good_entries();
  big.push_back(file("media/one.bin", std::string(60, 'x')));
  big.push_back(file("media/two.bin", std::string(60, 'x')));
  expect_refused(big, "bundle refused: files larger than 200 bytes in total", small);

  // The manifest alone is bounded by the entry count too.
  InstallLimits one;
  one.max_entries = 1;
  write_tar(bundle_, {file("media/a", "a"), good_manifest()});
  auto m = read_manifest(bundle_, one);
  ASSERT_FALSE(m.has_value());
  EXPECT_EQ(m.error().message(), "invalid project file: bundle refused: more than 1 entries");
}

TEST_F(BundleInstall, ReadManifestTakesTheFirstMatchingPath) {
  write_tar(bundle_, {file("media/a.png", "a"), manifest(R"([1,"first",2])"), manifest(R"([1,"second",2])")});
  auto m = read_manifest(bundle_);
  ASSERT_TRUE(m.has_value()) << m.error().message();
  EXPECT_EQ(m->name, "first");

  // The same path, spelled with a trailing "." component.
  write_tar(bundle_, {file("template.velmorat", "t"), file("bundle.json/.", R"([0,"dot",0])")});
  m = read_manifest(bundle_);
  ASSERT_TRUE(m.has_value()) << m.error().message();
  EXPECT_EQ(m->name, "dot");
}

TEST_F(BundleInstall, DamagedArchiveIsRefusedWhole) {
  write_tar(bundle_, {good_manifest(), file("template.velmorat", "t"), file("media/a.png", std::string(20000, 'a')),
                      file("media/b.png", "b")});
  fs::resize_file(bundle_, 8192);
  // The manifest comes before the damage and read_manifest reads no further.
  auto m = read_manifest(bundle_);
  ASSERT_TRUE(m.has_value()) << m.error().message();
  auto result = install(bundle_, target_);
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().is<model_error::InvalidProjectFile>());
  EXPECT_FALSE(fs::exists(cache_));
}

TEST_F(BundleInstall, MissingOrForeignBundleFile) {
  auto missing = install(root_ / "absent.tar", target_);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(),
            fmt::format("invalid project file: cannot open bundle {:?}: No such file or directory (os error 2)",
                        (root_ / "absent.tar").string()));

  { std::ofstream(bundle_) << "{\"format_version\": 1}"; }
  auto foreign = install(bundle_, target_);
  ASSERT_FALSE(foreign.has_value());
  EXPECT_TRUE(foreign.error().is<model_error::InvalidProjectFile>());
  EXPECT_FALSE(fs::exists(cache_));
}

TEST_F(BundleInstall, ModesOwnersAndSetIdBitsAreNotRestored) {
  const mode_t old_mask = ::umask(022);
  std::vector<Entry> entries = good_entries();
  entries.push_back({"media/tool", "#!/bin/sh\n", AE_IFREG, 06755});
  entries.push_back({"media/shared", {}, AE_IFDIR, 03777});
  entries.push_back({"media/locked.png", "x", AE_IFREG, 0000});
  write_tar(bundle_, entries);
  auto installed = install(bundle_, target_);
  ::umask(old_mask);
  ASSERT_TRUE(installed.has_value()) << installed.error().message();

  struct stat st {};
  ASSERT_EQ(::stat((target_ / "media/tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644U);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_gid, ::getegid());
  ASSERT_EQ(::stat((target_ / "media/shared").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0755U);
  ASSERT_EQ(::stat((target_ / "media/locked.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644U);
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755U);
}

TEST_F(BundleInstall, ReinstallReplacesTheWholeDirectory) {
  write_tar(bundle_, good_entries());
  ASSERT_TRUE(install(bundle_, target_).has_value());

  write_tar(bundle_, {good_manifest(), file("template.velmorat", "v2"), file("media/new.png", "new")});
  auto again = install(bundle_, target_);
  ASSERT_TRUE(again.has_value()) << again.error().message();
  EXPECT_EQ(tree(target_), (std::vector<std::string>{"bundle.json", "media/", "media/new.png", "template.velmorat"}));
  EXPECT_EQ(read_file(target_ / "template.velmorat"), "v2");
  // No staging or replaced tree stays beside it.
  EXPECT_EQ(tree(cache_ / "templates"), (std::vector<std::string>{"t1/", "t1/bundle.json", "t1/media/",
                                                                  "t1/media/new.png", "t1/template.velmorat"}));
}

TEST_F(BundleInstall, RefusedReinstallKeepsTheEarlierInstallation) {
  write_tar(bundle_, good_entries());
  ASSERT_TRUE(install(bundle_, target_).has_value());
  const auto before = tree(cache_);

  std::vector<Entry> bad = good_entries();
  bad[1] = file("template.velmorat", "replaced?");
  bad.push_back({"media/link", {}, AE_IFLNK, 0777, "../../.."});
  write_tar(bundle_, bad);
  auto refused = install(bundle_, target_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(tree(cache_), before);
  EXPECT_EQ(read_file(target_ / "template.velmorat"), "{\"template\": true}\n");
}

TEST_F(BundleInstall, FinishStepRunsOnTheStagedTreeBeforeItIsPlaced) {
  write_tar(bundle_, good_entries());
  std::optional<fs::path> seen_staging;
  auto installed = install(bundle_, target_, [&](const StagedBundle& staged) -> std::expected<void, ModelError> {
    seen_staging = staged.staging_dir;
    EXPECT_EQ(staged.install_dir, target_);
    EXPECT_EQ(staged.manifest.name, "Trip");
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_EQ(staged.staging_dir.parent_path(), target_.parent_path());
    // What a template loader does: rewrite the template with final paths.
    std::ofstream(staged.staging_dir / "template.velmorat") << (staged.install_dir / "media/intro.mp4").string();
    return {};
  });
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  ASSERT_TRUE(seen_staging.has_value());
  EXPECT_FALSE(fs::exists(*seen_staging));
  EXPECT_EQ(read_file(installed->template_file), (target_ / "media/intro.mp4").string());
}

TEST_F(BundleInstall, FailingFinishStepLeavesNothing) {
  write_tar(bundle_, good_entries());
  auto fail = [](const StagedBundle&) -> std::expected<void, ModelError> {
    return std::unexpected(ModelError(model_error::InvalidProjectFile{"unsupported template"}));
  };
  auto result = install(bundle_, target_, fail);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "invalid project file: unsupported template");
  EXPECT_FALSE(fs::exists(cache_));

  // Over an earlier installation: that one stays as it was.
  ASSERT_TRUE(install(bundle_, target_).has_value());
  const auto before = tree(cache_);
  ASSERT_FALSE(install(bundle_, target_, fail).has_value());
  EXPECT_EQ(tree(cache_), before);
}

TEST_F(BundleInstall, FileInTheWayIsNotReplaced) {
  fs::create_directories(target_.parent_path());
  { std::ofstream(target_) << "mine"; }
  write_tar(bundle_, good_entries());
  auto result = install(bundle_, target_);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "invalid project file: File exists (os error 17)");
  EXPECT_EQ(read_file(target_), "mine");
  EXPECT_EQ(tree(target_.parent_path()), std::vector<std::string>{"t1"});
}

TEST_F(BundleInstall, OnlyAnEmptyFolderOrAnEarlierInstallationIsReplaced) {
  write_tar(bundle_, good_entries());
  fs::create_directories(target_);
  ASSERT_TRUE(install(bundle_, target_).has_value());  // empty: taken

  // A folder of someone's own files is never swapped out and deleted.
  const fs::path home = root_ / "home";
  fs::create_directories(home / "docs");
  { std::ofstream(home / "docs" / "notes.txt") << "precious"; }
  auto refused = install(bundle_, home);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            fmt::format("invalid project file: bundle refused: {:?} holds files of another kind than a template",
                        home.string()));
  EXPECT_EQ(tree(home), (std::vector<std::string>{"docs/", "docs/notes.txt"}));
  // No staging folder left beside it.
  std::vector<std::string> top;
  for (const auto& e : fs::directory_iterator(root_)) top.push_back(e.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"cache", "home", "t1.tar"}));
}

TEST_F(BundleInstall, WriteFailureMidwayLeavesNothing) {
  // "media" as a file and then a file below it: refused by the file system
  // while unpacking, after earlier entries were written.
  write_tar(bundle_,
            {good_manifest(), file("template.velmorat", "t"), file("media", "not a folder"), file("media/a.png", "a")});
  auto result = install(bundle_, target_);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(),
            R"(invalid project file: bundle refused: entry "media/a.png": Not a directory (os error 20))");
  EXPECT_FALSE(fs::exists(cache_));

  // A name longer than the file system allows.
  const std::string long_name = "media/" + std::string(300, 'n');
  write_tar(bundle_, {good_manifest(), file("template.velmorat", "t"), file(long_name, "a")});
  result = install(bundle_, target_);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(
      result.error().message(),
      fmt::format("invalid project file: bundle refused: entry {:?}: File name too long (os error 36)", long_name));
  EXPECT_FALSE(fs::exists(cache_));
}

TEST(BundleEntryPath, LayoutByComponent) {
  const char* accepted[] = {"bundle.json",   "bundle.json/",  "template.velmorat", "media",        "media/",
                            "media/a/b.png", "media/./c.png", "media//d.png",      "media/e f.mp4"};
  const char* refused[] = {"",          "/",          ".",         "./bundle.json", "media/../x",
                           "../x",      "/etc/x",     "./media/x", "Media/x",       "medias/x",
                           "other.txt", "media/x/..", "/media/x",  "bundle.json/x", "template.velmorat/x",
                           "..",        "media/.."};
  for (const char* p : accepted) EXPECT_TRUE(is_bundle_entry_path(p)) << p;
  for (const char* p : refused) EXPECT_FALSE(is_bundle_entry_path(p)) << p;
}

TEST(ConfineTemplatePath, StaysInsideTheInstallFolder) {
  const fs::path base = "/cache/templates/t1";
  struct Ok {
    const char* in;
    const char* out;
  };
  const Ok ok[] = {
      {"media/intro.mp4", "/cache/templates/t1/media/intro.mp4"},
      {"./media/lut.cube", "/cache/templates/t1/media/lut.cube"},
      {"media//a/./b.json", "/cache/templates/t1/media/a/b.json"},
      {"/cache/templates/t1/media/intro.mp4", "/cache/templates/t1/media/intro.mp4"},
  };
  for (const Ok& c : ok) {
    auto p = confine_template_path(base, c.in);
    ASSERT_TRUE(p.has_value()) << c.in << ": " << p.error().message();
    EXPECT_EQ(*p, fs::path(c.out)) << c.in;
  }
  // A trailing slash on the folder changes nothing.
  EXPECT_EQ(confine_template_path("/cache/templates/t1/", "media/x").value(), fs::path("/cache/templates/t1/media/x"));

  const char* refused[] = {"",
                           ".",
                           "../t2/media/x",
                           "media/../../t2/x",
                           "/etc/passwd",
                           "/cache/templates/t1",
                           "/cache/templates/t10/media/x",
                           "/cache/templates/t1/../t2/x",
                           "/cache/templates/t1/media/../../x"};
  for (const char* in : refused) {
    auto p = confine_template_path(base, in);
    ASSERT_FALSE(p.has_value()) << in;
    EXPECT_TRUE(p.error().is<model_error::InvalidProjectFile>());
    EXPECT_EQ(p.error().message(), fmt::format("invalid project file: template path {:?} is outside its install folder",
                                               std::string_view(in)));
  }
}

}  // namespace
}  // namespace velmora::models::template_bundle
