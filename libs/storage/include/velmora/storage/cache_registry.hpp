#pragma once
// The one entry point through which the settings page and the assistant
// measure, clear and move the twelve caches. The four memory caches belong
// to other threads and are reached through the ports below; the eight disk
// caches are directories of the shared storage layout.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "velmora/core/json_value.hpp"
#include "velmora/storage/cache_move.hpp"
#include "velmora/storage/cache_ops.hpp"
#include "velmora/storage/cache_refs.hpp"
#include "velmora/storage/cache_table.hpp"
#include "velmora/storage/download_cache.hpp"

namespace velmora::models {
class Project;
}

namespace velmora::storage {

struct PreviewCacheStats {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
};

// Keeps the preview worker paused while it exists; dropping it resumes the
// worker, which re-binds its proxies when asked to.
class ProjectMaintenanceGuard {
 public:
  virtual ~ProjectMaintenanceGuard() = default;
  // The copy of the open project taken when the worker paused.
  [[nodiscard]] virtual const models::Project& project() const = 0;
  virtual void set_rebind_proxies(bool rebind) = 0;
};

// The preview worker's request/reply calls, as its handle offers them.
class PreviewWorkerPort {
 public:
  virtual ~PreviewWorkerPort() = default;
  virtual CacheResult<PreviewCacheStats> preview_cache_stats_with_cancel(const CancelFlag& cancel) = 0;
  // Empties the frame cache and answers what it held.
  virtual CacheResult<PreviewCacheStats> clear_preview_cache_with_cancel(const CancelFlag& cancel) = 0;
  virtual CacheResult<std::unique_ptr<ProjectMaintenanceGuard>> begin_project_maintenance_with_cancel(
      const CancelFlag& cancel) = 0;
};

struct ImageCacheStats {
  std::uint64_t images = 0;
  std::uint64_t bytes = 0;
};

// The UI thread's image caches (thumbnails, filmstrips, waveforms); every
// call runs on the UI thread.
class UiImageCaches {
 public:
  virtual ~UiImageCaches() = default;
  virtual ImageCacheStats thumbnail_stats() = 0;
  virtual std::pair<ImageCacheStats, ImageCacheStats> strip_stats() = 0;  // filmstrips, waveforms
  virtual ImageCacheStats clear_thumbnails() = 0;
  virtual ImageCacheStats clear_filmstrips() = 0;
  virtual ImageCacheStats clear_waveforms() = 0;
};

// The settings file as a relocation edits it: read afresh, one storage path
// set, written back in place.
class StorageSettingsEdit {
 public:
  virtual ~StorageSettingsEdit() = default;
  // `key` is the cache's key of the [paths] table ("proxies", "ai_models", ...).
  virtual void set_storage_path(std::string_view key, const std::filesystem::path& directory) = 0;
  virtual CacheResult<void> save(const std::filesystem::path& settings_file) = 0;
};

class StorageSettingsFile {
 public:
  virtual ~StorageSettingsFile() = default;
  virtual CacheResult<std::unique_ptr<StorageSettingsEdit>> load(const std::filesystem::path& settings_file) = 0;
};

struct CacheUsage {
  std::uint64_t bytes = 0;
  std::uint64_t entries = 0;
  std::uint64_t files = 0;
  friend bool operator==(const CacheUsage&, const CacheUsage&) = default;
};

struct UiCacheUsage {
  CacheUsage thumbnails;
  CacheUsage filmstrips;
  CacheUsage waveforms;
};

struct CacheSnapshot {
  CacheId cache_id;
  std::string label;
  CacheKind kind;
  CacheTier tier;
  std::optional<std::filesystem::path> path;
  std::uint64_t bytes = 0;
  std::uint64_t entries = 0;
  std::uint64_t files = 0;
};

struct CacheClearReport {
  CacheId cache_id;
  std::uint64_t removed_bytes = 0;
  std::uint64_t removed_entries = 0;
  std::uint64_t removed_files = 0;
  std::optional<CacheSnapshot> cache;
};

struct CacheRelocationReport {
  CacheId cache_id;
  std::filesystem::path old_path;
  std::filesystem::path new_path;
  std::uint64_t bytes = 0;
  std::uint64_t files = 0;
  bool used_copy_fallback = false;
  std::optional<std::string> cleanup_warning;
  std::uint64_t generation = 0;
  std::optional<CacheSnapshot> cache;
};

// Paths as text, invalid UTF-8 replaced by U+FFFD.
[[nodiscard]] std::string display_path(const std::filesystem::path& path);
[[nodiscard]] core::json::Value to_json(const CacheSnapshot& snapshot);
[[nodiscard]] core::json::Value to_json(const CacheClearReport& report);
[[nodiscard]] core::json::Value to_json(const CacheRelocationReport& report);
[[nodiscard]] core::json::Value to_json(const std::vector<CacheSnapshot>& snapshots);

struct CacheRegistryParts {
  std::shared_ptr<PreviewWorkerPort> worker;
  SharedStorageLayout layout;
  std::thread::id ui_thread;
  std::shared_ptr<UiDispatcher> ui;
  // Null until the thumbnail and strip workers exist: their rows then show
  // the empty caches there are.
  std::shared_ptr<UiImageCaches> ui_caches;
  std::shared_ptr<DownloadCache> downloads;
  std::shared_ptr<OperationGate> operation_gate;
  // The drafts folder is what the inventories scan; all three folders are
  // kept out of every cache directory that is cleared or moved to.
  UserFolders folders;
  std::shared_ptr<StorageSettingsFile> settings;
  // The calls a cache move makes; replaced only by tests.
  MoveSystem move_system = MoveSystem::real();
};

class CacheRegistry {
 public:
  explicit CacheRegistry(CacheRegistryParts parts);

  CacheResult<std::vector<CacheSnapshot>> snapshot_all(const CancelFlag& cancel) const;
  CacheResult<CacheClearReport> clear(CacheId id, const CancelFlag& cancel) const;
  CacheResult<CacheRelocationReport> relocate(CacheId id, const std::filesystem::path& destination,
                                              const std::filesystem::path& settings_file,
                                              const CancelFlag& cancel) const;
  CacheResult<CacheSnapshot> snapshot_one_locked(const StorageLayoutLease& lease, CacheId id,
                                                 const CancelFlag& cancel) const;
  CacheResult<CacheUsage> clear_memory_cache(CacheId id, const CancelFlag& cancel) const;
  CacheResult<CacheUsage> clear_download_cache(const StorageLayoutLease& lease, const CancelFlag& cancel) const;
  [[nodiscard]] std::string clear_approval_detail(CacheId id) const;
  [[nodiscard]] CacheResult<std::filesystem::path> cache_path(CacheId id) const;

  [[nodiscard]] const CacheRegistryParts& parts() const { return *parts_; }

 private:
  template <class T>
  CacheResult<T> on_ui_thread(const CancelFlag& cancel, std::function<CacheResult<T>()> work) const;
  CacheResult<UiCacheUsage> read_ui_usage(const CancelFlag& cancel) const;

  std::shared_ptr<const CacheRegistryParts> parts_;
};

CacheResult<std::filesystem::path> disk_path(const StorageLayout& layout, CacheId id);
CacheResult<CacheSnapshot> snapshot_disk_cache(const StorageLayoutLease& lease, CacheId id, const CancelFlag& cancel);
CacheResult<std::vector<CacheSnapshot>> snapshot_disk_caches(const StorageLayoutLease& lease, const CancelFlag& cancel);
CacheResult<CacheUsage> clear_disk_contents(const StorageLayoutLease& lease, CacheId id, const CancelFlag& cancel);
[[nodiscard]] bool cache_can_be_cleared(CacheId id);
CacheResult<void> ensure_cache_can_be_cleared(CacheId id);
CacheResult<void> ensure_memory_has_no_path(const StorageLayout& layout, CacheId id);
CacheResult<void> validate_download_root(const StorageLayout& layout, const std::filesystem::path& download_root);
CacheResult<void> protect_download_references(const DownloadCache& downloads, const PathSet& paths,
                                              const CancelFlag& cancel);

// Relocation steps, public for the callers that check a destination early.
CacheResult<void> ensure_cache_can_be_relocated(CacheId id);
CacheResult<void> validate_relocation_paths(const std::filesystem::path& source,
                                            const std::filesystem::path& destination);
CacheResult<void> validate_relocation_destination(const std::filesystem::path& destination);
CacheResult<void> ensure_relocation_source_exists(const std::filesystem::path& source);
CacheResult<void> validate_relocation_references(CacheId id, const SavedReferenceInventory& saved,
                                                 const ProjectReferenceInventory& current);

}  // namespace velmora::storage
