#include "velmora/storage/cache_refs.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "project_fixture.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::storage {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using testing::make_project;
using testing::ProjectSpec;

const StorageLayout kLayout = *StorageLayout::create("/srv/cache");

TEST(ProjectReferences, GroupsPathsByWatchedCache) {
  auto inv = analyze_project_references(make_project({{"/srv/cache/download-cache/stock/a.mp4", "/home/u/clip.mp4"},
                                                      {"/srv/cache/luts/a.cube", "/srv/cache/luts//a.cube"},
                                                      {"/srv/cache/lottie/x.json"}}),
                                        kLayout);
  EXPECT_TRUE(inv.complete());
  EXPECT_EQ(inv.considered, 5U);
  EXPECT_EQ(inv.groups.size(), 4U);
  EXPECT_EQ(inv.groups[CacheId::Download], PathSet{"/srv/cache/download-cache/stock/a.mp4"});
  EXPECT_EQ(inv.groups[CacheId::Luts].size(), 1U) << "one file referenced twice is stored once";
  EXPECT_EQ(inv.groups[CacheId::Lottie], PathSet{"/srv/cache/lottie/x.json"});
  EXPECT_TRUE(inv.groups[CacheId::Templates].empty());
}

TEST(ProjectReferences, UnclassifiablePathsMakeItIncomplete) {
  for (const char* bad : {"/srv/cache/download-cache", "relative/a.mp4", "", "/srv/cache/luts/../download-cache/a"}) {
    auto inv = analyze_project_references(make_project({{bad}}), kLayout);
    EXPECT_EQ(inv.rejected, 1U) << bad;
    EXPECT_FALSE(inv.complete()) << bad;
  }
  StorageLayout nested = kLayout;
  ASSERT_TRUE(nested.set_override(CacheId::Luts, "/elsewhere/luts"));
  EXPECT_TRUE(analyze_project_references(make_project({}), nested).roots_valid);
}

TEST(ProjectReferences, StopsAtTheLimit) {
  ProjectSpec refs;
  for (std::uint64_t i = 0; i <= kReferenceLimit; ++i) refs.media.push_back(fmt::format("/m/{}", i));
  refs.luts = {"/srv/cache/luts/a.cube"};
  auto inv = analyze_project_references(make_project(refs), kLayout);
  EXPECT_EQ(inv.considered, kReferenceLimit);
  EXPECT_TRUE(inv.truncated);
  EXPECT_TRUE(inv.groups[CacheId::Luts].empty()) << "clips are not examined";
}

class SavedDrafts : public ::testing::Test {
 protected:
  TempDir dir{"storage-drafts"};
  fs::path drafts = dir / "projects";

  void save_draft(const std::string& id, const ProjectSpec& refs) {
    fs::create_directories(drafts / id);
    ASSERT_TRUE(models::project_file::save_to_file(make_project(refs), drafts / id / "project.velmora"));
  }
};

TEST_F(SavedDrafts, MissingOrLinkedRoot) {
  auto missing = scan_saved_draft_references(drafts, kLayout);
  EXPECT_TRUE(missing.complete());
  fs::create_directories(dir / "real");
  fs::create_directory_symlink(dir / "real", drafts);
  auto linked = scan_saved_draft_references(drafts, kLayout);
  EXPECT_EQ(linked.unreadable, 1U);
  EXPECT_FALSE(linked.complete());
}

TEST_F(SavedDrafts, LeftoversOfTheDraftsStoreDoNotBlock) {
  save_draft("18c5a3f2b10-0", {{"/srv/cache/download-cache/stock/a.mp4"}});
  save_draft("18c5a3f2b10-1", {{}, {}, {"/srv/cache/templates/t/x.json"}});
  fs::create_directories(drafts / ".velmora-delete-1f2e-18c5a3f2b10-2");
  std::ofstream(drafts / ".velmora-delete-1f2e-18c5a3f2b10-2" / "project.velmora") << "{";
  std::ofstream(drafts / "18c5a3f2b10-0" / ".project.velmora.tmp-1") << "partial";
  std::ofstream(drafts / ".project.velmora.bak") << "{";
  std::ofstream(drafts / "stray.txt") << "x";
  fs::create_directories(drafts / "18c5a3f2b10-3");  // a slot never written
  fs::create_directories(drafts / "Not-A-Draft");
  fs::create_directory_symlink(drafts / "18c5a3f2b10-1", drafts / "18c5a3f2b10-4");
  auto inv = scan_saved_draft_references(drafts, kLayout);
  EXPECT_TRUE(inv.complete()) << "unreadable " << inv.unreadable;
  EXPECT_EQ(inv.projects_scanned, 2U);
  EXPECT_EQ(inv.groups[CacheId::Download], PathSet{"/srv/cache/download-cache/stock/a.mp4"});
  EXPECT_EQ(inv.groups[CacheId::Templates], PathSet{"/srv/cache/templates/t/x.json"});
}

TEST_F(SavedDrafts, UnreadableProjectFilesStillBlock) {
  save_draft("18c5a3f2b10-0", {{"/srv/cache/download-cache/a"}});
  fs::create_directories(drafts / "18c5a3f2b10-1");
  std::ofstream(drafts / "18c5a3f2b10-1" / "project.velmora") << "{ not json";
  auto inv = scan_saved_draft_references(drafts, kLayout);
  EXPECT_EQ(inv.unreadable, 1U);
  EXPECT_FALSE(inv.complete());
  EXPECT_EQ(inv.projects_scanned, 1U);
}

TEST_F(SavedDrafts, EntryLimitAndByteBudget) {
  fs::create_directories(drafts);
  for (std::uint64_t i = 0; i <= kDraftEntryLimit; ++i) std::ofstream(drafts / fmt::format("f{}", i));
  auto many = scan_saved_draft_references(drafts, kLayout);
  EXPECT_TRUE(many.entry_limit_reached);
  EXPECT_EQ(many.drafts_seen, kDraftEntryLimit);
  EXPECT_GE(many.unreadable, 1U);
  fs::remove_all(drafts);

  for (const char* id : {"1-0", "1-1"}) {
    fs::create_directories(drafts / id);
    std::ofstream(drafts / id / "project.velmora");
    ASSERT_EQ(::truncate((drafts / id / "project.velmora").c_str(), 200LL << 20), 0);
  }
  auto big = scan_saved_draft_references(drafts, kLayout);
  EXPECT_TRUE(big.byte_budget_exceeded);
  EXPECT_EQ(big.bytes_read, 200ULL << 20) << "the first file was admitted";
  EXPECT_FALSE(big.complete());
}

}  // namespace
}  // namespace velmora::storage
