#pragma once
// The download cache with its start-up inventory of the saved drafts, and the
// cache registry the settings page and the assistant measure, clear and move
// caches through, with the adapters it reaches the preview worker, the UI
// event loop and the settings file by.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "velmora/storage/cache_registry.hpp"
#include "velmora/storage/download_cache.hpp"
#include "worker/handle.hpp"

namespace velmora::ui {

class UiLoopGate;

// What the inventory of the saved drafts found. Counters saturate.
struct DraftInventory {
  std::uint64_t entries = 0;
  std::uint64_t loaded = 0;
  std::uint64_t skipped = 0;
  std::uint64_t protected_media = 0;
  std::uint64_t rejected_media = 0;
  std::uint64_t total_bytes = 0;
  bool draft_limit = false;
  bool byte_limit = false;
  [[nodiscard]] bool complete() const { return skipped == 0 && !draft_limit && !byte_limit && rejected_media == 0; }
};

inline constexpr std::uint64_t kInventoryEntryLimit = 10'000;
inline constexpr std::uint64_t kInventoryByteLimit = 268'435'456;

// Walks `drafts_dir` (each draft a folder with "project.velmora"), loads
// every project within the limits and protects the cached downloads it uses.
// Never fails; an incomplete walk only shows in the counters.
DraftInventory take_draft_inventory(const std::filesystem::path& drafts_dir, const storage::DownloadCache& cache,
                                    const storage::StorageLayout& layout);

// Creates the download cache in the layout's download folder, blocked for
// destructive work until a complete inventory of `drafts_dir` allows it.
std::expected<std::shared_ptr<storage::DownloadCache>, std::string> start_download_cache(
    const storage::SharedStorageLayout& layout, std::uint64_t quota_bytes, const std::filesystem::path& drafts_dir);

// Every row resolved and checked against the layout, the file system and the
// download cache's root; the first failure's text.
std::expected<storage::CacheRegistry, std::string> build_cache_registry(storage::CacheRegistryParts parts);

// The preview worker's calls as the registry asks them.
std::shared_ptr<storage::PreviewWorkerPort> preview_worker_port(worker::WorkerHandle handle);
// Posts to the UI event loop; the window counts as alive while `alive` says so.
std::shared_ptr<storage::UiDispatcher> ui_dispatcher(std::shared_ptr<UiLoopGate> loop, std::function<bool()> alive);
// The settings file read afresh and written back with one storage path set.
std::shared_ptr<storage::StorageSettingsFile> settings_file_access();

}  // namespace velmora::ui
