#pragma once
// What the settings page's storage section shows: one row per cache, sizes in
// IEC units, item counts, status texts after a clear or a move, the quota
// field's parser, and the launcher of the short-lived cache threads.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmora/storage/cache_ops.hpp"
#include "velmora/storage/cache_registry.hpp"

namespace velmora::storage {

struct CacheUsageRow {
  std::string id;
  std::string items;
  std::string kind;
  std::string label;
  std::string path;
  std::string size;
  bool can_clear = false;
  bool can_move = false;
  friend bool operator==(const CacheUsageRow&, const CacheUsageRow&) = default;
};

CacheResult<std::vector<CacheUsageRow>> cache_rows_from_snapshots(std::vector<CacheSnapshot> snapshots);
// "1023 B", "1.5 KiB", "1024 KiB" (the unit is chosen before rounding).
[[nodiscard]] std::string format_bytes_iec(std::uint64_t bytes);
[[nodiscard]] std::string cache_item_count_label(bool is_disk, std::uint64_t entries, std::uint64_t files);
[[nodiscard]] std::string cache_clear_success(const CacheClearReport& report);
[[nodiscard]] std::string cache_relocation_success(const CacheRelocationReport& report);
// At most 160 characters, then "…".
[[nodiscard]] std::string bounded_cache_ui_error(std::string_view text);

struct DownloadQuota {
  std::uint64_t mib = 0;
  std::uint64_t bytes = 0;
  friend bool operator==(const DownloadQuota&, const DownloadQuota&) = default;
};
inline constexpr std::uint64_t kMaxDownloadQuotaMib = 1'048'576;
[[nodiscard]] bool is_valid_download_quota_mib(std::uint64_t mib);
CacheResult<DownloadQuota> parse_download_quota_mib(std::string_view text);

// The names of the settings page's cache threads.
inline constexpr std::string_view kCacheRefreshThread = "velmora-cache-refresh";
inline constexpr std::string_view kCacheClearThread = "velmora-cache-clear";
inline constexpr std::string_view kCacheRevealThread = "velmora-cache-reveal";
inline constexpr std::string_view kCacheRelocateThread = "velmora-cache-relocate";
inline constexpr std::string_view kCacheQuotaThread = "velmora-cache-quota";

// The name the system keeps for a thread: at most 15 bytes, cut on a
// character boundary.
[[nodiscard]] std::string system_thread_name(std::string_view name);
// Starts a detached thread named `name` that runs `work` once.
CacheResult<void> spawn_short_lived_worker(std::string_view name, std::function<void()> work);

// What one cache thread hands back to the settings page: a status text
// (after a clear or a move) and the refreshed rows, or the failure text.
struct CachePageUpdate {
  std::optional<std::string> status;
  CacheResult<std::vector<CacheUsageRow>> rows;
};

// The work of "velmora-cache-refresh", "velmora-cache-clear" and
// "velmora-cache-relocate"; failures of the clear or move become bounded
// status texts and the rows are refreshed either way.
[[nodiscard]] CachePageUpdate refresh_cache_rows(const CacheRegistry& registry, const CancelFlag& cancel);
[[nodiscard]] CachePageUpdate clear_cache_and_refresh(const CacheRegistry& registry, CacheId id,
                                                      const CancelFlag& cancel);
[[nodiscard]] CachePageUpdate relocate_cache_and_refresh(const CacheRegistry& registry, CacheId id,
                                                         const std::filesystem::path& destination,
                                                         const std::filesystem::path& settings_file,
                                                         const CancelFlag& cancel);
// The work of "velmora-cache-quota": the open project's downloads are
// protected first, then the cache is brought under its (new) quota. When
// they cannot all be protected, destructive work is blocked and nothing is
// evicted. Failures are only logged.
void protect_project_and_enforce_quota(const DownloadCache& downloads, const models::Project& open_project,
                                       const StorageLayout& layout);

[[nodiscard]] std::optional<std::string> resolve_chat_id(const std::vector<std::string>& titles,
                                                         const std::vector<std::string>& ids,
                                                         std::string_view selected_title);

}  // namespace velmora::storage
