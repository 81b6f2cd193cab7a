#include "velmora/storage/cache_registry.hpp"

#include <utility>

#include <fmt/format.h>

#include "velmora/core/log.hpp"
#include "velmora/models/project.hpp"

namespace velmora::storage {

namespace fs = std::filesystem;
namespace json = core::json;

namespace {
constexpr std::string_view kTarget = "velmora_storage::cache_registry";

CacheUsage usage_of(const ImageCacheStats& s) { return {s.bytes, s.images, 0}; }

CacheSnapshot memory_snapshot(CacheId id, const CacheUsage& usage) {
  const CacheDescriptor& row = descriptor(id);
  return {id, std::string(row.label), row.kind, row.tier, std::nullopt, usage.bytes, usage.entries, 0};
}

// Drops the guard (resuming the preview worker) on every road out.
struct MaintenanceScope {
  std::unique_ptr<ProjectMaintenanceGuard> guard;
};
}  // namespace

std::string display_path(const fs::path& path) {
  const std::string& s = path.native();
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    std::uint32_t min = 0;
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if ((c & 0xE0U) == 0xC0U) {
      len = 2;
      min = 0x80;
    } else if ((c & 0xF0U) == 0xE0U) {
      len = 3;
      min = 0x800;
    } else if ((c & 0xF8U) == 0xF0U) {
      len = 4;
      min = 0x10000;
    }
    bool ok = len != 0 && i + len <= s.size();
    std::uint32_t cp = ok ? (c & (0x7FU >> len)) : 0;
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0U) != 0x80U) ok = false;
      cp = (cp << 6U) | (cc & 0x3FU);
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.append(s, i, len);
      i += len;
    } else {
      out += "\uFFFD";
      ++i;
    }
  }
  return out;
}

json::Value to_json(const CacheSnapshot& s) {
  json::Object o;
  o.insert_or_assign("cache_id", json::Value(cache_id_text(s.cache_id)));
  o.insert_or_assign("label", json::Value(s.label));
  o.insert_or_assign("kind", json::Value(cache_kind_text(s.kind)));
  o.insert_or_assign("tier", json::Value(cache_tier_text(s.tier)));
  if (s.path) o.insert_or_assign("path", json::Value(display_path(*s.path)));
  o.insert_or_assign("bytes", json::Value(s.bytes));
  o.insert_or_assign("entries", json::Value(s.entries));
  o.insert_or_assign("files", json::Value(s.files));
  return json::Value(std::move(o));
}

json::Value to_json(const CacheClearReport& r) {
  json::Object o;
  o.insert_or_assign("cache_id", json::Value(cache_id_text(r.cache_id)));
  o.insert_or_assign("removed_bytes", json::Value(r.removed_bytes));
  o.insert_or_assign("removed_entries", json::Value(r.removed_entries));
  o.insert_or_assign("removed_files", json::Value(r.removed_files));
  if (r.cache) o.insert_or_assign("cache", to_json(*r.cache));
  return json::Value(std::move(o));
}

json::Value to_json(const CacheRelocationReport& r) {
  json::Object o;
  o.insert_or_assign("cache_id", json::Value(cache_id_text(r.cache_id)));
  o.insert_or_assign("old_path", json::Value(display_path(r.old_path)));
  o.insert_or_assign("new_path", json::Value(display_path(r.new_path)));
  o.insert_or_assign("bytes", json::Value(r.bytes));
  o.insert_or_assign("files", json::Value(r.files));
  o.insert_or_assign("used_copy_fallback", json::Value(r.used_copy_fallback));
  if (r.cleanup_warning) o.insert_or_assign("cleanup_warning", json::Value(*r.cleanup_warning));
  o.insert_or_assign("generation", json::Value(r.generation));
  if (r.cache) o.insert_or_assign("cache", to_json(*r.cache));
  return json::Value(std::move(o));
}

json::Value to_json(const std::vector<CacheSnapshot>& snapshots) {
  json::Array a;
  for (const CacheSnapshot& s : snapshots) a.push_back(to_json(s));
  return json::Value(std::move(a));
}

CacheResult<fs::path> disk_path(const StorageLayout& layout, CacheId id) {
  if (descriptor(id).kind == CacheKind::Memory) return std::unexpected(std::string("memory cache has no disk path"));
  auto dir = layout.resolve(id);
  if (!dir) return std::unexpected(std::string("disk cache has no storage path"));
  if (!dir->is_absolute()) return std::unexpected(std::string("cache path must be absolute"));
  return *dir;
}

CacheResult<void> ensure_memory_has_no_path(const StorageLayout& layout, CacheId id) {
  if (descriptor(id).kind == CacheKind::Disk)
    return std::unexpected(std::string("disk cache was classified as memory"));
  if (layout.resolve(id)) return std::unexpected(std::string("memory cache unexpectedly resolved to a disk path"));
  return {};
}

CacheResult<void> ensure_cache_can_be_cleared(CacheId id) {
  if (descriptor(id).tier == CacheTier::UserData) {
    return std::unexpected(std::string("user data cannot be cleared through the cache registry"));
  }
  if (static_cast<std::uint8_t>(id) > static_cast<std::uint8_t>(CacheId::Catalog)) {
    return std::unexpected(std::string("cache clearing is unavailable because projects may reference its files"));
  }
  return {};
}

bool cache_can_be_cleared(CacheId id) { return ensure_cache_can_be_cleared(id).has_value(); }

CacheResult<void> validate_download_root(const StorageLayout& layout, const fs::path& download_root) {
  auto dir = disk_path(layout, CacheId::Download);
  if (!dir) return std::unexpected(dir.error());
  if (!same_components(*dir, download_root)) {
    return std::unexpected(std::string("download cache root does not match the active storage layout"));
  }
  return {};
}

CacheResult<CacheSnapshot> snapshot_disk_cache(const StorageLayoutLease& lease, CacheId id, const CancelFlag& cancel) {
  if (cancel.load()) return std::unexpected(std::string("cancelled while measuring cache usage"));
  auto dir = disk_path(lease.layout(), id);
  if (!dir) return std::unexpected(dir.error());
  auto usage = measure_disk_usage(*dir, [&] { return cancel.load(); });
  if (!usage) return std::unexpected(bounded_error("cache usage could not be measured", usage.error().message()));
  const CacheDescriptor& row = descriptor(id);
  return CacheSnapshot{id, std::string(row.label), row.kind, row.tier, *dir, usage->bytes, 0, usage->files};
}

CacheResult<std::vector<CacheSnapshot>> snapshot_disk_caches(const StorageLayoutLease& lease,
                                                             const CancelFlag& cancel) {
  std::vector<CacheSnapshot> out;
  for (const CacheDescriptor& row : CACHE_REGISTRY) {
    if (row.kind != CacheKind::Disk) continue;
    auto s = snapshot_disk_cache(lease, row.id, cancel);
    if (!s) return std::unexpected(s.error());
    out.push_back(std::move(*s));
  }
  return out;
}

CacheResult<CacheUsage> clear_disk_contents(const StorageLayoutLease& lease, CacheId id, const CancelFlag& cancel) {
  const CacheDescriptor& row = descriptor(id);
  if (row.kind == CacheKind::Memory)
    return std::unexpected(std::string("memory cache cannot be cleared as a disk cache"));
  if (row.tier == CacheTier::UserData) {
    return std::unexpected(std::string("user data cannot be cleared through the cache registry"));
  }
  auto dir = disk_path(lease.layout(), id);
  if (!dir) return std::unexpected(dir.error());
  auto removed = clear_cache(*dir, [&] { return cancel.load(); });
  if (!removed) return std::unexpected(bounded_error("disk cache could not be cleared", removed.error().message()));
  return CacheUsage{removed->bytes, 0, removed->files};
}

CacheResult<void> protect_download_references(const DownloadCache& downloads, const PathSet& paths,
                                              const CancelFlag& cancel) {
  for (const fs::path& p : paths) {
    if (cancel.load()) return std::unexpected(std::string("cancelled while protecting project downloads"));
    if (auto r = downloads.protect_path(p); !r) {
      return std::unexpected(bounded_error("project download could not be protected", r.error().message()));
    }
  }
  return {};
}

CacheRegistry::CacheRegistry(CacheRegistryParts parts)
    : parts_(std::make_shared<const CacheRegistryParts>(std::move(parts))) {}

template <class T>
CacheResult<T> CacheRegistry::on_ui_thread(const CancelFlag& cancel, std::function<CacheResult<T>()> work) const {
  UiRequest<T> request;
  if (auto posted = dispatch_ui<T>(parts_->ui, parts_->ui_thread, request, std::move(work)); !posted) {
    VELMORA_LOG_DEBUG(kTarget, "cache registry event-loop dispatch failed", {{"error", posted.error()}});
    return std::unexpected(posted.error());
  }
  return wait_for_ui_response(*request.response, cancel, *request.claim);
}

CacheResult<UiCacheUsage> CacheRegistry::read_ui_usage(const CancelFlag& cancel) const {
  auto caches = parts_->ui_caches;
  return on_ui_thread<UiCacheUsage>(cancel, [caches]() -> CacheResult<UiCacheUsage> {
    UiCacheUsage out;
    if (!caches) return out;
    const auto [film, wave] = caches->strip_stats();
    out.filmstrips = usage_of(film);
    out.waveforms = usage_of(wave);
    out.thumbnails = usage_of(caches->thumbnail_stats());
    return out;
  });
}

CacheResult<std::vector<CacheSnapshot>> CacheRegistry::snapshot_all(const CancelFlag& cancel) const {
  auto gate = parts_->operation_gate->acquire(cancel);
  if (!gate) return std::unexpected(gate.error());
  const StorageLayoutLease lease = parts_->layout.lease();
  if (auto r = validate_download_root(lease.layout(), parts_->downloads->root()); !r) return std::unexpected(r.error());
  if (auto r = ensure_not_cancelled(cancel, "cancelled while listing caches"); !r) return std::unexpected(r.error());
  auto preview = parts_->worker->preview_cache_stats_with_cancel(cancel);
  if (!preview) return std::unexpected(bounded_error("preview cache is unavailable", preview.error()));
  if (auto r = ensure_not_cancelled(cancel, "cancelled while listing caches"); !r) return std::unexpected(r.error());
  if (auto r = ensure_not_cancelled(cancel, "cancelled before reading the UI cache"); !r) {
    return std::unexpected(r.error());
  }
  auto ui = read_ui_usage(cancel);
  if (!ui) return std::unexpected(ui.error());

  std::vector<CacheSnapshot> memory{
      memory_snapshot(CacheId::PreviewFrames, {preview->bytes, preview->entries, 0}),
      memory_snapshot(CacheId::LibraryThumbnails, ui->thumbnails),
      memory_snapshot(CacheId::TimelineFilmstrips, ui->filmstrips),
      memory_snapshot(CacheId::TimelineWaveforms, ui->waveforms),
  };
  auto disk = snapshot_disk_caches(lease, cancel);
  if (!disk) return std::unexpected(disk.error());

  std::vector<CacheSnapshot> out;
  std::size_t next_disk = 0;
  for (const CacheDescriptor& row : CACHE_REGISTRY) {
    if (auto r = ensure_not_cancelled(cancel, "cancelled while listing caches"); !r) return std::unexpected(r.error());
    if (row.kind == CacheKind::Memory) {
      auto it =
          std::find_if(memory.begin(), memory.end(), [&](const CacheSnapshot& s) { return s.cache_id == row.id; });
      if (it == memory.end()) return std::unexpected(std::string("cache registry is missing memory-cache statistics"));
      out.push_back(*it);
    } else {
      if (next_disk >= disk->size())
        return std::unexpected(std::string("cache registry is missing disk-cache statistics"));
      out.push_back(std::move((*disk)[next_disk++]));
    }
  }
  if (next_disk != disk->size()) {
    return std::unexpected(std::string("cache registry returned unexpected disk-cache statistics"));
  }
  return out;
}

CacheResult<CacheSnapshot> CacheRegistry::snapshot_one_locked(const StorageLayoutLease& lease, CacheId id,
                                                              const CancelFlag& cancel) const {
  if (descriptor(id).kind == CacheKind::Disk) return snapshot_disk_cache(lease, id, cancel);
  if (auto r = ensure_memory_has_no_path(lease.layout(), id); !r) return std::unexpected(r.error());
  if (id == CacheId::PreviewFrames) {
    if (auto r = ensure_not_cancelled(cancel, "cancelled while reading preview cache"); !r) {
      return std::unexpected(r.error());
    }
    auto stats = parts_->worker->preview_cache_stats_with_cancel(cancel);
    if (!stats) return std::unexpected(bounded_error("preview cache is unavailable", stats.error()));
    if (auto r = ensure_not_cancelled(cancel, "cancelled while reading preview cache"); !r) {
      return std::unexpected(r.error());
    }
    return memory_snapshot(id, {stats->bytes, stats->entries, 0});
  }
  if (auto r = ensure_not_cancelled(cancel, "cancelled before reading the UI cache"); !r) {
    return std::unexpected(r.error());
  }
  auto caches = parts_->ui_caches;
  auto usage = on_ui_thread<CacheUsage>(cancel, [caches, id]() -> CacheResult<CacheUsage> {
    if (!caches) return CacheUsage{};
    if (id == CacheId::LibraryThumbnails) return usage_of(caches->thumbnail_stats());
    const auto [film, wave] = caches->strip_stats();
    return usage_of(id == CacheId::TimelineFilmstrips ? film : wave);
  });
  if (!usage) return std::unexpected(usage.error());
  return memory_snapshot(id, *usage);
}

CacheResult<CacheUsage> CacheRegistry::clear_memory_cache(CacheId id, const CancelFlag& cancel) const {
  if (id == CacheId::PreviewFrames) {
    if (auto r = ensure_not_cancelled(cancel, "cancelled before clearing preview cache"); !r) {
      return std::unexpected(r.error());
    }
    auto held = parts_->worker->clear_preview_cache_with_cancel(cancel);
    if (!held) return std::unexpected(bounded_error("preview cache could not be cleared", held.error()));
    return CacheUsage{held->bytes, held->entries, 0};
  }
  if (auto r = ensure_not_cancelled(cancel, "cancelled before reading the UI cache"); !r) {
    return std::unexpected(r.error());
  }
  auto caches = parts_->ui_caches;
  return on_ui_thread<CacheUsage>(cancel, [caches, id]() -> CacheResult<CacheUsage> {
    if (!caches) return CacheUsage{};
    if (id == CacheId::LibraryThumbnails) return usage_of(caches->clear_thumbnails());
    if (id == CacheId::TimelineFilmstrips) return usage_of(caches->clear_filmstrips());
    return usage_of(caches->clear_waveforms());
  });
}

CacheResult<CacheUsage> CacheRegistry::clear_download_cache(const StorageLayoutLease& lease,
                                                            const CancelFlag& cancel) const {
  const DownloadCache& downloads = *parts_->downloads;
  downloads.block_destructive_operations();
  auto guard = parts_->worker->begin_project_maintenance_with_cancel(cancel);
  if (!guard) {
    return std::unexpected(
        bounded_error("project maintenance could not begin; download clear was refused", guard.error()));
  }
  MaintenanceScope scope{std::move(*guard)};
  if (auto r = ensure_not_cancelled(cancel, "cancelled before inventorying project downloads"); !r) {
    return std::unexpected(r.error());
  }
  const SavedReferenceInventory saved = scan_saved_draft_references(parts_->folders.drafts_root, lease.layout());
  if (auto r = ensure_not_cancelled(cancel, "cancelled while inventorying project downloads"); !r) {
    return std::unexpected(r.error());
  }
  const ProjectReferenceInventory current = analyze_project_references(scope.guard->project(), lease.layout());
  downloads.block_destructive_operations();
  if (auto r = ensure_not_cancelled(cancel, "cancelled before protecting project downloads"); !r) {
    return std::unexpected(r.error());
  }
  if (!saved.complete()) {
    return std::unexpected(std::string("saved project media inventory is incomplete; download clear was refused"));
  }
  if (!current.complete()) {
    return std::unexpected(std::string("current project media inventory is incomplete; download clear was refused"));
  }
  const auto saved_group = saved.groups.find(CacheId::Download);
  if (saved_group == saved.groups.end()) {
    return std::unexpected(
        std::string("saved project media inventory omitted the download cache; download clear was refused"));
  }
  const auto current_group = current.groups.find(CacheId::Download);
  if (current_group == current.groups.end()) {
    return std::unexpected(
        std::string("current project media inventory omitted the download cache; download clear was refused"));
  }
  if (auto r = protect_download_references(downloads, saved_group->second, cancel); !r)
    return std::unexpected(r.error());
  if (auto r = protect_download_references(downloads, current_group->second, cancel); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = ensure_not_cancelled(cancel, "cancelled before clearing downloads"); !r)
    return std::unexpected(r.error());
  downloads.allow_destructive_operations();
  if (cancel.load()) {
    downloads.block_destructive_operations();
    return std::unexpected(std::string("cancelled before clearing downloads"));
  }
  auto summary = downloads.clear();
  if (!summary) return std::unexpected(bounded_error("download cache could not be cleared", summary.error().message()));
  return CacheUsage{summary->removed_bytes, 0, summary->removed_files};
}

CacheResult<CacheClearReport> CacheRegistry::clear(CacheId id, const CancelFlag& cancel) const {
  auto gate = parts_->operation_gate->acquire(cancel);
  if (!gate) return std::unexpected(gate.error());
  const StorageLayoutLease lease = parts_->layout.lease();
  if (auto r = lease.layout().validate_filesystem(); !r) {
    return std::unexpected(bounded_error("cache layout failed filesystem validation", r.error().message()));
  }
  if (auto r = validate_download_root(lease.layout(), parts_->downloads->root()); !r) return std::unexpected(r.error());
  if (auto r = ensure_not_cancelled(cancel, "cancelled before clearing the cache"); !r)
    return std::unexpected(r.error());
  if (auto r = ensure_cache_can_be_cleared(id); !r) return std::unexpected(r.error());

  CacheResult<CacheUsage> removed;
  if (descriptor(id).kind == CacheKind::Disk) {
    // A directory that holds the drafts, the settings or the home folder
    // is never emptied, however the layout came to name it.
    if (auto dir = lease.resolve(id)) {
      if (auto r = ensure_spares_user_folders(fmt::format("cache path for {}", id), *dir, parts_->folders); !r) {
        return std::unexpected(bounded_error("cache layout failed filesystem validation", r.error().message()));
      }
    }
    removed = id == CacheId::Download ? clear_download_cache(lease, cancel) : clear_disk_contents(lease, id, cancel);
  } else {
    if (auto r = ensure_memory_has_no_path(lease.layout(), id); !r) return std::unexpected(r.error());
    removed = clear_memory_cache(id, cancel);
  }
  if (!removed) return std::unexpected(removed.error());

  CacheClearReport report{id, removed->bytes, removed->entries, removed->files, std::nullopt};
  if (!cancel.load()) {
    if (auto snap = snapshot_one_locked(lease, id, cancel)) {
      report.cache = std::move(*snap);
    } else {
      VELMORA_LOG_DEBUG(kTarget, "cache cleared but its post-clear snapshot was unavailable",
                        {{"cache", cache_id_text(id)}, {"error", snap.error()}});
    }
  }
  return report;
}

std::string CacheRegistry::clear_approval_detail(CacheId id) const {
  const std::string_view label = descriptor(id).label;
  if (id == CacheId::Download) {
    return fmt::format(
        "Cache: {}\nLocation: {}\n\nUnreferenced downloads are removed. Source files still used by a project are "
        "retained.",
        label, display_path(parts_->downloads->root()));
  }
  if (!cache_can_be_cleared(id)) {
    return fmt::format("Cache: {}\n\nClearing is blocked because existing projects may reference files in this cache.",
                       label);
  }
  if (auto dir = parts_->layout.resolve(id)) {
    return fmt::format("Cache: {}\nLocation: {}\n\nClearing runs immediately and cannot be undone from Velmora.", label,
                       display_path(*dir));
  }
  return fmt::format(
      "Cache: {}\nLocation: In-memory only\n\nClearing runs immediately and cannot be undone from Velmora.", label);
}

CacheResult<fs::path> CacheRegistry::cache_path(CacheId id) const {
  const StorageLayoutSnapshot snap = parts_->layout.snapshot();
  return disk_path(snap.layout, id);
}

}  // namespace velmora::storage
