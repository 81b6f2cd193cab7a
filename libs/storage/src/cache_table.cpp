#include "velmora/storage/cache_table.hpp"

#include <utility>
#include <vector>

namespace velmora::storage {

namespace fs = std::filesystem;

namespace {
constexpr std::array<std::string_view, kCacheCount> kIds = {
    "preview_frames",
    "library_thumbnails",
    "timeline_filmstrips",
    "timeline_waveforms",
    "proxies",
    "analysis",
    "ai_models",
    "download",
    "catalog",
    "luts",
    "lottie",
    "templates",
};
}  // namespace

const std::array<CacheDescriptor, kCacheCount> CACHE_REGISTRY = {{
    {CacheId::PreviewFrames, std::nullopt, "Preview frames", CacheKind::Memory, CacheTier::Disposable},
    {CacheId::LibraryThumbnails, std::nullopt, "Library thumbnails", CacheKind::Memory, CacheTier::Disposable},
    {CacheId::TimelineFilmstrips, std::nullopt, "Timeline filmstrips", CacheKind::Memory, CacheTier::Disposable},
    {CacheId::TimelineWaveforms, std::nullopt, "Timeline waveforms", CacheKind::Memory, CacheTier::Disposable},
    {CacheId::Proxies, "proxies", "Proxies", CacheKind::Disk, CacheTier::Disposable},
    {CacheId::Analysis, "analysis", "Media analysis", CacheKind::Disk, CacheTier::Disposable},
    {CacheId::AiModels, "ai-models", "AI models", CacheKind::Disk, CacheTier::Redownloadable},
    {CacheId::Download, "download-cache", "Downloads", CacheKind::Disk, CacheTier::Redownloadable},
    {CacheId::Catalog, "catalog-cache", "Catalog", CacheKind::Disk, CacheTier::Redownloadable},
    {CacheId::Luts, "luts", "LUTs", CacheKind::Disk, CacheTier::Redownloadable},
    {CacheId::Lottie, "lottie", "Lottie assets", CacheKind::Disk, CacheTier::Redownloadable},
    {CacheId::Templates, "templates", "Templates", CacheKind::Disk, CacheTier::Redownloadable},
}};

std::string_view cache_id_text(CacheId id) {
  const auto i = static_cast<std::size_t>(id);
  return i < kCacheCount ? kIds[i] : std::string_view("unknown");
}

std::string_view cache_kind_text(CacheKind kind) { return kind == CacheKind::Memory ? "memory" : "disk"; }

std::string_view cache_tier_text(CacheTier tier) {
  switch (tier) {
    case CacheTier::Disposable: return "disposable";
    case CacheTier::Redownloadable: return "redownloadable";
    case CacheTier::UserData: return "user_data";
  }
  return "disposable";
}

std::optional<CacheId> parse_cache_id(std::string_view text) {
  for (std::size_t i = 0; i < kCacheCount; ++i) {
    if (kIds[i] == text) return cache_id_at(i);
  }
  return std::nullopt;
}

std::expected<CacheId, CacheIdParseError> cache_id_from_str(std::string_view text) {
  if (auto id = parse_cache_id(text)) return *id;
  return std::unexpected(CacheIdParseError{});
}

StorageResult<StorageLayout> StorageLayout::create(const fs::path& root) {
  auto normal = normalize_absolute(root, "storage root", false);
  if (!normal) return std::unexpected(normal.error());
  return StorageLayout(std::move(*normal));
}

std::optional<fs::path> StorageLayout::resolve(CacheId id) const {
  const CacheDescriptor& row = descriptor(id);
  if (row.kind == CacheKind::Memory || !row.subdir) return std::nullopt;
  if (auto it = overrides_.find(id); it != overrides_.end()) return it->second;
  return root_ / *row.subdir;
}

StorageResult<void> StorageLayout::ensure_override_is_disjoint(CacheId id, const fs::path& candidate) const {
  for (const CacheDescriptor& row : CACHE_REGISTRY) {
    if (row.kind != CacheKind::Disk || row.id == id || !row.subdir) continue;
    if (paths_overlap(root_ / *row.subdir, candidate)) {
      return std::unexpected(StorageError::overlapping_caches(id, row.id));
    }
    if (auto it = overrides_.find(row.id); it != overrides_.end() && paths_overlap(it->second, candidate)) {
      return std::unexpected(StorageError::overlapping_caches(id, row.id));
    }
  }
  return {};
}

StorageResult<std::optional<fs::path>> StorageLayout::set_override(CacheId id, const fs::path& path) {
  if (descriptor(id).kind != CacheKind::Disk) return std::unexpected(StorageError::no_disk_path(id));
  auto normal = normalize_absolute(path, "cache override", false);
  if (!normal) return std::unexpected(normal.error());
  if (auto r = ensure_override_is_disjoint(id, *normal); !r) return std::unexpected(r.error());
  std::optional<fs::path> previous;
  if (auto it = overrides_.find(id); it != overrides_.end()) previous = std::move(it->second);
  overrides_[id] = std::move(*normal);
  return previous;
}

StorageResult<void> StorageLayout::validate_filesystem() const {
  std::vector<std::pair<CacheId, fs::path>> physical;
  for (const CacheDescriptor& row : CACHE_REGISTRY) {
    if (row.kind != CacheKind::Disk) continue;
    auto dir = resolve(row.id);
    if (!dir) return std::unexpected(StorageError::dangerous_path("disk cache has no path"));
    auto real = resolve_physical_cache_root(*dir);
    if (!real) return std::unexpected(real.error());
    physical.emplace_back(row.id, std::move(*real));
  }
  for (std::size_t i = 0; i < physical.size(); ++i) {
    for (std::size_t j = i + 1; j < physical.size(); ++j) {
      if (paths_overlap(physical[i].second, physical[j].second)) {
        return std::unexpected(StorageError::overlapping_caches(physical[i].first, physical[j].first));
      }
    }
  }
  return {};
}

StorageResult<void> ensure_spares_user_folders(std::string_view what, const fs::path& path,
                                               const UserFolders& folders) {
  auto normal = normalize_absolute(path, what, false);
  if (!normal) return std::unexpected(normal.error());
  const auto check = [&](const fs::path& folder, std::string_view name, bool inside_allowed) -> StorageResult<void> {
    if (folder.empty()) return {};
    auto f = normalize_absolute(folder, name, true);
    if (!f) return {};
    const bool hit =
        inside_allowed ? (same_components(*normal, *f) || lies_under(*f, *normal)) : paths_overlap(*normal, *f);
    if (hit) return std::unexpected(StorageError::user_folder_overlap(std::string(what), std::string(name)));
    return {};
  };
  if (auto r = check(folders.drafts_root, "drafts folder", false); !r) return r;
  if (auto r = check(folders.settings_dir, "settings folder", false); !r) return r;
  return check(folders.home, "home folder", true);
}

StorageResult<void> ensure_layout_spares_user_folders(const StorageLayout& layout, const UserFolders& folders) {
  // The root may hold the drafts folder (the default data folder does), but
  // not sit inside it, and must not be home itself: the default cache names
  // would then be folders of the user's own.
  const fs::path& root = layout.root();
  for (const auto& [folder, name] :
       {std::pair{folders.drafts_root, "drafts folder"}, std::pair{folders.settings_dir, "settings folder"},
        std::pair{folders.home, "home folder"}}) {
    if (folder.empty()) continue;
    auto f = normalize_absolute(folder, name, true);
    if (!f) continue;
    const bool is_home = std::string_view(name) == "home folder";
    const bool refused = same_components(root, *f) || (is_home ? lies_under(*f, root) : lies_under(root, *f));
    if (refused) return std::unexpected(StorageError::user_folder_overlap("storage root", name));
  }
  for (const CacheDescriptor& row : CACHE_REGISTRY) {
    if (row.kind != CacheKind::Disk) continue;
    auto dir = layout.resolve(row.id);
    if (!dir) continue;
    if (auto r = ensure_spares_user_folders(fmt::format("cache path for {}", row.id), *dir, folders); !r) return r;
  }
  return {};
}

std::string SharedStorageLayoutError::message() const {
  if (const auto* s = std::get_if<Stale>(&value)) {
    return fmt::format("stale storage layout generation: expected {}, current {}", s->expected, s->current);
  }
  return "storage layout generation cannot advance";
}

SharedStorageLayout::SharedStorageLayout(StorageLayout layout) : state_(std::make_shared<State>(std::move(layout))) {}

StorageLayoutLease SharedStorageLayout::lease() const { return StorageLayoutLease(state_); }

StorageLayoutSnapshot SharedStorageLayout::snapshot() const {
  auto lock = state_->lock_shared();
  return {state_->value.layout, state_->value.generation};
}

std::pair<std::optional<fs::path>, std::uint64_t> SharedStorageLayout::resolve_versioned(CacheId id) const {
  auto lock = state_->lock_shared();
  return {state_->value.layout.resolve(id), state_->value.generation};
}

std::optional<fs::path> SharedStorageLayout::resolve(CacheId id) const { return resolve_versioned(id).first; }

}  // namespace velmora::storage
