#pragma once
// Where the application keeps its files: the per-user data folder, the
// caches known by id, and the storage layout that maps every disk cache to
// one absolute directory (the storage root, or a directory the user chose).

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/settings/settings.hpp"

namespace velmora::storage {

enum class CacheId : std::uint8_t {
  PreviewFrames,
  LibraryThumbnails,
  TimelineFilmstrips,
  TimelineWaveforms,
  Proxies,
  Analysis,
  AiModels,
  Download,
  Catalog,
  Luts,
  Lottie,
  Templates,
};
inline constexpr std::size_t kCacheCount = 12;

// "preview_frames", ..., "templates".
std::string_view cache_id_text(CacheId id);
// The id whose text is exactly `text`.
std::optional<CacheId> parse_cache_id(std::string_view text);

enum class CacheKind : std::uint8_t { Memory, Disk };
enum class CacheTier : std::uint8_t { Disposable, Redownloadable, UserData };

struct CacheDescriptor {
  CacheId id;
  std::optional<std::string_view> subdir;  // present exactly for disk caches
  std::string_view label;
  CacheKind kind;
  CacheTier tier;
};

// Row i describes cache number i.
extern const std::array<CacheDescriptor, kCacheCount> CACHE_REGISTRY;

// The errors of the layout; the text is what users see.
class StorageError {
 public:
  enum class Kind : std::uint8_t { NotAbsolute, DangerousPath, NoDiskPath, OverlappingCaches, ProtectedPath };

  static StorageError not_absolute(std::string label) { return {Kind::NotAbsolute, std::move(label)}; }
  static StorageError dangerous_path(std::string reason) { return {Kind::DangerousPath, std::move(reason)}; }
  static StorageError no_disk_path(CacheId id);
  static StorageError overlapping(CacheId first, CacheId second);
  // A cache directory that would hold, or sit inside, the user's own files.
  static StorageError protected_path(CacheId id, std::string place);

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] std::string message() const;

  friend bool operator==(const StorageError&, const StorageError&) = default;

 private:
  StorageError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

// Lexical normalisation of an absolute path: "." dropped, ".." drops the
// previous name. Refuses an empty path, a relative one (naming `label`) and,
// unless `allow_root`, the file-system root.
std::expected<std::filesystem::path, StorageError> normalize_absolute(const std::filesystem::path& path,
                                                                      std::string_view label, bool allow_root);
// Equal, or one a leading run of the other's components.
bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b);

class StorageLayout {
 public:
  static std::expected<StorageLayout, StorageError> create(const std::filesystem::path& root);

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] const std::map<CacheId, std::filesystem::path>& overrides() const { return overrides_; }

  // Returns the override it replaced; on error the layout is unchanged.
  std::expected<std::optional<std::filesystem::path>, StorageError> set_override(CacheId id,
                                                                                 const std::filesystem::path& path);
  [[nodiscard]] std::expected<void, StorageError> ensure_override_is_disjoint(
      CacheId id, const std::filesystem::path& candidate) const;
  // The cache's directory; nothing for a memory cache.
  [[nodiscard]] std::optional<std::filesystem::path> resolve(CacheId id) const;

  friend bool operator==(const StorageLayout&, const StorageLayout&) = default;

 private:
  explicit StorageLayout(std::filesystem::path root) : root_(std::move(root)) {}
  std::filesystem::path root_;
  std::map<CacheId, std::filesystem::path> overrides_;
};

// The per-user data folder: the XDG data home, else the home folder, else the
// temporary folder, joined with "Velmora". Not created here.
std::filesystem::path data_dir();

// A folder no cache may equal, contain or lie inside, with its name for messages.
struct ProtectedPlace {
  std::filesystem::path path;
  std::string name;
  // The home folder may hold caches below it, only not be one or lie inside one.
  bool caches_may_lie_inside = false;
};
// The drafts folder, the settings folder and the home folder.
std::vector<ProtectedPlace> protected_places();

// Every disk cache's directory checked against `places`: clearing a cache
// deletes what its directory holds.
std::expected<void, StorageError> ensure_spares(const StorageLayout& layout, const std::vector<ProtectedPlace>& places);

// The layout from the settings' storage table: the root (or data_dir()), then
// each override in cache order; the first refusal is the result.
std::expected<StorageLayout, StorageError> storage_layout(const settings::StorageSettings& storage);
std::expected<StorageLayout, StorageError> storage_layout(const settings::StorageSettings& storage,
                                                          const std::filesystem::path& default_root,
                                                          const std::vector<ProtectedPlace>& places);

}  // namespace velmora::storage
