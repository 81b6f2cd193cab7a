// "meta.json": the draft's display name, written through a temporary file
// and a rename, with a rollback backup only when that rename is refused.

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>

#include "drafts_fs.hpp"
#include "velmora/core/json.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"

namespace velmora::storage {

using detail::inspect;

namespace {

constexpr int kAttempts = 128;

std::optional<DraftMeta> parse_meta(std::string_view bytes) {
  auto value = core::json::parse(bytes);
  if (!value) return std::nullopt;
  const core::json::Value* name = nullptr;
  if (value->is_object()) {
    if (value->as_object().is_repeated("name")) return std::nullopt;
    name = value->find("name");
  } else if (value->is_array() && value->as_array().size() == 1) {
    name = &value->as_array()[0];
  }
  if (name == nullptr || !name->is_string()) return std::nullopt;
  return DraftMeta{std::string(name->as_string())};
}

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

IoResult<bool> regular_meta_file_exists(const std::filesystem::path& path, std::string_view label, MetaReplaceFs& fs) {
  auto status = fs.symlink_metadata(path);
  if (!status) return std::unexpected(contextual_error(status.error(), "inspect metadata file", path));
  if (!*status) return false;
  if (**status == EntryType::Regular) return true;
  if (**status == EntryType::Symlink) {
    return std::unexpected(
        path_error(IoErrorKind::PermissionDenied, fmt::format("{} must not be a symlink", label), path));
  }
  return std::unexpected(path_error(IoErrorKind::InvalidInput, fmt::format("{} is not a regular file", label), path));
}

IoResult<void> ensure_meta_path_absent(const std::filesystem::path& path, std::string_view label, MetaReplaceFs& fs) {
  auto status = fs.symlink_metadata(path);
  if (!status) return std::unexpected(contextual_error(status.error(), "inspect metadata path", path));
  if (*status)
    return std::unexpected(path_error(IoErrorKind::AlreadyExists, fmt::format("{} unexpectedly exists", label), path));
  return {};
}

IoResult<std::filesystem::path> unique_meta_backup_path(const std::filesystem::path& destination, MetaReplaceFs& fs) {
  if (!destination.has_parent_path()) {
    return std::unexpected(
        path_error(IoErrorKind::InvalidInput, "metadata destination has no parent directory", destination));
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::filesystem::path candidate =
        destination.parent_path() / fmt::format(".meta-backup-{}-{}", detail::pid_hex(), new_id());
    auto status = fs.symlink_metadata(candidate);
    if (!status) {
      return std::unexpected(
          contextual_error(status.error(), "inspect prospective metadata rollback backup", candidate));
    }
    if (!*status) return candidate;
  }
  return std::unexpected(
      IoError::custom(IoErrorKind::AlreadyExists, "could not allocate a unique metadata rollback backup"));
}

IoResult<void> restore_meta_backup(const std::filesystem::path& backup, const std::filesystem::path& destination,
                                   MetaReplaceFs& fs) {
  auto exists = regular_meta_file_exists(backup, "metadata rollback backup", fs);
  if (!exists) return std::unexpected(exists.error());
  if (!*exists)
    return std::unexpected(path_error(IoErrorKind::NotFound, "metadata rollback backup is missing", backup));
  if (auto absent = ensure_meta_path_absent(destination, "metadata rollback destination", fs); !absent) return absent;
  if (auto moved = fs.rename(backup, destination); !moved) {
    return std::unexpected(contextual_error(moved.error(), "restore metadata rollback backup", destination));
  }
  return {};
}

IoResult<void> cleanup_meta_backup_after_commit(const std::filesystem::path& destination,
                                                const std::filesystem::path& backup, MetaReplaceFs& fs) {
  auto published = regular_meta_file_exists(destination, "committed metadata destination", fs);
  if (!published) return std::unexpected(published.error());
  if (!*published) {
    return std::unexpected(
        path_error(IoErrorKind::NotFound, "committed metadata destination disappeared", destination));
  }
  auto present = regular_meta_file_exists(backup, "metadata rollback backup", fs);
  if (!present) return std::unexpected(present.error());
  if (!*present) return {};
  if (auto removed = fs.remove_file(backup); !removed) {
    return std::unexpected(contextual_error(removed.error(), "remove metadata rollback backup", backup));
  }
  return {};
}

}  // namespace

IoResult<std::optional<EntryType>> StdMetaReplaceFs::symlink_metadata(const std::filesystem::path& path) {
  auto status = inspect(path);
  if (!status) return std::unexpected(status.error());
  if (!*status) return std::optional<EntryType>{};
  return std::optional<EntryType>((*status)->type);
}

IoResult<void> StdMetaReplaceFs::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(detail::last_os_error());
  return {};
}

IoResult<void> StdMetaReplaceFs::remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return std::unexpected(detail::last_os_error());
  return {};
}

std::string bounded_project_name(std::string_view name) {
  if (name.size() <= kMaxNameBytes) return std::string(name);
  std::size_t cut = kMaxNameBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut));
}

std::string read_name(const std::filesystem::path& draft_dir) {
  const std::string fallback(kDefaultProjectName);
  const std::filesystem::path file = draft_dir / kMetaFileName;
  auto status = inspect(file);
  if (!status || !*status || (*status)->type != EntryType::Regular ||
      static_cast<std::size_t>((*status)->st.st_size) > kMaxMetaBytes) {
    return fallback;
  }
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fallback;
  struct stat st {};
  std::string bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxMetaBytes) {
    std::array<char, kMaxMetaBytes + 1> buffer{};
    std::size_t total = 0;
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data() + total, buffer.size() - total);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n < 0) total = buffer.size();  // a read error counts as unusable
        break;
      }
      total += static_cast<std::size_t>(n);
      if (total == buffer.size()) break;
    }
    if (total <= kMaxMetaBytes) bytes.assign(buffer.data(), total);
  }
  ::close(fd);
  if (bytes.empty()) return fallback;
  const auto meta = parse_meta(bytes);
  if (!meta) return fallback;
  std::string name = bounded_project_name(meta->name);
  return is_blank(name) ? fallback : name;
}

IoResult<UniqueFile> open_unique_file(const std::filesystem::path& dir, std::string_view prefix) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::filesystem::path path = dir / fmt::format(".{}-{}-{}.tmp", prefix, detail::pid_hex(), new_id());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return UniqueFile{path, fd};
    const IoError error = detail::last_os_error();
    if (error.kind() != IoErrorKind::AlreadyExists) {
      return std::unexpected(contextual_error(error, "create transactional draft file", path));
    }
  }
  return std::unexpected(
      IoError::custom(IoErrorKind::AlreadyExists, "could not allocate a unique transactional draft file"));
}

IoResult<void> replace_meta_file(const std::filesystem::path& temp, const std::filesystem::path& destination,
                                 MetaReplaceFs& fs) {
  if (temp.parent_path() != destination.parent_path()) {
    return std::unexpected(
        path_error(IoErrorKind::InvalidInput, "metadata temporary file is not beside its destination", temp));
  }
  auto staged = regular_meta_file_exists(temp, "metadata temporary file", fs);
  if (!staged) return std::unexpected(staged.error());
  if (!*staged)
    return std::unexpected(path_error(IoErrorKind::NotFound, "metadata temporary file does not exist", temp));
  auto first = fs.rename(temp, destination);
  if (first) return {};
  const IoError& first_error = first.error();

  auto existing = regular_meta_file_exists(destination, "metadata destination", fs);
  if (!existing) return std::unexpected(existing.error());
  if (!*existing) {
    return std::unexpected(contextual_error(first_error, "publish draft metadata with atomic rename", destination));
  }
  auto backup = unique_meta_backup_path(destination, fs);
  if (!backup) {
    return std::unexpected(IoError::custom(
        backup.error().kind(), fmt::format("atomic metadata replacement failed ({}); could not allocate a rollback "
                                           "backup: {}",
                                           first_error.message(), backup.error().message())));
  }
  auto still_staged = regular_meta_file_exists(temp, "metadata temporary file", fs);
  if (!still_staged) return std::unexpected(still_staged.error());
  if (!*still_staged) {
    return std::unexpected(
        path_error(IoErrorKind::NotFound, "metadata temporary file disappeared before fallback publication", temp));
  }
  auto still_there = regular_meta_file_exists(destination, "metadata destination", fs);
  if (!still_there) return std::unexpected(still_there.error());
  if (!*still_there) {
    return std::unexpected(
        path_error(IoErrorKind::NotFound, "metadata destination disappeared before fallback publication", destination));
  }
  if (auto absent = ensure_meta_path_absent(*backup, "metadata rollback backup", fs); !absent) return absent;
  if (auto moved = fs.rename(destination, *backup); !moved) {
    return std::unexpected(IoError::custom(
        moved.error().kind(),
        fmt::format("atomic metadata replacement failed ({}); moving the existing metadata to a rollback backup also "
                    "failed: {}; the existing metadata was left in place",
                    first_error.message(), moved.error().message())));
  }
  IoResult<void> published = [&]() -> IoResult<void> {
    auto kept = regular_meta_file_exists(*backup, "metadata rollback backup", fs);
    if (!kept) return std::unexpected(kept.error());
    if (!*kept) {
      return std::unexpected(
          path_error(IoErrorKind::NotFound, "metadata rollback backup disappeared before publication", *backup));
    }
    if (auto absent = ensure_meta_path_absent(destination, "metadata destination", fs); !absent) return absent;
    if (auto moved = fs.rename(temp, destination); !moved) {
      return std::unexpected(contextual_error(moved.error(), "publish replacement metadata", destination));
    }
    return {};
  }();
  if (!published) {
    const IoError& error = published.error();
    if (auto restored = restore_meta_backup(*backup, destination, fs); !restored) {
      return std::unexpected(IoError::custom(
          error.kind(), fmt::format("could not publish replacement metadata after backing up the existing file: {}; "
                                    "restoring the original metadata failed: {}; the original metadata was retained "
                                    "at '{}'",
                                    error.message(), restored.error().message(), bounded_path(*backup))));
    }
    return std::unexpected(IoError::custom(
        error.kind(), fmt::format("could not publish replacement metadata after backing up the existing file: {}; the "
                                  "original metadata was restored",
                                  error.message())));
  }
  if (auto cleaned = cleanup_meta_backup_after_commit(destination, *backup, fs); !cleaned) {
    core::log::warn(detail::kMetaTarget, "metadata committed but rollback backup cleanup failed",
                    {{"path", bounded_path(*backup)}, {"error", cleaned.error().message()}});
  }
  return {};
}

IoResult<void> write_meta_in_root(const std::filesystem::path& root, const std::filesystem::path& project,
                                  std::string_view name) {
  StdMetaReplaceFs fs;
  return write_meta_in_root(root, project, name, fs);
}

IoResult<void> write_meta_in_root(const std::filesystem::path& root, const std::filesystem::path& project,
                                  std::string_view name, MetaReplaceFs& fs) {
  auto id = validate_project_identity(root, project);
  if (!id) return std::unexpected(id.error());
  auto canonical_root = canonical_existing_root(root);
  if (!canonical_root) return std::unexpected(canonical_root.error());
  if (!*canonical_root) return std::unexpected(path_error(IoErrorKind::NotFound, "draft root does not exist", root));
  auto dir = canonical_draft_dir(**canonical_root, *id);
  if (!dir) return std::unexpected(dir.error());
  if (!*dir) return std::unexpected(path_error(IoErrorKind::NotFound, "draft directory does not exist", project));
  const auto entries_safe = [&]() -> IoResult<void> {
    if (auto p = safe_project_entry(**dir); !p) return std::unexpected(p.error());
    return ensure_safe_meta_entry(**dir);
  };
  if (auto ok = entries_safe(); !ok) return ok;

  const std::string bounded = bounded_project_name(name);
  if (!core::json::is_valid_utf8(bounded)) {
    return std::unexpected(IoError::custom(IoErrorKind::InvalidData, "draft name is not valid UTF-8"));
  }
  std::string bytes = "{\"name\":";
  core::json::append_quoted(bytes, bounded);
  bytes += '}';
  if (bytes.size() > kMaxMetaBytes) {
    return std::unexpected(IoError::custom(IoErrorKind::InvalidData, "bounded draft metadata exceeded its size limit"));
  }
  auto temp = open_unique_file(**dir, "meta-write");
  if (!temp) return std::unexpected(temp.error());

  const std::filesystem::path destination = **dir / kMetaFileName;
  IoResult<void> committed = [&]() -> IoResult<void> {
    auto written = detail::write_all(temp->fd, bytes);
    if (!written) {
      ::close(temp->fd);
      return std::unexpected(contextual_error(written.error(), "write draft metadata", temp->path));
    }
    const bool synced = ::fsync(temp->fd) == 0;
    const IoError sync_error = detail::last_os_error();
    ::close(temp->fd);
    if (!synced) return std::unexpected(contextual_error(sync_error, "sync draft metadata", temp->path));
    if (auto same_root = verify_root_mapping(root, **canonical_root); !same_root) return same_root;
    auto again = canonical_draft_dir(**canonical_root, *id);
    if (!again) return std::unexpected(again.error());
    if (!*again) {
      return std::unexpected(
          path_error(IoErrorKind::NotFound, "draft directory disappeared before metadata publication", project));
    }
    if (!detail::same_path(**again, **dir)) {
      return std::unexpected(
          path_error(IoErrorKind::PermissionDenied, "draft directory changed before metadata publication", project));
    }
    if (auto ok = entries_safe(); !ok) return ok;
    return replace_meta_file(temp->path, destination, fs);
  }();
  if (!committed) {
    if (auto removed = detail::remove_if_present(temp->path); !removed) {
      core::log::warn(detail::kMetaTarget, "failed to remove a staged metadata file",
                      {{"path", bounded_path(temp->path)}, {"error", removed.error().message()}});
    }
    return committed;
  }
  if (auto synced = sync_directory(**dir); !synced) {
    core::log::warn(detail::kMetaTarget, "metadata committed but draft directory sync failed",
                    {{"path", bounded_path(**dir)}, {"error", synced.error().message()}});
  }
  return {};
}

}  // namespace velmora::storage
