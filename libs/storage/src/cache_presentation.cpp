#include "velmora/storage/cache_presentation.hpp"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "velmora/core/log.hpp"

namespace velmora::storage {

namespace {

__extension__ typedef unsigned __int128 u128;

std::string bounded_chars(std::string_view text, std::size_t limit) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0U) == 0x80U) continue;
    if (chars == limit) return std::string(text.substr(0, i)) + "\u2026";
    ++chars;
  }
  return std::string(text);
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string format_bytes_iec(std::uint64_t bytes) {
  if (bytes < 1024) return fmt::format("{} B", bytes);
  static constexpr std::array<std::string_view, 6> kUnits = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  std::size_t unit = 0;
  u128 divisor = 1024;
  while (unit + 1 < kUnits.size() && bytes / divisor >= 1024) {
    divisor *= 1024;
    ++unit;
  }
  // Tenths of the unit from the exact value, ties to even.
  const u128 scaled = static_cast<u128>(bytes) * 10;
  u128 tenths = scaled / divisor;
  const u128 rest = scaled % divisor;
  if (rest * 2 > divisor || (rest * 2 == divisor && tenths % 2 == 1)) ++tenths;
  const auto whole = static_cast<std::uint64_t>(tenths / 10);
  const auto fraction = static_cast<unsigned>(tenths % 10);
  if (fraction == 0) return fmt::format("{} {}", whole, kUnits[unit]);
  return fmt::format("{}.{} {}", whole, fraction, kUnits[unit]);
}

std::string cache_item_count_label(bool is_disk, std::uint64_t entries, std::uint64_t files) {
  const std::uint64_t count = is_disk ? files : entries;
  if (count == 1) return is_disk ? "1 file" : "1 entry";
  return fmt::format("{} {}", count, is_disk ? "files" : "entries");
}

std::string bounded_cache_ui_error(std::string_view text) { return bounded_chars(text, 160); }

CacheResult<std::vector<CacheUsageRow>> cache_rows_from_snapshots(std::vector<CacheSnapshot> snapshots) {
  std::stable_sort(snapshots.begin(), snapshots.end(), [](const CacheSnapshot& a, const CacheSnapshot& b) {
    return static_cast<std::uint8_t>(a.cache_id) < static_cast<std::uint8_t>(b.cache_id);
  });
  std::vector<CacheUsageRow> rows;
  rows.reserve(snapshots.size());
  for (const CacheSnapshot& s : snapshots) {
    const bool disk = s.kind == CacheKind::Disk;
    if (disk && !s.path) return std::unexpected(std::string("disk cache has no storage path"));
    if (!disk && s.path) return std::unexpected(std::string("memory cache unexpectedly has a disk path"));
    const CacheDescriptor& row = descriptor(s.cache_id);
    rows.push_back(CacheUsageRow{
        std::string(cache_id_text(s.cache_id)),
        cache_item_count_label(disk, s.entries, s.files),
        std::string(cache_kind_text(s.kind)),
        s.label,
        s.path ? display_path(*s.path) : std::string(),
        format_bytes_iec(s.bytes),
        cache_can_be_cleared(s.cache_id),
        static_cast<std::uint8_t>(s.cache_id) >= 4 && disk && row.kind == CacheKind::Disk && row.subdir.has_value(),
    });
  }
  return rows;
}

std::string cache_clear_success(const CacheClearReport& report) {
  const CacheDescriptor& row = descriptor(report.cache_id);
  return fmt::format("Cleared {}: removed {} and {}.", row.label, format_bytes_iec(report.removed_bytes),
                     cache_item_count_label(row.kind == CacheKind::Disk, report.removed_entries, report.removed_files));
}

std::string cache_relocation_success(const CacheRelocationReport& report) {
  std::string text =
      fmt::format("Moved {} to {}: {} in {}.", descriptor(report.cache_id).label, display_path(report.new_path),
                  format_bytes_iec(report.bytes), cache_item_count_label(true, 0, report.files));
  if (report.cleanup_warning) text += " Cleanup warning: " + bounded_cache_ui_error(*report.cleanup_warning);
  return text;
}

bool is_valid_download_quota_mib(std::uint64_t mib) { return mib >= 1 && mib <= kMaxDownloadQuotaMib; }

CacheResult<DownloadQuota> parse_download_quota_mib(std::string_view text) {
  const std::string message = "Download quota must be a whole number between 1 and 1048576 MiB.";
  std::string_view digits = trim(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::unexpected(message);
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::unexpected(message);
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - d) / 10) return std::unexpected(message);
    value = value * 10 + d;
  }
  if (!is_valid_download_quota_mib(value)) return std::unexpected(message);
  return DownloadQuota{value, value * 1'048'576};
}

std::string system_thread_name(std::string_view name) {
  if (name.size() <= 15) return std::string(name);
  std::size_t cut = 15;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0U) == 0x80U) --cut;
  return std::string(name.substr(0, cut));
}

CacheResult<void> spawn_short_lived_worker(std::string_view name, std::function<void()> work) {
  try {
    std::thread thread([thread_name = system_thread_name(name), job = std::move(work)] {
      // Linux keeps 15 bytes of a thread name and refuses longer ones
      // outright, which would leave the thread unnamed.
      ::pthread_setname_np(::pthread_self(), thread_name.c_str());
      job();
    });
    thread.detach();
  } catch (const std::system_error& e) {
    return std::unexpected(fmt::format("could not start {}: {}", name, e.what()));
  }
  return {};
}

CachePageUpdate refresh_cache_rows(const CacheRegistry& registry, const CancelFlag& cancel) {
  auto snapshots = registry.snapshot_all(cancel);
  if (!snapshots) return {std::nullopt, std::unexpected(snapshots.error())};
  return {std::nullopt, cache_rows_from_snapshots(std::move(*snapshots))};
}

CachePageUpdate clear_cache_and_refresh(const CacheRegistry& registry, CacheId id, const CancelFlag& cancel) {
  auto cleared = registry.clear(id, cancel);
  std::string status = cleared ? cache_clear_success(*cleared) : bounded_cache_ui_error(cleared.error());
  CachePageUpdate update = refresh_cache_rows(registry, cancel);
  update.status = std::move(status);
  return update;
}

CachePageUpdate relocate_cache_and_refresh(const CacheRegistry& registry, CacheId id,
                                           const std::filesystem::path& destination,
                                           const std::filesystem::path& settings_file, const CancelFlag& cancel) {
  auto moved = registry.relocate(id, destination, settings_file, cancel);
  std::string status = moved ? cache_relocation_success(*moved) : bounded_cache_ui_error(moved.error());
  CachePageUpdate update = refresh_cache_rows(registry, cancel);
  update.status = std::move(status);
  return update;
}

void protect_project_and_enforce_quota(const DownloadCache& downloads, const models::Project& open_project,
                                       const StorageLayout& layout) {
  constexpr std::string_view kTarget = "velmora_storage::cache_presentation";
  const ProjectReferenceInventory inventory = analyze_project_references(open_project, layout);
  if (!inventory.complete()) {
    downloads.block_destructive_operations();
    core::log::warn(kTarget, "download quota not enforced: open project media inventory is incomplete");
    return;
  }
  for (const std::filesystem::path& p : inventory.groups.at(CacheId::Download)) {
    if (auto r = downloads.protect_path(p); !r) {
      downloads.block_destructive_operations();
      core::log::warn(kTarget, "download quota not enforced: project download could not be protected",
                      {{"path", p}, {"error", r.error().message()}});
      return;
    }
  }
  downloads.enforce_quota();
}

std::optional<std::string> resolve_chat_id(const std::vector<std::string>& titles, const std::vector<std::string>& ids,
                                           std::string_view selected_title) {
  const auto it = std::find(titles.begin(), titles.end(), selected_title);
  if (it == titles.end()) return std::nullopt;
  const auto index = static_cast<std::size_t>(it - titles.begin());
  if (index >= ids.size()) return std::nullopt;
  return ids[index];
}

}  // namespace velmora::storage
