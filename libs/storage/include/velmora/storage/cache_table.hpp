#pragma once
// The table of the twelve caches and the storage layout that maps every disk
// cache to one absolute directory, shared between threads with leases and a
// generation that rises with each relocation.

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "velmora/storage/storage_ops.hpp"

namespace velmora::storage {

enum class CacheId : std::uint8_t {
  PreviewFrames = 0,
  LibraryThumbnails = 1,
  TimelineFilmstrips = 2,
  TimelineWaveforms = 3,
  Proxies = 4,
  Analysis = 5,
  AiModels = 6,
  Download = 7,
  Catalog = 8,
  Luts = 9,
  Lottie = 10,
  Templates = 11,
};
inline constexpr std::size_t kCacheCount = 12;

enum class CacheKind : std::uint8_t { Memory = 0, Disk = 1 };
enum class CacheTier : std::uint8_t { Disposable = 0, Redownloadable = 1, UserData = 2 };

[[nodiscard]] std::string_view cache_id_text(CacheId id);
[[nodiscard]] std::string_view cache_kind_text(CacheKind kind);
[[nodiscard]] std::string_view cache_tier_text(CacheTier tier);

struct CacheIdParseError {};

// Exact, case-sensitive match of a string id; subdirectory names are not ids.
[[nodiscard]] std::optional<CacheId> parse_cache_id(std::string_view text);
[[nodiscard]] std::expected<CacheId, CacheIdParseError> cache_id_from_str(std::string_view text);

struct CacheDescriptor {
  CacheId id;
  std::optional<std::string_view> subdir;  // present exactly for disk caches
  std::string_view label;
  CacheKind kind;
  CacheTier tier;
};

// Row i describes cache number i.
extern const std::array<CacheDescriptor, kCacheCount> CACHE_REGISTRY;

[[nodiscard]] inline const CacheDescriptor& descriptor(CacheId id) {
  return CACHE_REGISTRY[static_cast<std::size_t>(id)];
}
[[nodiscard]] inline CacheId cache_id_at(std::size_t index) { return static_cast<CacheId>(index); }

// The storage root plus per-cache overrides; a plain value.
class StorageLayout {
 public:
  static StorageResult<StorageLayout> create(const std::filesystem::path& root);

  // Replaces and returns an earlier override; on error nothing changes.
  StorageResult<std::optional<std::filesystem::path>> set_override(CacheId id, const std::filesystem::path& path);
  [[nodiscard]] std::optional<std::filesystem::path> resolve(CacheId id) const;
  [[nodiscard]] StorageResult<void> validate_filesystem() const;
  [[nodiscard]] StorageResult<void> ensure_override_is_disjoint(CacheId id,
                                                                const std::filesystem::path& candidate) const;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] const std::map<CacheId, std::filesystem::path>& overrides() const { return overrides_; }

  friend bool operator==(const StorageLayout&, const StorageLayout&) = default;

 private:
  explicit StorageLayout(std::filesystem::path root) : root_(std::move(root)) {}
  std::filesystem::path root_;
  std::map<CacheId, std::filesystem::path> overrides_;
};

// Folders that no cache may swallow: "Clear" on a cache directory equal to or
// containing one of them would delete projects, settings or documents.
struct UserFolders {
  std::filesystem::path drafts_root;
  std::filesystem::path settings_dir;
  std::filesystem::path home;
};

// A storage root or cache directory must not equal or contain the home
// folder, and must not equal, contain or lie inside the drafts folder or the
// settings folder. Lying inside home is normal (the default data folder is
// there). Lexical, on normalised paths; empty folders are skipped.
StorageResult<void> ensure_spares_user_folders(std::string_view what, const std::filesystem::path& path,
                                               const UserFolders& folders);
// The check above for every disk cache directory of the layout.
StorageResult<void> ensure_layout_spares_user_folders(const StorageLayout& layout, const UserFolders& folders);

struct VersionedStorageLayout {
  StorageLayout layout;
  std::uint64_t generation = 0;
};

struct StorageLayoutSnapshot {
  StorageLayout layout;
  std::uint64_t generation = 0;
};

class SharedStorageLayoutError {
 public:
  struct Stale {
    std::uint64_t expected;
    std::uint64_t current;
  };
  struct GenerationExhausted {};
  std::variant<Stale, GenerationExhausted> value;
  [[nodiscard]] std::string message() const;
};

// Layout for a failure of the shared layout itself, Operation for the
// caller's own error.
template <class E>
class SharedStorageLayoutTransitionError {
 public:
  std::variant<SharedStorageLayoutError, E> value;
  [[nodiscard]] bool is_layout() const { return value.index() == 0; }
  [[nodiscard]] std::string message() const {
    if (const auto* l = std::get_if<0>(&value)) return l->message();
    return fmt::format("storage layout transition failed: {}", error_text(std::get<1>(value)));
  }

 private:
  template <class T>
  static std::string error_text(const T& e) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(e));
    } else {
      return e.message();
    }
  }
};

class StorageLayoutLease;

// One layout shared by every thread. Leases hold the read lock; a transition
// takes the write lock and runs the caller's operation while no lease exists.
class SharedStorageLayout {
 public:
  explicit SharedStorageLayout(StorageLayout layout);

  [[nodiscard]] StorageLayoutLease lease() const;
  [[nodiscard]] StorageLayoutSnapshot snapshot() const;
  [[nodiscard]] std::pair<std::optional<std::filesystem::path>, std::uint64_t> resolve_versioned(CacheId id) const;
  [[nodiscard]] std::optional<std::filesystem::path> resolve(CacheId id) const;
  // A transition is waiting for the leases to end. A lease holder that is
  // itself waiting (for the user to stop playing, say) should let go.
  [[nodiscard]] bool transition_waiting() const { return state_->writers_waiting.load() > 0; }

  // Calls `operation(current, candidate)` at most once under the write lock;
  // on its success installs the candidate at expected + 1.
  template <class E>
  std::expected<std::uint64_t, SharedStorageLayoutTransitionError<E>> transition(
      std::uint64_t expected, StorageLayout candidate,
      const std::function<std::expected<void, E>(const StorageLayout&, const StorageLayout&)>& operation) const {
    using Err = SharedStorageLayoutTransitionError<E>;
    std::unique_lock lock = state_->lock_exclusive();
    VersionedStorageLayout& v = state_->value;
    if (v.generation != expected) {
      return std::unexpected(Err{SharedStorageLayoutError{SharedStorageLayoutError::Stale{expected, v.generation}}});
    }
    if (expected == UINT64_MAX) {
      return std::unexpected(Err{SharedStorageLayoutError{SharedStorageLayoutError::GenerationExhausted{}}});
    }
    // An exception escaping the operation leaves layout and generation as
    // they were; the lock is released by unwinding.
    auto result = operation(v.layout, candidate);
    if (!result)
      return std::unexpected(
          Err{std::variant<SharedStorageLayoutError, E>(std::in_place_index<1>, std::move(result.error()))});
    v.layout = std::move(candidate);
    v.generation = expected + 1;
    return v.generation;
  }

 private:
  friend class StorageLayoutLease;
  struct State {
    explicit State(StorageLayout layout) : value{std::move(layout), 0} {}
    // std::shared_mutex has no poisoned state: a holder that unwinds releases
    // it, so an abnormal end never makes the layout unusable.
    mutable std::shared_mutex mutex;
    // Taken around every acquisition so that a waiting transition holds off
    // new readers instead of starving behind a stream of leases.
    mutable std::mutex turnstile;
    mutable std::atomic<std::uint32_t> writers_waiting{0};
    VersionedStorageLayout value;

    std::shared_lock<std::shared_mutex> lock_shared() const {
      std::lock_guard gate(turnstile);
      return std::shared_lock(mutex);
    }
    std::unique_lock<std::shared_mutex> lock_exclusive() const {
      writers_waiting.fetch_add(1);
      std::lock_guard gate(turnstile);
      std::unique_lock lock(mutex);
      writers_waiting.fetch_sub(1);
      return lock;
    }
  };
  std::shared_ptr<State> state_;
};

// Holds the shared layout's read lock until dropped.
class StorageLayoutLease {
 public:
  [[nodiscard]] const StorageLayout& layout() const { return state_->value.layout; }
  [[nodiscard]] std::uint64_t generation() const { return state_->value.generation; }
  [[nodiscard]] std::optional<std::filesystem::path> resolve(CacheId id) const { return layout().resolve(id); }
  [[nodiscard]] bool transition_waiting() const { return state_->writers_waiting.load() > 0; }

 private:
  friend class SharedStorageLayout;
  explicit StorageLayoutLease(std::shared_ptr<SharedStorageLayout::State> state)
      : state_(std::move(state)), lock_(state_->lock_shared()) {}
  std::shared_ptr<SharedStorageLayout::State> state_;
  std::shared_lock<std::shared_mutex> lock_;
};

}  // namespace velmora::storage

template <>
struct fmt::formatter<velmora::storage::CacheId> : fmt::formatter<std::string_view> {
  auto format(velmora::storage::CacheId id, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(velmora::storage::cache_id_text(id), ctx);
  }
};
