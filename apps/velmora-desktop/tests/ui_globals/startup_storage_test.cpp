// The cache layout and download quota start-up takes from the settings.
#include <gtest/gtest.h>

#include "velmora/core/log.hpp"
#include "wiring/startup_storage.hpp"

namespace velmora::ui {
namespace {

TEST(StartupStorage, LayoutFallsBackAndQuotaIsChecked) {
  struct Row {
    const char* name;
    std::optional<std::filesystem::path> root;
    std::uint64_t quota_mib;
    bool ok;
    std::uint64_t bytes;
    std::size_t errors_logged;
  };
  const std::uint64_t huge = std::uint64_t{1} << 44;
  for (const Row& row : std::vector<Row>{
           {"defaults", std::nullopt, 2048, true, std::uint64_t{2048} << 20, 0},
           {"relative root falls back, quota kept", std::filesystem::path("relative/root"), 10, true, 10U << 20, 1},
           {"largest quota that fits", std::nullopt, huge - 1, true, (huge - 1) << 20, 0},
           {"quota past the byte range", std::nullopt, huge, false, 0, 0},
       }) {
    SCOPED_TRACE(row.name);
    core::log::Capture log;
    settings::StorageSettings storage;
    storage.root = row.root;
    storage.download_quota_mib = row.quota_mib;
    const auto resolved = resolve_startup_storage(storage);
    ASSERT_EQ(resolved.has_value(), row.ok);
    if (row.ok) {
      EXPECT_EQ(resolved->download_quota_bytes, row.bytes);
    } else {
      EXPECT_EQ(resolved.error(), "download cache quota exceeds byte range");
    }
    EXPECT_EQ(log.count(core::log::Level::Error), row.errors_logged);
    if (row.errors_logged > 0) {
      EXPECT_TRUE(log.contains(core::log::Level::Error, "velmora_desktop",
                               "invalid cache storage layout; using default cache locations"));
    }
  }
}

}  // namespace
}  // namespace velmora::ui
