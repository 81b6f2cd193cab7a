#include "velmora/storage/layout.hpp"

#include <pwd.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>

#include "velmora/storage/drafts.hpp"

namespace velmora::storage {

namespace {

std::optional<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::filesystem::path(home);
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

std::filesystem::path temp_dir() {
  std::error_code ignored;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ignored);
  return temp.empty() ? std::filesystem::path("/tmp") : temp;
}

bool lies_inside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  return paths_overlap(inner, outer) && std::distance(inner.begin(), inner.end()) > std::distance(outer.begin(), outer.end());
}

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
  static constexpr std::array<std::string_view, kCacheCount> kTexts = {
      "preview_frames", "library_thumbnails", "timeline_filmstrips", "timeline_waveforms", "proxies",  "analysis",
      "ai_models",      "download",           "catalog",             "luts",               "lottie",   "templates"};
  return kTexts.at(static_cast<std::size_t>(id));
}

std::optional<CacheId> parse_cache_id(std::string_view text) {
  for (std::size_t k = 0; k < kCacheCount; ++k) {
    if (cache_id_text(static_cast<CacheId>(k)) == text) return static_cast<CacheId>(k);
  }
  return std::nullopt;
}

StorageError StorageError::no_disk_path(CacheId id) { return {Kind::NoDiskPath, std::string(cache_id_text(id))}; }

StorageError StorageError::overlapping(CacheId first, CacheId second) {
  return {Kind::OverlappingCaches, fmt::format("{} and {}", cache_id_text(first), cache_id_text(second))};
}

StorageError StorageError::protected_path(CacheId id, std::string place) {
  return {Kind::ProtectedPath, fmt::format("cache path for {} must not overlap {}", cache_id_text(id), place)};
}

std::string StorageError::message() const {
  switch (kind_) {
    case Kind::NotAbsolute: return fmt::format("{} must be absolute", text_);
    case Kind::DangerousPath: return fmt::format("dangerous storage path: {}", text_);
    case Kind::NoDiskPath: return fmt::format("cache {} has no disk path", text_);
    case Kind::OverlappingCaches: return fmt::format("cache paths for {} must not overlap", text_);
    case Kind::ProtectedPath: return text_;
  }
  return text_;
}

std::expected<std::filesystem::path, StorageError> normalize_absolute(const std::filesystem::path& path,
                                                                      std::string_view label, bool allow_root) {
  if (path.empty()) return std::unexpected(StorageError::dangerous_path("path is empty"));
  if (!path.is_absolute()) return std::unexpected(StorageError::not_absolute(std::string(label)));
  std::vector<std::filesystem::path> names;
  for (const std::filesystem::path& part : path.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(part);
  }
  if (names.empty() && !allow_root) return std::unexpected(StorageError::dangerous_path("filesystem root is not allowed"));
  std::filesystem::path out = path.root_path();
  for (const auto& name : names) out /= name;
  return out;
}

bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b) {
  auto ia = a.begin();
  auto ib = b.begin();
  for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
    if (ia->native() != ib->native()) return false;
  }
  return true;
}

std::expected<StorageLayout, StorageError> StorageLayout::create(const std::filesystem::path& root) {
  auto normal = normalize_absolute(root, "storage root", false);
  if (!normal) return std::unexpected(normal.error());
  return StorageLayout(std::move(*normal));
}

std::expected<std::optional<std::filesystem::path>, StorageError> StorageLayout::set_override(
    CacheId id, const std::filesystem::path& path) {
  if (CACHE_REGISTRY[static_cast<std::size_t>(id)].kind != CacheKind::Disk) {
    return std::unexpected(StorageError::no_disk_path(id));
  }
  auto normal = normalize_absolute(path, "cache override", false);
  if (!normal) return std::unexpected(normal.error());
  if (auto ok = ensure_override_is_disjoint(id, *normal); !ok) return std::unexpected(ok.error());
  std::optional<std::filesystem::path> previous;
  if (auto it = overrides_.find(id); it != overrides_.end()) previous = std::move(it->second);
  overrides_[id] = std::move(*normal);
  return previous;
}

std::expected<void, StorageError> StorageLayout::ensure_override_is_disjoint(
    CacheId id, const std::filesystem::path& candidate) const {
  for (const CacheDescriptor& row : CACHE_REGISTRY) {
    if (row.kind != CacheKind::Disk || row.id == id) continue;
    if (paths_overlap(root_ / *row.subdir, candidate)) return std::unexpected(StorageError::overlapping(id, row.id));
    if (auto it = overrides_.find(row.id); it != overrides_.end() && paths_overlap(it->second, candidate)) {
      return std::unexpected(StorageError::overlapping(id, row.id));
    }
  }
  return {};
}

std::optional<std::filesystem::path> StorageLayout::resolve(CacheId id) const {
  const CacheDescriptor& row = CACHE_REGISTRY[static_cast<std::size_t>(id)];
  if (row.kind != CacheKind::Disk) return std::nullopt;
  if (auto it = overrides_.find(id); it != overrides_.end()) return it->second;
  return root_ / *row.subdir;
}

std::filesystem::path data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / "Velmora";
  }
  if (auto home = home_dir()) return *home / ".local" / "share" / "Velmora";
  return temp_dir() / "Velmora";
}

std::vector<ProtectedPlace> protected_places() {
  std::vector<ProtectedPlace> places;
  places.push_back({root_dir(), "the drafts folder", false});
  places.push_back({settings::default_config_path().parent_path(), "the settings folder", false});
  if (auto home = home_dir()) places.push_back({*home, "the home folder", true});
  return places;
}

std::expected<void, StorageError> ensure_spares(const StorageLayout& layout,
                                                const std::vector<ProtectedPlace>& places) {
  for (const CacheDescriptor& row : CACHE_REGISTRY) {
    const auto dir = layout.resolve(row.id);
    if (!dir) continue;
    for (const ProtectedPlace& place : places) {
      auto normal = normalize_absolute(place.path, "protected folder", true);
      if (!normal) continue;
      if (!paths_overlap(*dir, *normal)) continue;
      if (place.caches_may_lie_inside && lies_inside(*dir, *normal)) continue;
      return std::unexpected(StorageError::protected_path(row.id, place.name));
    }
  }
  return {};
}

std::expected<StorageLayout, StorageError> storage_layout(const settings::StorageSettings& storage) {
  return storage_layout(storage, data_dir(), protected_places());
}

std::expected<StorageLayout, StorageError> storage_layout(const settings::StorageSettings& storage,
                                                          const std::filesystem::path& default_root,
                                                          const std::vector<ProtectedPlace>& places) {
  auto layout = StorageLayout::create(storage.root.value_or(default_root));
  if (!layout) return layout;
  static constexpr std::array<CacheId, 8> kOverridden = {CacheId::Proxies, CacheId::Analysis, CacheId::AiModels,
                                                         CacheId::Download, CacheId::Catalog, CacheId::Luts,
                                                         CacheId::Lottie,  CacheId::Templates};
  for (std::size_t k = 0; k < kOverridden.size(); ++k) {
    if (const auto& path = settings::override_slot(storage.paths, k)) {
      if (auto set = layout->set_override(kOverridden[k], *path); !set) return std::unexpected(set.error());
    }
  }
  if (auto ok = ensure_spares(*layout, places); !ok) return std::unexpected(ok.error());
  return layout;
}

}  // namespace velmora::storage
