#include <gtest/gtest.h>

#include "velmora/storage/layout.hpp"

namespace velmora::storage {
namespace {

TEST(SettingsLayout, Normalisation) {
  EXPECT_EQ(normalize_absolute("/a/./b/../c", "storage root", false).value(), "/a/c");
  EXPECT_EQ(normalize_absolute("/..", "storage root", false).error().message(),
            "dangerous storage path: filesystem root is not allowed");
  EXPECT_EQ(normalize_absolute("", "storage root", false).error().message(), "dangerous storage path: path is empty");
  EXPECT_EQ(normalize_absolute("rel", "cache override", false).error().message(), "cache override must be absolute");
  EXPECT_TRUE(paths_overlap("/a/b", "/a/b/c"));
  EXPECT_FALSE(paths_overlap("/a/b", "/a/bc"));
}

const UserFolders kFolders{"/home/u/.local/share/Velmora/projects", "/home/u/.velmora", "/home/u"};

TEST(SettingsLayout, FromSettings) {
  settings::StorageSettings s;
  auto layout = storage_layout(s, "/home/u/.local/share/Velmora", kFolders);
  ASSERT_TRUE(layout.has_value()) << layout.error().message();
  EXPECT_EQ(layout->root(), "/home/u/.local/share/Velmora");
  // The defaults of this very user must pass the user-folder check, or
  // start-up would have no layout to fall back to.
  auto here = storage_layout(s);
  ASSERT_TRUE(here.has_value()) << here.error().message();
  EXPECT_EQ(here->root(), data_dir());

  s.root = "/srv/./cache/../velmora";
  s.paths.download = "/big/downloads";
  layout = storage_layout(s, "/unused", kFolders);
  ASSERT_TRUE(layout.has_value()) << layout.error().message();
  EXPECT_EQ(layout->root(), "/srv/velmora");
  EXPECT_EQ(layout->resolve(CacheId::Download), std::filesystem::path("/big/downloads"));
  EXPECT_EQ(layout->resolve(CacheId::Luts), std::filesystem::path("/srv/velmora/luts"));

  s.paths.proxies = "/big";
  EXPECT_EQ(storage_layout(s, "/unused", kFolders).error().message(),
            "cache paths for download and proxies must not overlap");
}

TEST(SettingsLayout, RefusesCachesOverTheUsersOwnFiles) {
  const struct {
    const char* root;
    const char* luts;
    const char* error;
  } cases[] = {
      {nullptr, "/home/u/.local/share/Velmora/projects", "cache path for luts must not overlap the drafts folder"},
      {nullptr, "/home/u/.local/share/Velmora/projects/x", "cache path for luts must not overlap the drafts folder"},
      {nullptr, "/home/u/.local/share", "cache path for luts must not overlap the drafts folder"},
      {nullptr, "/home/u/.velmora/luts", "cache path for luts must not overlap the settings folder"},
      {nullptr, "/home/u", "cache path for luts must not overlap the drafts folder"},
      {nullptr, "/home", "cache path for luts must not overlap the drafts folder"},
      {"/home/u/.local/share/Velmora/projects", nullptr, "storage root must not overlap the drafts folder"},
      // With the root at home, the default cache names would be the user's own folders.
      {"/home/u", nullptr, "storage root must not overlap the home folder"},
      {nullptr, "/home/u/Videos/luts", nullptr},
      {"/home/u/cache", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    settings::StorageSettings s;
    if (c.root != nullptr) s.root = c.root;
    if (c.luts != nullptr) s.paths.luts = c.luts;
    auto layout = storage_layout(s, "/srv/velmora", kFolders);
    if (c.error == nullptr) {
      EXPECT_TRUE(layout.has_value()) << c.luts << ": " << layout.error().message();
    } else {
      ASSERT_FALSE(layout.has_value()) << (c.luts ? c.luts : c.root);
      EXPECT_EQ(layout.error().message(), c.error);
    }
  }
  // The home folder itself, once the drafts are elsewhere.
  settings::StorageSettings s;
  s.paths.luts = "/home/u";
  EXPECT_EQ(storage_layout(s, "/srv", UserFolders{{}, {}, "/home/u"}).error().message(),
            "cache path for luts must not overlap the home folder");
}

}  // namespace
}  // namespace velmora::storage
