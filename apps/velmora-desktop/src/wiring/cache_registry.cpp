#include "wiring/cache_registry.hpp"

#include <limits>
#include <system_error>

#include "velmora/core/log.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/settings/settings.hpp"
#include "velmora/storage/cache_refs.hpp"
#include "wiring/qt_ui_port.hpp"

namespace velmora::ui {
namespace {

constexpr std::string_view kRegistryLog = "velmora_desktop::wire_engine";

void add_saturating(std::uint64_t& counter, std::uint64_t amount) {
  counter = amount > std::numeric_limits<std::uint64_t>::max() - counter ? std::numeric_limits<std::uint64_t>::max()
                                                                         : counter + amount;
}

// Protects the files of the download cache that the project uses.
void protect_draft_downloads(const models::Project& project, const storage::DownloadCache& cache,
                             const storage::StorageLayout& layout, DraftInventory& inventory) {
  const storage::ProjectReferenceInventory refs = storage::analyze_project_references(project, layout);
  add_saturating(inventory.rejected_media, refs.rejected);
  if (refs.truncated || !refs.roots_valid) add_saturating(inventory.rejected_media, 1);
  const auto downloads = refs.groups.find(storage::CacheId::Download);
  if (downloads == refs.groups.end()) return;
  for (const auto& path : downloads->second) {
    if (cache.protect_path(path)) {
      add_saturating(inventory.protected_media, 1);
    } else {
      add_saturating(inventory.rejected_media, 1);
    }
  }
}

class WorkerPreviewPort final : public storage::PreviewWorkerPort {
 public:
  explicit WorkerPreviewPort(worker::WorkerHandle handle) : handle_(std::move(handle)) {}

  storage::CacheResult<storage::PreviewCacheStats> preview_cache_stats_with_cancel(
      const storage::CancelFlag& cancel) override {
    auto stats = handle_.preview_cache_stats_with_cancel(cancel);
    if (!stats) return std::unexpected(stats.error());
    return storage::PreviewCacheStats{stats->entries, stats->bytes};
  }
  storage::CacheResult<storage::PreviewCacheStats> clear_preview_cache_with_cancel(
      const storage::CancelFlag& cancel) override {
    auto stats = handle_.clear_preview_cache_with_cancel(cancel);
    if (!stats) return std::unexpected(stats.error());
    return storage::PreviewCacheStats{stats->entries, stats->bytes};
  }
  storage::CacheResult<std::unique_ptr<storage::ProjectMaintenanceGuard>> begin_project_maintenance_with_cancel(
      const storage::CancelFlag& cancel) override {
    auto guard = handle_.begin_project_maintenance_with_cancel(cancel);
    if (!guard) return std::unexpected(guard.error());
    return std::make_unique<Guard>(std::move(*guard));
  }

 private:
  class Guard final : public storage::ProjectMaintenanceGuard {
   public:
    explicit Guard(worker::ProjectMaintenanceGuard guard) : guard_(std::move(guard)) {}
    [[nodiscard]] const models::Project& project() const override { return guard_.project; }
    void set_rebind_proxies(bool rebind) override {
      guard_.action = rebind ? worker::ProjectMaintenanceResumeAction::ResumeAndRefreshProxies
                             : worker::ProjectMaintenanceResumeAction::Resume;
    }

   private:
    worker::ProjectMaintenanceGuard guard_;
  };

  worker::WorkerHandle handle_;
};

class LoopDispatcher final : public storage::UiDispatcher {
 public:
  LoopDispatcher(std::shared_ptr<UiLoopGate> loop, std::function<bool()> alive)
      : loop_(std::move(loop)), alive_(std::move(alive)) {}
  bool post(std::function<void()> task) override { return loop_ && loop_->post(std::move(task)).has_value(); }
  [[nodiscard]] bool window_alive() const override { return alive_ && alive_(); }

 private:
  std::shared_ptr<UiLoopGate> loop_;
  std::function<bool()> alive_;
};

class SettingsEdit final : public storage::StorageSettingsEdit {
 public:
  explicit SettingsEdit(settings::Settings loaded) : settings_(std::move(loaded)) {}
  void set_storage_path(std::string_view key, const std::filesystem::path& directory) override {
    for (std::size_t i = 0; i < std::size(settings::kOverrideKeys); ++i) {
      if (settings::kOverrideKeys[i] == key) settings::override_slot(settings_.storage.paths, i) = directory;
    }
  }
  storage::CacheResult<void> save(const std::filesystem::path& settings_file) override {
    return settings::save(settings_file, settings_);
  }

 private:
  settings::Settings settings_;
};

class SettingsFileAccess final : public storage::StorageSettingsFile {
 public:
  storage::CacheResult<std::unique_ptr<storage::StorageSettingsEdit>> load(
      const std::filesystem::path& settings_file) override {
    auto loaded = settings::load(settings_file);
    if (!loaded) return std::unexpected(loaded.error());
    return std::make_unique<SettingsEdit>(std::move(*loaded));
  }
};

}  // namespace

DraftInventory take_draft_inventory(const std::filesystem::path& drafts_dir, const storage::DownloadCache& cache,
                                    const storage::StorageLayout& layout) {
  namespace fs = std::filesystem;
  DraftInventory inventory;
  std::error_code ec;
  const auto status = fs::symlink_status(drafts_dir, ec);
  if (ec || !fs::exists(status)) {
    if (ec && ec != std::errc::no_such_file_or_directory) inventory.skipped = 1;
    return inventory;
  }
  if (!fs::is_directory(status)) {
    inventory.skipped = 1;
    return inventory;
  }
  fs::directory_iterator it(drafts_dir, ec);
  if (ec) {
    inventory.skipped = 1;
    return inventory;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      add_saturating(inventory.skipped, 1);
      break;
    }
    if (inventory.entries >= kInventoryEntryLimit) {
      inventory.draft_limit = true;
      add_saturating(inventory.skipped, 1);
      break;
    }
    add_saturating(inventory.entries, 1);
    std::error_code entry_ec;
    if (!it->is_directory(entry_ec) || entry_ec) {
      add_saturating(inventory.skipped, 1);
      continue;
    }
    const fs::path file = it->path() / models::project_file::kFileName;
    const auto file_status = fs::symlink_status(file, entry_ec);
    if (entry_ec || !fs::is_regular_file(file_status)) {
      add_saturating(inventory.skipped, 1);
      continue;
    }
    const std::uint64_t size = fs::file_size(file, entry_ec);
    if (entry_ec) {
      add_saturating(inventory.skipped, 1);
      continue;
    }
    if (size > kInventoryByteLimit - std::min(inventory.total_bytes, kInventoryByteLimit)) {
      inventory.byte_limit = true;
      add_saturating(inventory.skipped, 1);
      continue;
    }
    inventory.total_bytes += size;
    auto project = models::project_file::load_from_file(file);
    if (!project) {
      add_saturating(inventory.skipped, 1);
      continue;
    }
    add_saturating(inventory.loaded, 1);
    protect_draft_downloads(*project, cache, layout, inventory);
  }
  return inventory;
}

std::expected<std::shared_ptr<storage::DownloadCache>, std::string> start_download_cache(
    const storage::SharedStorageLayout& layout, std::uint64_t quota_bytes, const std::filesystem::path& drafts_dir) {
  // Held through the inventory: a relocation cannot change the folders while
  // files are being protected.
  const storage::StorageLayoutLease lease = layout.lease();
  const auto folder = lease.resolve(storage::CacheId::Download);
  if (!folder) return std::unexpected(std::string("download cache has no disk path"));
  auto cache = std::make_shared<storage::DownloadCache>(*folder, quota_bytes);
  cache->block_destructive_operations();

  const DraftInventory inventory = take_draft_inventory(drafts_dir, *cache, lease.layout());
  if (inventory.complete()) {
    cache->allow_destructive_operations();
    core::log::info(kRegistryLog, "download cache project inventory complete",
                    {{"drafts", inventory.loaded}, {"protected_media", inventory.protected_media}});
  } else {
    core::log::warn(kRegistryLog, "download cache maintenance remains blocked because project inventory was incomplete",
                    {{"entries", inventory.entries},
                     {"loaded", inventory.loaded},
                     {"skipped", inventory.skipped},
                     {"rejected_media", inventory.rejected_media},
                     {"draft_limit", inventory.draft_limit},
                     {"byte_limit", inventory.byte_limit}});
  }
  return cache;
}

std::expected<storage::CacheRegistry, std::string> build_cache_registry(storage::CacheRegistryParts parts) {
  const storage::StorageLayoutSnapshot copy = parts.layout.snapshot();
  for (std::size_t i = 0; i < storage::kCacheCount; ++i) {
    const storage::CacheDescriptor& row = storage::CACHE_REGISTRY[i];
    const auto folder = copy.layout.resolve(row.id);
    if (row.kind == storage::CacheKind::Memory) {
      if (folder) return std::unexpected(std::string("memory cache unexpectedly resolved to a disk path"));
    } else if (!folder) {
      return std::unexpected(std::string("disk cache has no storage path"));
    } else if (!folder->is_absolute()) {
      return std::unexpected(std::string("cache path must be absolute"));
    }
  }
  if (auto valid = copy.layout.validate_filesystem(); !valid) {
    return std::unexpected(
        storage::bounded_error("cache layout failed filesystem validation", valid.error().message()));
  }
  if (!parts.downloads)
    return std::unexpected(std::string("download cache root does not match the active storage layout"));
  if (auto root = storage::validate_download_root(copy.layout, parts.downloads->root()); !root) {
    return std::unexpected(root.error());
  }
  return storage::CacheRegistry(std::move(parts));
}

std::shared_ptr<storage::PreviewWorkerPort> preview_worker_port(worker::WorkerHandle handle) {
  return std::make_shared<WorkerPreviewPort>(std::move(handle));
}

std::shared_ptr<storage::UiDispatcher> ui_dispatcher(std::shared_ptr<UiLoopGate> loop, std::function<bool()> alive) {
  return std::make_shared<LoopDispatcher>(std::move(loop), std::move(alive));
}

std::shared_ptr<storage::StorageSettingsFile> settings_file_access() { return std::make_shared<SettingsFileAccess>(); }

}  // namespace velmora::ui
