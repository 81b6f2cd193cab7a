#pragma once
// Stand-ins for what the registry reaches on other threads and in other
// libraries: the preview worker's handle, the UI thread's image caches and
// the settings file.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fake_ui.hpp"
#include "project_fixture.hpp"
#include "velmora/storage/cache_registry.hpp"

namespace velmora::storage::testing {

class FakePreviewWorker : public PreviewWorkerPort {
 public:
  PreviewCacheStats stats{3, 3000};
  models::Project open_project = make_project({});
  std::optional<std::string> refuse_maintenance;
  // Set by the worker when it pauses, as a user pressing Cancel then would.
  CancelFlag* cancel_on_pause = nullptr;
  std::atomic<int> paused{0};
  std::atomic<int> resumed{0};
  std::atomic<int> rebinds{0};

  CacheResult<PreviewCacheStats> preview_cache_stats_with_cancel(const CancelFlag&) override { return stats; }
  CacheResult<PreviewCacheStats> clear_preview_cache_with_cancel(const CancelFlag&) override {
    return std::exchange(stats, PreviewCacheStats{});
  }
  CacheResult<std::unique_ptr<ProjectMaintenanceGuard>> begin_project_maintenance_with_cancel(
      const CancelFlag&) override {
    if (refuse_maintenance) return std::unexpected(*refuse_maintenance);
    ++paused;
    if (cancel_on_pause != nullptr) *cancel_on_pause = true;
    return std::unique_ptr<ProjectMaintenanceGuard>(std::make_unique<Guard>(*this));
  }

 private:
  struct Guard : ProjectMaintenanceGuard {
    explicit Guard(FakePreviewWorker& w) : worker(w), copy(w.open_project) {}
    ~Guard() override {
      ++worker.resumed;
      if (rebind) ++worker.rebinds;
    }
    const models::Project& project() const override { return copy; }
    void set_rebind_proxies(bool r) override { rebind = r; }
    FakePreviewWorker& worker;
    models::Project copy;
    bool rebind = false;
  };
};

class FakeImageCaches : public UiImageCaches {
 public:
  ImageCacheStats thumbs{2, 200}, films{4, 400}, waves{1, 100};
  ImageCacheStats thumbnail_stats() override { return thumbs; }
  std::pair<ImageCacheStats, ImageCacheStats> strip_stats() override { return {films, waves}; }
  ImageCacheStats clear_thumbnails() override { return std::exchange(thumbs, {}); }
  ImageCacheStats clear_filmstrips() override { return std::exchange(films, {}); }
  ImageCacheStats clear_waveforms() override { return std::exchange(waves, {}); }
};

// The settings file's [paths] table as last written.
class FakeSettingsFile : public StorageSettingsFile {
 public:
  std::map<std::string, std::filesystem::path> saved_paths;
  bool fail_load = false;
  bool fail_save = false;
  int saves = 0;

  CacheResult<std::unique_ptr<StorageSettingsEdit>> load(const std::filesystem::path&) override {
    if (fail_load) return std::unexpected(std::string("unreadable"));
    return std::unique_ptr<StorageSettingsEdit>(std::make_unique<Edit>(*this));
  }

 private:
  struct Edit : StorageSettingsEdit {
    explicit Edit(FakeSettingsFile& f) : file(f), paths(f.saved_paths) {}
    void set_storage_path(std::string_view key, const std::filesystem::path& dir) override {
      paths[std::string(key)] = dir;
    }
    CacheResult<void> save(const std::filesystem::path&) override {
      if (file.fail_save) return std::unexpected(std::string("read-only filesystem"));
      ++file.saves;
      file.saved_paths = paths;
      return {};
    }
    FakeSettingsFile& file;
    std::map<std::string, std::filesystem::path> paths;
  };
};

}  // namespace velmora::storage::testing
