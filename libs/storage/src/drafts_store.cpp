// Listing, creating and deleting drafts, and importing outside project files.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "drafts_fs.hpp"
#include "velmora/core/json_write.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"

namespace velmora::storage {

using detail::inspect;

namespace {

std::chrono::system_clock::time_point modified_of(const struct stat& st) {
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

// Component by component, each byte-wise.
bool path_less(const std::filesystem::path& a, const std::filesystem::path& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](const auto& x, const auto& y) { return x.native() < y.native(); });
}

// Removes what a failed import left of its draft; every problem is logged.
void clean_failed_import(const DraftSlot& slot) {
  const auto attempt = [&]() -> IoResult<void> {
    if (!slot.draft_dir.has_parent_path() || !detail::same_path(slot.draft_dir.parent_path(), slot.root)) {
      return std::unexpected(path_error(IoErrorKind::PermissionDenied,
                                        "refusing cleanup outside the canonical draft root", slot.draft_dir));
    }
    auto status = inspect(slot.draft_dir);
    if (!status)
      return std::unexpected(contextual_error(status.error(), "inspect failed import draft", slot.draft_dir));
    if (!*status) {
      core::log::warn(detail::kFsOpsTarget, "failed import draft disappeared before cleanup",
                      {{"path", bounded_path(slot.draft_dir)}});
      return {};
    }
    if ((*status)->type != EntryType::Directory) {
      return std::unexpected(path_error(IoErrorKind::PermissionDenied,
                                        "failed import draft is no longer a real directory", slot.draft_dir));
    }
    if (auto entry = safe_project_entry(slot.draft_dir); !entry) return std::unexpected(entry.error());
    auto removed = tombstone_and_remove(slot.root, slot.draft_dir);
    if (!removed) return std::unexpected(removed.error());
    if (!*removed) {
      core::log::warn(detail::kFsOpsTarget, "failed import draft disappeared before cleanup",
                      {{"path", bounded_path(slot.draft_dir)}});
    }
    return {};
  };
  if (auto done = attempt(); !done) {
    core::log::warn(detail::kFsOpsTarget, "failed to clean draft after import failure",
                    {{"path", bounded_path(slot.draft_dir)}, {"error", done.error().message()}});
  }
}

IoResult<void> copy_fd(int from, int to) {
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(detail::last_os_error());
    }
    if (n == 0) return {};
    if (auto w = detail::write_all(to, std::string_view(buffer.data(), static_cast<std::size_t>(n))); !w) return w;
  }
}

}  // namespace

IoResult<std::vector<DraftSummary>> list_in_root(const std::filesystem::path& root) {
  auto canonical = canonical_existing_root(root);
  if (!canonical) return std::unexpected(canonical.error());
  if (!*canonical) return std::vector<DraftSummary>{};
  DIR* dir = ::opendir((*canonical)->c_str());
  if (dir == nullptr) return std::unexpected(contextual_error(detail::last_os_error(), "read draft root", **canonical));
  std::vector<DraftSummary> drafts;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!core::json::is_valid_utf8(name) || name.starts_with(kTombstonePrefix) || !is_valid_draft_id(name)) continue;
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
    const std::filesystem::path path = **canonical / name;
    auto status = inspect(path);
    if (!status || !*status || (*status)->type != EntryType::Directory) continue;
    auto project = inspect(path / kProjectFileName);
    if (!project || !*project || (*project)->type != EntryType::Regular) continue;
    drafts.push_back(DraftSummary{read_name(path), root / name / kProjectFileName, modified_of((*project)->st)});
  }
  ::closedir(dir);
  if (auto same = verify_root_mapping(root, **canonical); !same) return std::unexpected(same.error());
  std::stable_sort(drafts.begin(), drafts.end(), [](const DraftSummary& a, const DraftSummary& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return path_less(a.project_path, b.project_path);
  });
  return drafts;
}

std::vector<DraftSummary> list() {
  auto drafts = list_in_root(root_dir());
  if (!drafts) {
    core::log::warn(detail::kApiTarget, "draft listing failed", {{"error", drafts.error().message()}});
    return {};
  }
  return std::move(*drafts);
}

IoResult<DraftSlot> create_slot_in_root(const std::filesystem::path& root) {
  auto canonical = canonical_existing_root(root);
  if (!canonical) return std::unexpected(canonical.error());
  if (!*canonical) {
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error) return std::unexpected(contextual_error(IoError::from_os(error.value()), "create draft root", root));
    canonical = canonical_existing_root(root);
    if (!canonical) return std::unexpected(canonical.error());
    if (!*canonical)
      return std::unexpected(path_error(IoErrorKind::NotFound, "draft root disappeared after creation", root));
  }
  std::string id;
  std::filesystem::path created;
  for (;;) {
    id = new_id();
    created = **canonical / id;
    if (::mkdir(created.c_str(), 0777) == 0) break;
    const IoError error = detail::last_os_error();
    if (error.kind() != IoErrorKind::AlreadyExists) {
      return std::unexpected(contextual_error(error, "create draft directory", created));
    }
  }
  const std::filesystem::path project = root / id / kProjectFileName;
  auto verified = [&]() -> IoResult<DraftSlot> {
    if (auto identity = validate_project_identity(root, project); !identity) return std::unexpected(identity.error());
    if (auto same = verify_root_mapping(root, **canonical); !same) return std::unexpected(same.error());
    auto dir = canonical_draft_dir(**canonical, id);
    if (!dir) return std::unexpected(dir.error());
    if (!*dir) return std::unexpected(path_error(IoErrorKind::NotFound, "new draft directory disappeared", created));
    return DraftSlot{project, **canonical, **dir};
  }();
  if (!verified && ::rmdir(created.c_str()) != 0 && errno != ENOENT) {
    core::log::warn(detail::kApiTarget, "failed to clean an uninitialized draft directory",
                    {{"path", bounded_path(created)}, {"error", detail::last_os_error().message()}});
  }
  return verified;
}

IoResult<std::filesystem::path> create() {
  auto slot = create_slot_in_root(root_dir());
  if (!slot) return std::unexpected(slot.error());
  return slot->project_path;
}

void delete_in_root(const std::filesystem::path& root, const std::filesystem::path& project) {
  const auto attempt = [&]() -> IoResult<void> {
    auto id = validate_project_identity(root, project);
    if (!id) return std::unexpected(id.error());
    auto canonical = canonical_existing_root(root);
    if (!canonical) return std::unexpected(canonical.error());
    if (!*canonical) return {};
    auto dir = canonical_draft_dir(**canonical, *id);
    if (!dir) return std::unexpected(dir.error());
    if (!*dir) return {};
    if (auto entry = safe_project_entry(**dir); !entry) return std::unexpected(entry.error());
    if (auto same = verify_root_mapping(root, **canonical); !same) return same;
    auto again = canonical_draft_dir(**canonical, *id);
    if (!again) return std::unexpected(again.error());
    if (!*again) return {};
    if (!detail::same_path(**again, **dir)) {
      return std::unexpected(
          path_error(IoErrorKind::PermissionDenied, "draft directory changed before deletion", project));
    }
    if (auto entry = safe_project_entry(**again); !entry) return std::unexpected(entry.error());
    auto removed = tombstone_and_remove(**canonical, **again);
    if (!removed) return std::unexpected(removed.error());
    return {};
  };
  if (auto done = attempt(); !done) {
    core::log::warn(detail::kApiTarget, "draft deletion refused or failed",
                    {{"project", bounded_path(project)}, {"error", done.error().message()}});
  }
}

void delete_draft(const std::filesystem::path& project) { delete_in_root(root_dir(), project); }

void write_meta(const std::filesystem::path& project, std::string_view name) {
  if (auto written = write_meta_in_root(root_dir(), project, name); !written) {
    core::log::warn(detail::kApiTarget, "draft meta write failed",
                    {{"project", bounded_path(project)}, {"error", written.error().message()}});
  }
}

std::string relative_time(std::chrono::system_clock::time_point time, std::chrono::system_clock::time_point now) {
  if (time > now) return "just now";
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - time).count();
  if (seconds < 60) return "just now";
  std::int64_t n = 0;
  std::string_view unit;
  if (seconds < 3600) {
    n = seconds / 60;
    unit = "minute";
  } else if (seconds < 86400) {
    n = seconds / 3600;
    unit = "hour";
  } else {
    n = seconds / 86400;
    unit = "day";
  }
  return n == 1 ? fmt::format("1 {} ago", unit) : fmt::format("{} {}s ago", n, unit);
}

std::string relative_time(std::chrono::system_clock::time_point time) {
  return relative_time(time, std::chrono::system_clock::now());
}

IoResult<std::filesystem::path> import_reader_in_root(const std::filesystem::path& root, int source_fd,
                                                      std::string_view name, MetaWriter write_meta_fn) {
  auto slot = create_slot_in_root(root);
  if (!slot) return std::unexpected(slot.error());
  auto staged = open_unique_file(slot->draft_dir, "project-import");
  if (!staged) {
    clean_failed_import(*slot);
    return std::unexpected(staged.error());
  }
  const std::filesystem::path destination = slot->draft_dir / kProjectFileName;
  IoResult<void> published = [&]() -> IoResult<void> {
    if (auto copied = copy_fd(source_fd, staged->fd); !copied) {
      ::close(staged->fd);
      return std::unexpected(contextual_error(copied.error(), "copy imported project", staged->path));
    }
    const bool synced = ::fsync(staged->fd) == 0;
    const IoError sync_error = detail::last_os_error();
    ::close(staged->fd);
    if (!synced) return std::unexpected(contextual_error(sync_error, "sync imported project", staged->path));
    if (auto meta = write_meta_fn(root, slot->project_path, name); !meta) return meta;
    if (auto same = verify_root_mapping(root, slot->root); !same) return same;
    auto id = validate_project_identity(root, slot->project_path);
    if (!id) return std::unexpected(id.error());
    auto dir = canonical_draft_dir(slot->root, *id);
    if (!dir) return std::unexpected(dir.error());
    if (!*dir) {
      return std::unexpected(
          path_error(IoErrorKind::NotFound, "new draft directory disappeared before publication", slot->draft_dir));
    }
    if (!detail::same_path(**dir, slot->draft_dir)) {
      return std::unexpected(
          path_error(IoErrorKind::PermissionDenied, "new draft directory changed before publication", slot->draft_dir));
    }
    auto existing = safe_project_entry(**dir);
    if (!existing) return std::unexpected(existing.error());
    if (*existing) {
      return std::unexpected(
          path_error(IoErrorKind::AlreadyExists, "project destination unexpectedly exists", slot->project_path));
    }
    if (::rename(staged->path.c_str(), destination.c_str()) != 0) {
      return std::unexpected(contextual_error(detail::last_os_error(), "publish imported project", destination));
    }
    return {};
  }();
  if (!published) {
    if (auto removed = detail::remove_if_present(staged->path); !removed) {
      core::log::warn(detail::kFsOpsTarget, "failed to remove a staged import file",
                      {{"path", bounded_path(staged->path)}, {"error", removed.error().message()}});
    }
    clean_failed_import(*slot);
    return std::unexpected(published.error());
  }
  if (auto synced = sync_directory(slot->draft_dir); !synced) {
    core::log::warn(detail::kFsOpsTarget, "import committed but draft directory sync failed",
                    {{"path", bounded_path(slot->draft_dir)}, {"error", synced.error().message()}});
  }
  return slot->project_path;
}

IoResult<std::filesystem::path> import_in_root(const std::filesystem::path& root, const std::filesystem::path& source) {
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(contextual_error(detail::last_os_error(), "open import source", source));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const IoError error = detail::last_os_error();
    ::close(fd);
    return std::unexpected(contextual_error(error, "inspect import source", source));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(path_error(IoErrorKind::InvalidInput, "import source is not a regular file", source));
  }
  const std::string stem = source.has_stem() ? source.stem().native() : std::string();
  const std::string name = bounded_project_name(detail::lossy_utf8(stem, SIZE_MAX));
  auto imported = import_reader_in_root(
      root, fd, name, [](const std::filesystem::path& r, const std::filesystem::path& p, std::string_view n) {
        return write_meta_in_root(r, p, n);
      });
  ::close(fd);
  return imported;
}

IoResult<std::filesystem::path> import_external(const std::filesystem::path& source) {
  return import_in_root(root_dir(), source);
}

}  // namespace velmora::storage
