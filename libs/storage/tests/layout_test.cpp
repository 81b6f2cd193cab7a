#include <gtest/gtest.h>

#include "velmora/storage/layout.hpp"

namespace velmora::storage {
namespace {

TEST(StorageLayout, CacheIds) {
  EXPECT_EQ(parse_cache_id("download"), CacheId::Download);
  for (const char* wrong : {"download-cache", "DOWNLOAD", " download", ""}) EXPECT_EQ(parse_cache_id(wrong), std::nullopt);
  EXPECT_EQ(cache_id_text(CacheId::AiModels), "ai_models");
  EXPECT_EQ(CACHE_REGISTRY[static_cast<std::size_t>(CacheId::AiModels)].subdir, "ai-models");
}

TEST(StorageLayout, Normalisation) {
  EXPECT_EQ(normalize_absolute("/a/./b/../c", "storage root", false).value(), "/a/c");
  EXPECT_EQ(normalize_absolute("/..", "storage root", false).error().message(),
            "dangerous storage path: filesystem root is not allowed");
  EXPECT_EQ(normalize_absolute("", "storage root", false).error().message(), "dangerous storage path: path is empty");
  EXPECT_EQ(normalize_absolute("rel", "cache override", false).error().message(), "cache override must be absolute");
  EXPECT_TRUE(paths_overlap("/a/b", "/a/b/c"));
  EXPECT_FALSE(paths_overlap("/a/b", "/a/bc"));
}

TEST(StorageLayout, OverridesMustNotOverlapOtherCaches) {
  auto layout = StorageLayout::create("/data/x/../store");
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->root(), "/data/store");
  EXPECT_EQ(layout->resolve(CacheId::Download), std::filesystem::path("/data/store/download-cache"));
  EXPECT_EQ(layout->resolve(CacheId::PreviewFrames), std::nullopt);
  EXPECT_TRUE(layout->set_override(CacheId::Proxies, "/data/store/proxies").has_value());
  EXPECT_EQ(layout->set_override(CacheId::Proxies, "/data/store").error().message(),
            "cache paths for proxies and analysis must not overlap");
  EXPECT_EQ(layout->set_override(CacheId::Proxies, "/data/store/analysis/p").error().message(),
            "cache paths for proxies and analysis must not overlap");
  EXPECT_EQ(layout->set_override(CacheId::PreviewFrames, "/x").error().message(), "cache preview_frames has no disk path");
  ASSERT_TRUE(layout->set_override(CacheId::Luts, "/media/luts").has_value());
  EXPECT_EQ(layout->set_override(CacheId::Lottie, "/media").error().message(),
            "cache paths for lottie and luts must not overlap");
  auto replaced = layout->set_override(CacheId::Luts, "/other/luts");
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(*replaced, std::filesystem::path("/media/luts"));
  EXPECT_EQ(layout->resolve(CacheId::Luts), std::filesystem::path("/other/luts"));
}

const std::vector<ProtectedPlace> kPlaces = {{"/home/u/.local/share/Velmora/projects", "the drafts folder", false},
                                             {"/home/u/.velmora", "the settings folder", false},
                                             {"/home/u", "the home folder", true}};

TEST(StorageLayout, FromSettings) {
  settings::StorageSettings s;
  auto layout = storage_layout(s, "/home/u/.local/share/Velmora", kPlaces);
  ASSERT_TRUE(layout.has_value()) << layout.error().message();
  EXPECT_EQ(layout->root(), "/home/u/.local/share/Velmora");

  s.root = "/srv/./cache/../velmora";
  s.paths.download = "/big/downloads";
  layout = storage_layout(s, "/unused", kPlaces);
  ASSERT_TRUE(layout.has_value()) << layout.error().message();
  EXPECT_EQ(layout->root(), "/srv/velmora");
  EXPECT_EQ(layout->resolve(CacheId::Download), std::filesystem::path("/big/downloads"));
  EXPECT_EQ(layout->resolve(CacheId::Luts), std::filesystem::path("/srv/velmora/luts"));

  s.paths.proxies = "/big";
  EXPECT_EQ(storage_layout(s, "/unused", kPlaces).error().message(),
            "cache paths for download and proxies must not overlap");
}

TEST(StorageLayout, RefusesCachesOverTheUsersOwnFiles) {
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
      {"/home/u/.local/share/Velmora/projects", nullptr, "cache path for proxies must not overlap the drafts folder"},
      {nullptr, "/home/u/Videos/luts", nullptr},
      {"/home/u", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    settings::StorageSettings s;
    if (c.root != nullptr) s.root = c.root;
    if (c.luts != nullptr) s.paths.luts = c.luts;
    auto layout = storage_layout(s, "/srv/velmora", kPlaces);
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
  EXPECT_EQ(storage_layout(s, "/srv", {kPlaces[2]}).error().message(),
            "cache path for luts must not overlap the home folder");
}

}  // namespace
}  // namespace velmora::storage
