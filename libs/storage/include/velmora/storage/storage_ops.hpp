#pragma once
// The storage library's error and the file operations that do not move data:
// emptying, measuring and removing cache trees, and the lexical and physical
// path checks the layout and the cache move build on. Every walk keeps an
// explicit stack and never follows a symbolic link.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "velmora/core/io_error.hpp"

namespace velmora::storage {

enum class CacheId : std::uint8_t;

// The tally of a walk: non-directory entries and their lengths as lstat
// reports them (a symbolic link counts with its own length).
struct DiskUsage {
  std::uint64_t bytes = 0;
  std::uint64_t files = 0;
  friend bool operator==(const DiskUsage&, const DiskUsage&) = default;
};

struct RelocationOutcome {
  DiskUsage usage;  // the source, measured before the move
  bool used_copy_fallback = false;
  friend bool operator==(const RelocationOutcome&, const RelocationOutcome&) = default;
};

enum class StorageErrorKind : std::uint8_t {
  Cancelled,
  NotAbsolute,
  DangerousPath,
  NoDiskPath,
  OverlappingCaches,
  RootIsSymlink,
  RootNotDirectory,
  SourceMissing,
  DestinationExists,
  SourceDestinationOverlap,
  UnsupportedFileType,
  UsageOverflow,
  TemporaryNamesExhausted,
  Io,
  PersistFailed,
  PersistAndRollbackFailed,
  TemporaryCleanupFailed,
  OldCacheCleanupFailed,
  UserFolderOverlap,
};

// One failure of the storage library. Run-time texts are cut by bounded_text
// before they are stored, so messages stay short enough for the UI.
class StorageError {
 public:
  static StorageError cancelled() { return StorageError(StorageErrorKind::Cancelled); }
  static StorageError not_absolute(std::string label);
  static StorageError dangerous_path(std::string reason);
  static StorageError no_disk_path(CacheId id);
  static StorageError overlapping_caches(CacheId first, CacheId second);
  static StorageError root_is_symlink() { return StorageError(StorageErrorKind::RootIsSymlink); }
  static StorageError root_not_directory() { return StorageError(StorageErrorKind::RootNotDirectory); }
  static StorageError source_missing() { return StorageError(StorageErrorKind::SourceMissing); }
  static StorageError destination_exists() { return StorageError(StorageErrorKind::DestinationExists); }
  static StorageError source_destination_overlap() { return StorageError(StorageErrorKind::SourceDestinationOverlap); }
  static StorageError unsupported_file_type() { return StorageError(StorageErrorKind::UnsupportedFileType); }
  static StorageError usage_overflow() { return StorageError(StorageErrorKind::UsageOverflow); }
  static StorageError temporary_names_exhausted() { return StorageError(StorageErrorKind::TemporaryNamesExhausted); }
  static StorageError io(std::string operation, const core::IoError& error);
  static StorageError io(std::string operation, const std::error_code& error);
  static StorageError persist_failed(std::string message);
  static StorageError persist_and_rollback_failed(std::string message, std::string rollback);
  static StorageError temporary_cleanup_failed(std::string error, std::string cleanup);
  static StorageError old_cache_cleanup_failed(RelocationOutcome outcome, std::string message);
  // A cache directory or storage root that would put the drafts, the settings
  // folder or the home folder inside what "Clear" deletes.
  static StorageError user_folder_overlap(std::string what, std::string folder);

  [[nodiscard]] StorageErrorKind kind() const { return kind_; }
  [[nodiscard]] std::string message() const;
  // The I/O error of an Io failure.
  [[nodiscard]] const std::optional<core::IoError>& io_error() const { return io_; }
  // The completed move carried by OldCacheCleanupFailed.
  [[nodiscard]] const std::optional<RelocationOutcome>& outcome() const { return outcome_; }

 private:
  explicit StorageError(StorageErrorKind kind) : kind_(kind) {}
  StorageErrorKind kind_;
  std::string first_;
  std::string second_;
  std::optional<core::IoError> io_;
  std::optional<RelocationOutcome> outcome_;
};

template <class T>
using StorageResult = std::expected<T, StorageError>;

// Asked once per directory and per entry; true stops the walk.
using IsCancelled = std::function<bool()>;

// At most 256 bytes: longer texts keep their longest prefix of at most 253
// bytes ending on a character boundary, followed by "...".
[[nodiscard]] std::string bounded_text(std::string_view text);

// Lexical normalisation ("." dropped, ".." removes the previous name). An
// empty path, a relative one ("{label} must be absolute") and, unless
// `allow_root`, the filesystem root are refused.
StorageResult<std::filesystem::path> normalize_absolute(const std::filesystem::path& path, std::string_view label,
                                                        bool allow_root);

// Equal, or one a leading run of the other's components.
[[nodiscard]] bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b);
// Component-wise equality (repeated or trailing separators and "." ignored).
[[nodiscard]] bool same_components(const std::filesystem::path& a, const std::filesystem::path& b);
// Whether `path` lies strictly below `base`, whole components only.
[[nodiscard]] bool lies_under(const std::filesystem::path& path, const std::filesystem::path& base);

// The physical place of a cache directory: its longest existing ancestor with
// links resolved, followed by the missing names. The directory itself must
// not be a symbolic link.
StorageResult<std::filesystem::path> resolve_physical_cache_root(const std::filesystem::path& path);

// lstat: the status, nothing when absent, Io with `label` otherwise.
StorageResult<std::optional<std::filesystem::file_status>> optional_symlink_metadata(const std::filesystem::path& path,
                                                                                     std::string_view label);

StorageResult<DiskUsage> measure_disk_usage(const std::filesystem::path& root, const IsCancelled& is_cancelled);
// Empties an existing directory, leaving the directory itself.
StorageResult<DiskUsage> remove_tree(const std::filesystem::path& root, const IsCancelled& is_cancelled);
// Empties the directory, creating it when absent.
StorageResult<DiskUsage> clear_cache(const std::filesystem::path& root, const IsCancelled& is_cancelled);
// Removes a file, a link or a whole tree; absence is success.
StorageResult<void> remove_path_if_exists(const std::filesystem::path& path);
StorageResult<void> remove_non_directory(const std::filesystem::path& path, std::string_view label);

}  // namespace velmora::storage
