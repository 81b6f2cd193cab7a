#include "velmora/storage/cache_presentation.hpp"

#include <pthread.h>

#include <gtest/gtest.h>

#include <future>

namespace velmora::storage {
namespace {

TEST(FormatBytesIec, Cases) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  for (const Case& c : {Case{0, "0 B"}, Case{1023, "1023 B"}, Case{1024, "1 KiB"}, Case{1536, "1.5 KiB"},
                        Case{1048575, "1024 KiB"}, Case{1048576, "1 MiB"}, Case{1280, "1.2 KiB"}, Case{1331, "1.3 KiB"},
                        Case{1792, "1.8 KiB"}, Case{UINT64_MAX, "16 EiB"}, Case{1610612736, "1.5 GiB"}}) {
    EXPECT_EQ(format_bytes_iec(c.bytes), c.text) << c.bytes;
  }
}

TEST(CacheTexts, CountsAndStatus) {
  EXPECT_EQ(cache_item_count_label(false, 1, 0), "1 entry");
  EXPECT_EQ(cache_item_count_label(true, 5, 0), "0 files");
  EXPECT_EQ(cache_item_count_label(false, 12, 0), "12 entries");
  EXPECT_EQ(cache_clear_success({CacheId::Proxies, 1610612736, 0, 120, std::nullopt}),
            "Cleared Proxies: removed 1.5 GiB and 120 files.");
  CacheRelocationReport moved{CacheId::Luts, "/a", "/b/luts", 2048, 1, false, std::nullopt, 3, std::nullopt};
  EXPECT_EQ(cache_relocation_success(moved), "Moved LUTs to /b/luts: 2 KiB in 1 file.");
  moved.cleanup_warning = std::string(300, 'w');
  EXPECT_EQ(cache_relocation_success(moved),
            "Moved LUTs to /b/luts: 2 KiB in 1 file. Cleanup warning: " + std::string(160, 'w') + "\u2026");
}

TEST(DownloadQuotaField, Parses) {
  EXPECT_EQ(*parse_download_quota_mib("  2048 \t"), (DownloadQuota{2048, 2147483648ULL}));
  EXPECT_EQ(*parse_download_quota_mib("+5"), (DownloadQuota{5, 5242880}));
  EXPECT_EQ(parse_download_quota_mib("1048576")->mib, 1048576U);
  for (const char* bad : {"0", "-1", "1048577", "1.5", "", "+", "12a", "99999999999999999999999"}) {
    auto r = parse_download_quota_mib(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), "Download quota must be a whole number between 1 and 1048576 MiB.");
  }
}

TEST(CacheRows, FromRegistrySnapshots) {
  std::vector<CacheSnapshot> snapshots;
  for (std::size_t i = kCacheCount; i-- > 0;) {
    const CacheDescriptor& row = CACHE_REGISTRY[i];
    std::optional<std::filesystem::path> path;
    if (row.subdir) path = std::filesystem::path("/data") / *row.subdir;
    snapshots.push_back({row.id, std::string(row.label), row.kind, row.tier, path, 1024, 0, 1});
  }
  auto rows = cache_rows_from_snapshots(snapshots);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), kCacheCount);
  for (std::size_t i = 0; i < kCacheCount; ++i) {
    const CacheUsageRow& r = (*rows)[i];
    EXPECT_EQ(r.id, cache_id_text(cache_id_at(i)));
    EXPECT_EQ(r.can_clear, i <= 8) << r.id;
    EXPECT_EQ(r.can_move, i >= 4) << r.id;
    EXPECT_EQ(r.size, "1 KiB");
  }
  EXPECT_EQ((*rows)[7].path, "/data/download-cache");
  EXPECT_EQ((*rows)[7].items, "1 file");
  EXPECT_EQ((*rows)[0].items, "0 entries");
  snapshots[0].path.reset();  // templates, a disk cache
  EXPECT_EQ(cache_rows_from_snapshots(snapshots).error(), "disk cache has no storage path");
}

TEST(ShortLivedWorker, NamedWithinTheSystemLimit) {
  EXPECT_EQ(system_thread_name("velmora-cache-relocate"), "velmora-cache-r");
  EXPECT_EQ(system_thread_name("velmora-agent"), "velmora-agent");
  std::promise<std::string> seen;
  ASSERT_TRUE(spawn_short_lived_worker(kCacheRelocateThread, [&] {
    char name[16] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    seen.set_value(name);
  }));
  EXPECT_EQ(seen.get_future().get(), "velmora-cache-r");
}

TEST(ResolveChatId, FirstMatchingTitle) {
  EXPECT_EQ(resolve_chat_id({"a", "b", "a"}, {"1", "2", "3"}, "a"), "1");
  EXPECT_EQ(resolve_chat_id({"a", "b"}, {"1"}, "b"), std::nullopt);
  EXPECT_EQ(resolve_chat_id({"a"}, {"1"}, "A"), std::nullopt);
}

}  // namespace
}  // namespace velmora::storage
