#include "velmora/storage/cache_move.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "fs_util.hpp"

namespace velmora::storage {

namespace fs = std::filesystem;
using detail::errno_code;
using detail::list_directory;
using detail::lstat_path;

namespace {

std::atomic<std::uint64_t> NEXT_TEMPORARY_ID{1};
std::atomic<std::uint64_t> LAST_TEMPORARY_ID{0};

bool cancelled(const IsCancelled& is_cancelled) { return is_cancelled && is_cancelled(); }

std::error_code real_rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return errno_code(errno);
  return {};
}

}  // namespace

const MoveSystem& MoveSystem::real() {
  static const MoveSystem system{real_rename, [](const fs::path& p) { return remove_path_if_exists(p); }};
  return system;
}

std::uint64_t last_temporary_id() { return LAST_TEMPORARY_ID.load(); }

bool is_cross_device(const std::error_code& error) { return error == std::errc::cross_device_link; }

StorageResult<void> ensure_destination_absent(const fs::path& path) {
  const auto st = lstat_path(path);
  if (st.error != 0) return std::unexpected(StorageError::io("inspect relocation destination", errno_code(st.error)));
  if (!st.meta) return {};
  if (st.meta->is_link()) return std::unexpected(StorageError::root_is_symlink());
  return std::unexpected(StorageError::destination_exists());
}

StorageResult<fs::path> canonicalize_candidate(const fs::path& path) {
  fs::path current = path;
  std::vector<fs::path> stripped;
  for (;;) {
    std::error_code ec;
    fs::path canonical = fs::canonical(current, ec);
    if (!ec) {
      for (auto it = stripped.rbegin(); it != stripped.rend(); ++it) canonical /= *it;
      return normalize_absolute(canonical, "canonical path", true);
    }
    if (ec != std::errc::no_such_file_or_directory) {
      return std::unexpected(StorageError::io("canonicalize relocation destination", ec));
    }
    if (!current.has_filename() || current.parent_path() == current) {
      return std::unexpected(StorageError::dangerous_path("path has no existing ancestor"));
    }
    stripped.push_back(current.filename());
    current = current.parent_path();
  }
}

StorageResult<PreparedRelocation> prepare_relocation(const fs::path& source, const fs::path& destination) {
  auto src = normalize_absolute(source, "relocation source", false);
  if (!src) return std::unexpected(src.error());
  auto dst = normalize_absolute(destination, "relocation destination", false);
  if (!dst) return std::unexpected(dst.error());
  if (paths_overlap(*src, *dst)) return std::unexpected(StorageError::source_destination_overlap());

  const auto st = lstat_path(*src);
  if (st.error != 0) return std::unexpected(StorageError::io("inspect relocation source", errno_code(st.error)));
  if (!st.meta) return std::unexpected(StorageError::source_missing());
  if (st.meta->is_link()) return std::unexpected(StorageError::root_is_symlink());
  if (!st.meta->is_dir()) return std::unexpected(StorageError::root_not_directory());
  if (auto r = ensure_destination_absent(*dst); !r) return std::unexpected(r.error());

  std::error_code ec;
  const fs::path canonical_source = fs::canonical(*src, ec);
  if (ec) return std::unexpected(StorageError::io("canonicalize relocation source", ec));
  auto canonical_destination = canonicalize_candidate(*dst);
  if (!canonical_destination) return std::unexpected(canonical_destination.error());
  if (paths_overlap(canonical_source, *canonical_destination)) {
    return std::unexpected(StorageError::source_destination_overlap());
  }

  const fs::path parent = dst->parent_path();
  if (parent.empty() || parent == *dst)
    return std::unexpected(StorageError::dangerous_path("destination has no parent"));
  fs::create_directories(parent, ec);
  if (ec) return std::unexpected(StorageError::io("create relocation parent directory", ec));
  const auto ps = lstat_path(parent);
  if (ps.error != 0 || !ps.meta) {
    return std::unexpected(
        StorageError::io("inspect relocation parent directory", errno_code(ps.error ? ps.error : ENOENT)));
  }
  if (!ps.meta->is_dir()) return std::unexpected(StorageError::root_not_directory());

  // Again, now that the parent chain exists: a link created into the source
  // meanwhile is caught here.
  canonical_destination = canonicalize_candidate(*dst);
  if (!canonical_destination) return std::unexpected(canonical_destination.error());
  if (paths_overlap(canonical_source, *canonical_destination)) {
    return std::unexpected(StorageError::source_destination_overlap());
  }
  if (auto r = ensure_destination_absent(*dst); !r) return std::unexpected(r.error());
  return PreparedRelocation{std::move(*src), std::move(*dst)};
}

StorageResult<fs::path> create_temporary_sibling(const fs::path& parent) {
  for (int attempt = 0; attempt < 128; ++attempt) {
    const std::uint64_t n = NEXT_TEMPORARY_ID.fetch_add(1);
    LAST_TEMPORARY_ID.store(n);
    const fs::path candidate = parent / fmt::format(".velmora-storage-relocation-{}-{}.tmp", ::getpid(), n);
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
    const int e = errno;
    if (e == EEXIST) continue;
    return std::unexpected(StorageError::io("create temporary relocation directory", errno_code(e)));
  }
  return std::unexpected(StorageError::temporary_names_exhausted());
}

StorageResult<void> copy_symlink(const fs::path& link, const fs::path& target) {
  std::error_code ec;
  const fs::path text = fs::read_symlink(link, ec);
  if (ec) return std::unexpected(StorageError::io("read cache symbolic link", ec));
  if (::symlink(text.c_str(), target.c_str()) != 0) {
    return std::unexpected(StorageError::io("copy cache symbolic link", errno_code(errno)));
  }
  return {};
}

namespace {

StorageResult<void> copy_tree(const fs::path& source, const fs::path& temporary, const IsCancelled& is_cancelled) {
  std::vector<std::pair<fs::path, fs::path>> work{{source, temporary}};
  while (!work.empty()) {
    auto [from_dir, to_dir] = std::move(work.back());
    work.pop_back();
    if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
    const auto ds = lstat_path(from_dir);
    if (ds.error != 0 || !ds.meta) {
      return std::unexpected(
          StorageError::io("inspect copy source directory", errno_code(ds.error ? ds.error : ENOENT)));
    }
    if (!ds.meta->is_dir()) return std::unexpected(StorageError::root_not_directory());
    auto listing = list_directory(from_dir);
    if (listing.open_error) return std::unexpected(StorageError::io("read copy source", listing.open_error));
    if (listing.entry_error) return std::unexpected(StorageError::io("read copy entry", listing.entry_error));
    for (const fs::path& entry : listing.entries) {
      if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
      const fs::path target = to_dir / entry.filename();
      const auto es = lstat_path(entry);
      if (es.error != 0 || !es.meta) {
        return std::unexpected(StorageError::io("inspect copy entry", errno_code(es.error ? es.error : ENOENT)));
      }
      if (es.meta->is_link()) {
        if (auto r = storage::copy_symlink(entry, target); !r) return r;
      } else if (es.meta->is_regular()) {
        std::error_code ec;
        fs::copy_file(entry, target, fs::copy_options::none, ec);
        if (ec) return std::unexpected(StorageError::io("copy cache file", ec));
      } else if (es.meta->is_dir()) {
        if (::mkdir(target.c_str(), 0777) != 0) {
          return std::unexpected(StorageError::io("create copied directory", errno_code(errno)));
        }
        work.emplace_back(entry, target);
      } else {
        return std::unexpected(StorageError::unsupported_file_type());
      }
    }
  }
  return {};
}

}  // namespace

StorageResult<void> copy_into_destination(const fs::path& source, const fs::path& destination,
                                          const IsCancelled& is_cancelled, const MoveSystem& system) {
  if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
  if (auto r = ensure_destination_absent(destination); !r) return r;
  const fs::path parent = destination.parent_path();
  if (parent.empty() || parent == destination) {
    return std::unexpected(StorageError::dangerous_path("destination has no parent"));
  }
  auto temporary = create_temporary_sibling(parent);
  if (!temporary) return std::unexpected(temporary.error());

  auto result = copy_tree(source, *temporary, is_cancelled);
  if (result) {
    if (cancelled(is_cancelled)) {
      result = std::unexpected(StorageError::cancelled());
    } else if (auto absent = ensure_destination_absent(destination); !absent) {
      result = absent;
    } else if (auto ec = system.rename(*temporary, destination)) {
      result = std::unexpected(StorageError::io("install copied cache directory", ec));
    } else {
      return {};
    }
  }
  if (auto cleanup = system.remove_path(*temporary); !cleanup) {
    return std::unexpected(StorageError::temporary_cleanup_failed(result.error().message(), cleanup.error().message()));
  }
  return result;
}

StorageResult<void> rollback_rename(const fs::path& moved_to, const fs::path& back_to, const MoveSystem& system) {
  const auto back = lstat_path(back_to);
  if (back.error != 0) return std::unexpected(StorageError::io("inspect rollback source", errno_code(back.error)));
  if (back.meta) return std::unexpected(StorageError::destination_exists());
  const auto moved = lstat_path(moved_to);
  if (moved.error != 0)
    return std::unexpected(StorageError::io("inspect rollback destination", errno_code(moved.error)));
  if (!moved.meta) return std::unexpected(StorageError::source_missing());
  if (moved.meta->is_link()) return std::unexpected(StorageError::root_is_symlink());
  if (!moved.meta->is_dir()) return std::unexpected(StorageError::root_not_directory());
  if (auto ec = system.rename(moved_to, back_to))
    return std::unexpected(StorageError::io("roll back cache rename", ec));
  return {};
}

StorageResult<RelocationOutcome> relocate_cache(const fs::path& source, const fs::path& destination,
                                                const IsCancelled& is_cancelled, const PersistStep& persist,
                                                const MoveSystem& system) {
  if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
  auto prepared = prepare_relocation(source, destination);
  if (!prepared) return std::unexpected(prepared.error());
  const fs::path& src = prepared->source;
  const fs::path& dst = prepared->destination;

  if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
  auto usage = measure_disk_usage(src, is_cancelled);
  if (!usage) return std::unexpected(usage.error());
  if (cancelled(is_cancelled)) return std::unexpected(StorageError::cancelled());
  if (auto r = ensure_destination_absent(dst); !r) return std::unexpected(r.error());

  RelocationOutcome outcome{*usage, false};
  if (auto ec = system.rename(src, dst)) {
    if (!is_cross_device(ec)) return std::unexpected(StorageError::io("rename cache directory", ec));
    if (auto copied = copy_into_destination(src, dst, is_cancelled, system); !copied) {
      return std::unexpected(copied.error());
    }
    outcome.used_copy_fallback = true;
  }

  // From here the data stands at the destination; cancelling would only
  // leave two copies, so it is no longer tested.
  std::expected<void, std::string> persisted;
  try {
    persisted = persist ? persist() : std::expected<void, std::string>{};
  } catch (...) {
    persisted = std::unexpected(std::string("persistence callback panicked"));
  }
  if (!persisted) {
    const std::string message = bounded_text(persisted.error());
    auto undone = outcome.used_copy_fallback ? system.remove_path(dst) : rollback_rename(dst, src, system);
    if (undone) return std::unexpected(StorageError::persist_failed(message));
    return std::unexpected(StorageError::persist_and_rollback_failed(message, undone.error().message()));
  }
  if (outcome.used_copy_fallback) {
    if (auto removed = system.remove_path(src); !removed) {
      return std::unexpected(StorageError::old_cache_cleanup_failed(outcome, removed.error().message()));
    }
  }
  return outcome;
}

}  // namespace velmora::storage
