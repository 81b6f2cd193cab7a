#pragma once
// The quota-bound cache of downloaded files. Keys are relative paths below one
// root; leases keep files in use safe from eviction and clearing; protected
// files (those a project references) are never removed; destructive work can
// be blocked as a whole until an inventory of the projects has run.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "velmora/core/io_error.hpp"

namespace velmora::storage {

// The download cache's error as the online services show it: a refused key is
// a bad response ("bad response: invalid download cache key"), anything else
// an I/O error ("io: {message}").
class DownloadCacheError {
 public:
  static DownloadCacheError invalid_key() {
    return DownloadCacheError(true, core::IoError::custom(core::IoErrorKind::InvalidInput, ""));
  }
  static DownloadCacheError io(core::IoError error) { return DownloadCacheError(false, std::move(error)); }
  [[nodiscard]] bool is_invalid_key() const { return bad_response_; }
  [[nodiscard]] const core::IoError& io_error() const { return io_; }
  [[nodiscard]] std::string message() const;

 private:
  DownloadCacheError(bool bad_response, core::IoError io) : bad_response_(bad_response), io_(std::move(io)) {}
  bool bad_response_;
  core::IoError io_;
};

template <class T>
using DownloadResult = std::expected<T, DownloadCacheError>;

struct DownloadClearSummary {
  std::uint64_t removed_bytes = 0;
  std::uint64_t removed_files = 0;
  std::uint64_t protected_files = 0;
  friend bool operator==(const DownloadClearSummary&, const DownloadClearSummary&) = default;
};

enum class DownloadCacheSwitchErrorKind : std::uint8_t {
  Blocked,
  Busy,
  NotAbsolute,
  FilesystemRoot,
  AlreadyActive,
  SymbolicLink,
  AlreadyExists,
  Inspect,
  ProtectedOutsideRoot,
  Migration,
};

struct DownloadCacheSwitchError {
  DownloadCacheSwitchErrorKind kind;
  std::string detail;  // the I/O error of Inspect, the migration's error of Migration
  [[nodiscard]] std::string message() const;
};

class DownloadCache;

class DownloadCacheLease {
 public:
  DownloadCacheLease(const DownloadCacheLease&) = delete;
  DownloadCacheLease& operator=(const DownloadCacheLease&) = delete;
  DownloadCacheLease(DownloadCacheLease&& other) noexcept : path_(std::move(other.path_)), cache_(other.cache_) {
    other.cache_ = nullptr;
  }
  DownloadCacheLease& operator=(DownloadCacheLease&&) = delete;
  ~DownloadCacheLease();
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  friend class DownloadCache;
  DownloadCacheLease(std::filesystem::path path, const DownloadCache* cache) : path_(std::move(path)), cache_(cache) {}
  std::filesystem::path path_;
  const DownloadCache* cache_;
};

class MaintenanceGuard {
 public:
  MaintenanceGuard(const MaintenanceGuard&) = delete;
  MaintenanceGuard& operator=(const MaintenanceGuard&) = delete;
  MaintenanceGuard(MaintenanceGuard&& other) noexcept : cache_(other.cache_) { other.cache_ = nullptr; }
  MaintenanceGuard& operator=(MaintenanceGuard&&) = delete;
  ~MaintenanceGuard();

 private:
  friend class DownloadCache;
  explicit MaintenanceGuard(const DownloadCache* cache) : cache_(cache) {}
  const DownloadCache* cache_;
};

// Component-wise path hashing and equality, so "/a//b" and "/a/b/" are one
// protected file.
struct ComponentPathHash {
  std::size_t operator()(const std::filesystem::path& p) const;
};
struct ComponentPathEqual {
  bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const;
};
using ProtectedPaths = std::unordered_set<std::filesystem::path, ComponentPathHash, ComponentPathEqual>;

class DownloadCache {
 public:
  // Every maintenance waits this long for leases to end.
  static constexpr std::chrono::milliseconds kMaintenanceLimit{30'000};

  // `maintenance_limit` replaces the 30 s wait of eviction, clearing and
  // root switching (tests shorten it).
  DownloadCache(std::filesystem::path root, std::uint64_t quota_bytes,
                std::chrono::milliseconds maintenance_limit = kMaintenanceLimit);
  DownloadCache(const DownloadCache&) = delete;
  DownloadCache& operator=(const DownloadCache&) = delete;

  [[nodiscard]] std::filesystem::path root() const;
  void set_quota_bytes(std::uint64_t bytes) { quota_bytes_.store(bytes); }
  [[nodiscard]] std::uint64_t quota_bytes() const { return quota_bytes_.load(); }

  [[nodiscard]] std::optional<std::filesystem::path> hit(std::string_view key) const;
  [[nodiscard]] DownloadResult<DownloadCacheLease> lease(std::string_view key) const;
  [[nodiscard]] DownloadResult<std::filesystem::path> path_for(std::string_view key) const;
  void finish_access() const;
  DownloadResult<void> protect_path(const std::filesystem::path& path) const;
  [[nodiscard]] ProtectedPaths read_protected() const;
  void enforce_quota() const;
  DownloadResult<DownloadClearSummary> clear() const;
  [[nodiscard]] DownloadResult<MaintenanceGuard> begin_maintenance(std::chrono::milliseconds limit) const;
  void block_destructive_operations() const { destructive_blocked_.store(true); }
  void allow_destructive_operations() const { destructive_blocked_.store(false); }
  [[nodiscard]] bool destructive_operations_blocked() const { return destructive_blocked_.load(); }

  // Moves the cache to `new_root`: `migrate(current, new_root)` moves the
  // data while leases are held off and both locks are taken; on its success
  // the root and the protected paths follow.
  std::expected<void, DownloadCacheSwitchError> switch_root(
      const std::filesystem::path& new_root,
      const std::function<std::expected<void, std::string>(const std::filesystem::path&, const std::filesystem::path&)>&
          migrate) const;

 private:
  friend class DownloadCacheLease;
  friend class MaintenanceGuard;
  void end_maintenance() const;

  mutable std::shared_mutex root_mutex_;
  mutable std::filesystem::path root_;
  mutable std::shared_mutex protected_mutex_;
  mutable ProtectedPaths protected_;
  std::atomic<std::uint64_t> quota_bytes_;
  mutable std::mutex activity_mutex_;
  mutable std::condition_variable activity_changed_;
  mutable std::uint64_t active_ = 0;
  mutable bool maintenance_ = false;
  mutable std::atomic<bool> destructive_blocked_{false};
  std::chrono::milliseconds maintenance_limit_;
};

[[nodiscard]] DownloadResult<std::filesystem::path> validated_key(std::string_view key);
[[nodiscard]] bool is_filesystem_root(const std::filesystem::path& path);

struct TreeWalk {
  std::vector<std::filesystem::path> files;
  std::vector<std::filesystem::path> directories;
};
// Depth-first, explicit stack, never entering a symbolic link.
[[nodiscard]] TreeWalk walk_tree(const std::filesystem::path& root);

}  // namespace velmora::storage
