#include "velmora/storage/storage_ops.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "fs_util.hpp"
#include "velmora/storage/cache_table.hpp"

namespace velmora::storage {

namespace fs = std::filesystem;
using detail::errno_code;
using detail::list_directory;
using detail::lstat_path;

StorageError StorageError::not_absolute(std::string label) {
  StorageError e(StorageErrorKind::NotAbsolute);
  e.first_ = std::move(label);
  return e;
}
StorageError StorageError::dangerous_path(std::string reason) {
  StorageError e(StorageErrorKind::DangerousPath);
  e.first_ = std::move(reason);
  return e;
}
StorageError StorageError::no_disk_path(CacheId id) {
  StorageError e(StorageErrorKind::NoDiskPath);
  e.first_ = std::string(cache_id_text(id));
  return e;
}
StorageError StorageError::overlapping_caches(CacheId first, CacheId second) {
  StorageError e(StorageErrorKind::OverlappingCaches);
  e.first_ = std::string(cache_id_text(first));
  e.second_ = std::string(cache_id_text(second));
  return e;
}
StorageError StorageError::io(std::string operation, const core::IoError& error) {
  StorageError e(StorageErrorKind::Io);
  e.first_ = std::move(operation);
  e.io_ = error;
  return e;
}
StorageError StorageError::io(std::string operation, const std::error_code& error) {
  return io(std::move(operation), core::IoError::from_os(error.value()));
}
StorageError StorageError::persist_failed(std::string message) {
  StorageError e(StorageErrorKind::PersistFailed);
  e.first_ = bounded_text(message);
  return e;
}
StorageError StorageError::persist_and_rollback_failed(std::string message, std::string rollback) {
  StorageError e(StorageErrorKind::PersistAndRollbackFailed);
  e.first_ = bounded_text(message);
  e.second_ = bounded_text(rollback);
  return e;
}
StorageError StorageError::temporary_cleanup_failed(std::string error, std::string cleanup) {
  StorageError e(StorageErrorKind::TemporaryCleanupFailed);
  e.first_ = bounded_text(error);
  e.second_ = bounded_text(cleanup);
  return e;
}
StorageError StorageError::old_cache_cleanup_failed(RelocationOutcome outcome, std::string message) {
  StorageError e(StorageErrorKind::OldCacheCleanupFailed);
  e.first_ = bounded_text(message);
  e.outcome_ = outcome;
  return e;
}
StorageError StorageError::user_folder_overlap(std::string what, std::string folder) {
  StorageError e(StorageErrorKind::UserFolderOverlap);
  e.first_ = bounded_text(what);
  e.second_ = std::move(folder);
  return e;
}

std::string StorageError::message() const {
  switch (kind_) {
    case StorageErrorKind::Cancelled: return "storage operation cancelled";
    case StorageErrorKind::NotAbsolute: return fmt::format("{} must be absolute", first_);
    case StorageErrorKind::DangerousPath: return fmt::format("dangerous storage path: {}", first_);
    case StorageErrorKind::NoDiskPath: return fmt::format("cache {} has no disk path", first_);
    case StorageErrorKind::OverlappingCaches:
      return fmt::format("cache paths for {} and {} must not overlap", first_, second_);
    case StorageErrorKind::RootIsSymlink: return "operation root must not be a symbolic link";
    case StorageErrorKind::RootNotDirectory: return "operation root must be a directory";
    case StorageErrorKind::SourceMissing: return "relocation source does not exist";
    case StorageErrorKind::DestinationExists: return "relocation destination already exists";
    case StorageErrorKind::SourceDestinationOverlap: return "relocation source and destination must not overlap";
    case StorageErrorKind::UnsupportedFileType: return "copy fallback encountered an unsupported file type";
    case StorageErrorKind::UsageOverflow: return "storage usage accounting overflowed";
    case StorageErrorKind::TemporaryNamesExhausted: return "could not allocate a temporary relocation directory";
    case StorageErrorKind::Io: return fmt::format("{} failed: {}", first_, bounded_text(io_ ? io_->message() : ""));
    case StorageErrorKind::PersistFailed: return fmt::format("persisting relocated cache failed: {}", first_);
    case StorageErrorKind::PersistAndRollbackFailed:
      return fmt::format("persisting relocated cache failed: {}; rollback failed: {}", first_, second_);
    case StorageErrorKind::TemporaryCleanupFailed:
      return fmt::format("{}; temporary relocation cleanup failed: {}", first_, second_);
    case StorageErrorKind::OldCacheCleanupFailed:
      return fmt::format("relocation committed, but old cache cleanup failed: {}", first_);
    case StorageErrorKind::UserFolderOverlap: return fmt::format("{} must not overlap the {}", first_, second_);
  }
  return "storage error";
}

std::string bounded_text(std::string_view text) {
  if (text.size() <= 256) return std::string(text);
  std::size_t cut = 253;
  // Step back over continuation bytes so the cut never splits a character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
  std::string out(text.substr(0, cut));
  out += "...";
  return out;
}

StorageResult<fs::path> normalize_absolute(const fs::path& path, std::string_view label, bool allow_root) {
  if (path.empty()) return std::unexpected(StorageError::dangerous_path("path is empty"));
  if (!path.is_absolute()) return std::unexpected(StorageError::not_absolute(std::string(label)));
  std::vector<fs::path> names;
  for (const fs::path& part : path.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(part);
  }
  if (names.empty() && !allow_root)
    return std::unexpected(StorageError::dangerous_path("filesystem root is not allowed"));
  fs::path out = path.root_path();
  for (const fs::path& n : names) out /= n;
  return out;
}

namespace {

std::vector<std::string> components(const fs::path& p) {
  std::vector<std::string> out;
  if (p.has_root_directory()) out.emplace_back("/");
  for (const fs::path& part : p.relative_path()) {
    if (part.empty() || part == ".") continue;
    out.push_back(part.string());
  }
  return out;
}

bool is_prefix(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() > b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

bool add_usage(DiskUsage& usage, std::uint64_t bytes) {
  if (usage.files == std::numeric_limits<std::uint64_t>::max() ||
      usage.bytes > std::numeric_limits<std::uint64_t>::max() - bytes) {
    return false;
  }
  usage.bytes += bytes;
  usage.files += 1;
  return true;
}

bool cancelled(const IsCancelled& is_cancelled) { return is_cancelled && is_cancelled(); }

}  // namespace

bool paths_overlap(const fs::path& a, const fs::path& b) {
  const auto ca = components(a);
  const auto cb = components(b);
  return is_prefix(ca, cb) || is_prefix(cb, ca);
}

bool same_components(const fs::path& a, const fs::path& b) { return components(a) == components(b); }

bool lies_under(const fs::path& path, const fs::path& base) {
  const auto cp = components(path);
  const auto cb = components(base);
  return cp.size() > cb.size() && is_prefix(cb, cp);
}

StorageResult<std::optional<fs::file_status>> optional_symlink_metadata(const fs::path& path, std::string_view label) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec) {
    if (ec == std::errc::no_such_file_or_directory) return std::optional<fs::file_status>{};
    return std::unexpected(StorageError::io(std::string(label), ec));
  }
  if (st.type() == fs::file_type::not_found) return std::optional<fs::file_status>{};
  return std::optional<fs::file_status>(st);
}

StorageResult<fs::path> resolve_physical_cache_root(const fs::path& path) {
  auto normal = normalize_absolute(path, "resolved cache root", false);
  if (!normal) return std::unexpected(normal.error());
  fs::path current = *normal;
  std::vector<fs::path> stripped;
  for (;;) {
    const auto st = lstat_path(current);
    if (st.error != 0) {
      if (st.error == ENOTDIR) return std::unexpected(StorageError::root_not_directory());
      return std::unexpected(StorageError::io("inspect cache layout path", errno_code(st.error)));
    }
    if (st.meta) {
      if (stripped.empty()) {
        if (st.meta->is_link()) return std::unexpected(StorageError::root_is_symlink());
        if (!st.meta->is_dir()) return std::unexpected(StorageError::root_not_directory());
      } else if (!st.meta->is_dir() && !st.meta->is_link()) {
        return std::unexpected(StorageError::root_not_directory());
      }
      std::error_code ec;
      fs::path canonical = fs::canonical(current, ec);
      if (ec) {
        if (ec == std::errc::not_a_directory) return std::unexpected(StorageError::root_not_directory());
        return std::unexpected(StorageError::io("canonicalize cache layout ancestor", ec));
      }
      const fs::file_status followed = fs::status(canonical, ec);
      if (ec) return std::unexpected(StorageError::io("inspect canonical cache ancestor", ec));
      if (followed.type() != fs::file_type::directory) return std::unexpected(StorageError::root_not_directory());
      for (auto it = stripped.rbegin(); it != stripped.rend(); ++it) canonical /= *it;
      return normalize_absolute(canonical, "physical cache root", false);
    }
    if (!current.has_filename() || current.parent_path() == current) {
      return std::unexpected(StorageError::dangerous_path("cache root has no existing ancestor"));
    }
    stripped.push_back(current.filename());
    current = current.parent_path();
  }
}

StorageResult<DiskUsage> measure_disk_usage(const fs::path& root, const IsCancelled& is_cancelled) {
  auto normal = normalize_absolute(root, "measurement root", false);
  if (!normal) return std::unexpected(normal.error());
  if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
  const auto st = lstat_path(*normal);
  if (st.error != 0) return std::unexpected(StorageError::io("inspect measurement root", errno_code(st.error)));
  if (!st.meta) return DiskUsage{};
  if (st.meta->is_link()) return std::unexpected(StorageError::root_is_symlink());
  if (!st.meta->is_dir()) return std::unexpected(StorageError::root_not_directory());

  // Entries are inspected relative to their open directory (fstatat), so a
  // cache of many files costs one stat per file, not a path walk per file.
  DiskUsage usage;
  std::vector<fs::path> work{*normal};
  while (!work.empty()) {
    const fs::path dir = std::move(work.back());
    work.pop_back();
    if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(StorageError::io("read cache directory", errno_code(errno)));
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) {
      const int e = errno;
      ::close(fd);
      return std::unexpected(StorageError::io("read cache directory", errno_code(e)));
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(stream, ::closedir);
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(stream);
      if (entry == nullptr) {
        if (errno != 0) return std::unexpected(StorageError::io("read cache entry", errno_code(errno)));
        break;
      }
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
      struct stat st_entry {};
      if (::fstatat(fd, name, &st_entry, AT_SYMLINK_NOFOLLOW) != 0) {
        const int e = errno;
        if (e == ENOENT) continue;  // vanished between listing and inspection
        return std::unexpected(StorageError::io("inspect cache entry", errno_code(e)));
      }
      if (S_ISDIR(st_entry.st_mode)) {
        work.push_back(dir / name);
      } else if (!add_usage(usage, static_cast<std::uint64_t>(st_entry.st_size))) {
        return std::unexpected(StorageError::usage_overflow());
      }
    }
  }
  return usage;
}

StorageResult<void> remove_non_directory(const fs::path& path, std::string_view label) {
  if (::unlink(path.c_str()) != 0) return std::unexpected(StorageError::io(std::string(label), errno_code(errno)));
  return {};
}

namespace {

struct Step {
  fs::path path;
  bool leave = false;
};

// Removes everything below `root`; with `remove_root` the root goes too.
StorageResult<DiskUsage> remove_walk(const fs::path& root, const IsCancelled& is_cancelled, bool remove_root) {
  DiskUsage usage;
  std::vector<Step> work{{root, false}};
  while (!work.empty()) {
    if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
    Step step = std::move(work.back());
    work.pop_back();
    if (!step.leave) {
      const auto st = lstat_path(step.path);
      if (st.error != 0) return std::unexpected(StorageError::io("inspect removal entry", errno_code(st.error)));
      if (!st.meta) continue;
      if (st.meta->is_dir()) {
        work.push_back({step.path, true});
        auto listing = list_directory(step.path);
        if (listing.open_error) return std::unexpected(StorageError::io("read removal directory", listing.open_error));
        if (listing.entry_error) return std::unexpected(StorageError::io("read removal entry", listing.entry_error));
        for (fs::path& entry : listing.entries) {
          if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
          work.push_back({std::move(entry), false});
        }
      } else {
        if (!add_usage(usage, st.meta->size)) return std::unexpected(StorageError::usage_overflow());
        if (auto r = remove_non_directory(step.path, "remove cache entry"); !r) return std::unexpected(r.error());
      }
      continue;
    }
    if (!remove_root && same_components(step.path, root)) continue;
    const auto st = lstat_path(step.path);
    if (st.error != 0) return std::unexpected(StorageError::io("inspect removal directory", errno_code(st.error)));
    if (!st.meta) continue;
    if (st.meta->is_dir()) {
      if (::rmdir(step.path.c_str()) != 0) {
        return std::unexpected(StorageError::io("remove cache directory", errno_code(errno)));
      }
    } else {
      if (!add_usage(usage, st.meta->size)) return std::unexpected(StorageError::usage_overflow());
      if (auto r = remove_non_directory(step.path, "remove replaced cache entry"); !r) {
        return std::unexpected(r.error());
      }
    }
  }
  return usage;
}

StorageResult<void> require_created_directory(const fs::path& root, std::string_view inspect_label) {
  const auto st = lstat_path(root);
  if (st.error != 0) return std::unexpected(StorageError::io(std::string(inspect_label), errno_code(st.error)));
  if (!st.meta) return std::unexpected(StorageError::io(std::string(inspect_label), errno_code(ENOENT)));
  if (st.meta->is_link()) return std::unexpected(StorageError::root_is_symlink());
  if (!st.meta->is_dir()) return std::unexpected(StorageError::root_not_directory());
  return {};
}

}  // namespace

StorageResult<DiskUsage> remove_tree(const fs::path& root, const IsCancelled& is_cancelled) {
  return remove_walk(root, is_cancelled, false);
}

StorageResult<void> remove_path_if_exists(const fs::path& path) {
  const auto st = lstat_path(path);
  if (st.error != 0) return std::unexpected(StorageError::io("inspect cleanup root", errno_code(st.error)));
  if (!st.meta) return {};
  if (!st.meta->is_dir()) return remove_non_directory(path, "remove cleanup entry");
  auto r = remove_walk(path, IsCancelled{}, true);
  if (!r) return std::unexpected(r.error());
  return {};
}

StorageResult<DiskUsage> clear_cache(const fs::path& root, const IsCancelled& is_cancelled) {
  auto normal = normalize_absolute(root, "clear root", false);
  if (!normal) return std::unexpected(normal.error());
  if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
  const auto st = lstat_path(*normal);
  if (st.error != 0) return std::unexpected(StorageError::io("inspect clear root", errno_code(st.error)));
  std::error_code ec;
  if (!st.meta) {
    fs::create_directories(*normal, ec);
    if (ec) return std::unexpected(StorageError::io("create cache root", ec));
    if (auto r = require_created_directory(*normal, "inspect created cache root"); !r)
      return std::unexpected(r.error());
    return DiskUsage{};
  }
  if (st.meta->is_link()) return std::unexpected(StorageError::root_is_symlink());
  if (!st.meta->is_dir()) return std::unexpected(StorageError::root_not_directory());
  auto usage = remove_tree(*normal, is_cancelled);
  if (!usage) return usage;
  fs::create_directories(*normal, ec);
  if (ec) return std::unexpected(StorageError::io("recreate cache root", ec));
  if (auto r = require_created_directory(*normal, "inspect recreated cache root"); !r)
    return std::unexpected(r.error());
  return usage;
}

}  // namespace velmora::storage
