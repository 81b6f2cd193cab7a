#include "velmora/models/persist.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <fmt/format.h>

namespace velmora::models {

using core::IoError;
using core::IoErrorKind;
namespace stdfs = std::filesystem;

IoError contextual_error(std::string_view context, const IoError& error) {
  return IoError::custom(error.kind(), fmt::format("{}: {}", context, error.message()));
}

// ---- The real file system ----

namespace {

std::unexpected<IoError> last_os_error() { return std::unexpected(IoError::from_os(errno)); }

}  // namespace

std::expected<FileStatus, IoError> StdPersistenceFs::inspect(const stdfs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return last_os_error();
  FileStatus status;
  if (S_ISREG(st.st_mode)) {
    status.type = FileType::Regular;
  } else if (S_ISLNK(st.st_mode)) {
    status.type = FileType::Symlink;
  } else if (S_ISDIR(st.st_mode)) {
    status.type = FileType::Directory;
  } else {
    status.type = FileType::Other;
  }
  status.mode = static_cast<std::uint32_t>(st.st_mode) & 07777U;
  return status;
}

std::expected<FileHandle, IoError> StdPersistenceFs::create_exclusive(const stdfs::path& path, std::uint32_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return last_os_error();
  return FileHandle{fd};
}

std::expected<std::size_t, IoError> StdPersistenceFs::write(FileHandle file, std::string_view bytes) {
  // Linux stores at most about 2 GiB per call anyway.
  const std::size_t chunk = std::min<std::size_t>(bytes.size(), std::size_t{1} << 30);
  const ssize_t n = ::write(file.fd, bytes.data(), chunk);
  if (n < 0) return last_os_error();
  return static_cast<std::size_t>(n);
}

std::expected<void, IoError> StdPersistenceFs::set_mode(FileHandle file, std::uint32_t mode) {
  if (::fchmod(file.fd, static_cast<mode_t>(mode)) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> StdPersistenceFs::sync(FileHandle file) {
  if (::fsync(file.fd) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> StdPersistenceFs::close(FileHandle file) {
  // On Linux the descriptor is released even when close reports EINTR, so
  // there is nothing to retry.
  if (::close(file.fd) != 0 && errno != EINTR) return last_os_error();
  return {};
}

std::expected<void, IoError> StdPersistenceFs::rename(const stdfs::path& from, const stdfs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> StdPersistenceFs::create_directory(const stdfs::path& path, std::uint32_t mode) {
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> StdPersistenceFs::remove_file(const stdfs::path& path) {
  if (::unlink(path.c_str()) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> StdPersistenceFs::remove_directory(const stdfs::path& path) {
  if (::rmdir(path.c_str()) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> StdPersistenceFs::sync_directory(const stdfs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // A directory with write but no read permission still takes the rename.
    if (errno == EACCES || errno == EPERM) return {};
    return last_os_error();
  }
  const int r = ::fsync(fd);
  const int saved = errno;
  ::close(fd);
  if (r != 0 && saved != EINVAL && saved != ENOTSUP && saved != EOPNOTSUPP) {
    return std::unexpected(IoError::from_os(saved));
  }
  return {};
}

// ---- Names and checks ----

namespace {

constexpr int kUniqueAttempts = 128;

std::atomic<std::uint64_t> UNIQUE_PATH_COUNTER{0};

IoError invalid_input(std::string message) { return IoError::custom(IoErrorKind::InvalidInput, std::move(message)); }

// The directory the siblings of `destination` go into. Trailing separators
// and "." components name nothing, so "dir/file/." is "dir/file".
std::expected<stdfs::path, IoError> sibling_directory(const stdfs::path& destination) {
  std::string s = destination.native();
  while (true) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    if (s.size() >= 2 && s.ends_with("/.")) {
      s.pop_back();
      continue;
    }
    break;
  }
  const stdfs::path p(s);
  if (p.empty() || !p.has_relative_path()) return std::unexpected(invalid_input("project destination has no parent directory"));
  const stdfs::path name = p.filename();
  if (name.empty() || name == "." || name == "..") {
    return std::unexpected(invalid_input("project destination has no file name"));
  }
  stdfs::path parent = p.parent_path();
  if (parent.empty()) parent = ".";
  return parent;
}

}  // namespace

std::expected<std::optional<std::uint32_t>, IoError> destination_permissions(PersistenceFs& fs,
                                                                              const stdfs::path& destination) {
  auto status = fs.inspect(destination);
  if (!status) {
    if (status.error().kind() == IoErrorKind::NotFound) return std::optional<std::uint32_t>{};
    return std::unexpected(contextual_error("could not inspect the project destination", status.error()));
  }
  switch (status->type) {
    case FileType::Regular:
      return std::optional<std::uint32_t>{status->mode};
    case FileType::Symlink:
      return std::unexpected(invalid_input("refusing to save through a symbolic-link project destination"));
    case FileType::Directory:
    case FileType::Other:
      break;
  }
  return std::unexpected(invalid_input("project destination is not a regular file"));
}

std::expected<stdfs::path, IoError> unique_sibling_path(const stdfs::path& destination, std::string_view tag) {
  auto directory = sibling_directory(destination);
  if (!directory) return std::unexpected(std::move(directory.error()));
  const std::uint64_t n = UNIQUE_PATH_COUNTER.fetch_add(1, std::memory_order_relaxed);
  return *directory / fmt::format(".velmora-project-{}-{}-{}", tag, ::getpid(), n);
}

IoError cleanup_temp_after_error(PersistenceFs& fs, const stdfs::path& temp, IoError error) {
  auto removed = fs.remove_file(temp);
  if (removed || removed.error().kind() == IoErrorKind::NotFound) return error;
  return IoError::custom(error.kind(),
                         fmt::format("{}; temporary project cleanup also failed: {}; a temporary sibling may remain",
                                     error.message(), removed.error().message()));
}

IoError cleanup_empty_backup_after_error(PersistenceFs& fs, const stdfs::path& directory, IoError error) {
  auto removed = fs.remove_directory(directory);
  if (removed || removed.error().kind() == IoErrorKind::NotFound) return error;
  return IoError::custom(
      error.kind(), fmt::format("{}; empty rollback-backup cleanup also failed: {}; an empty sibling directory may remain",
                                error.message(), removed.error().message()));
}

// ---- The replacement ----

namespace {

// All of `bytes`, retrying interrupted writes; a write that stores nothing
// would loop for ever, so it ends the attempt.
std::expected<void, IoError> write_all(PersistenceFs& fs, FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    auto n = fs.write(file, bytes);
    if (!n) {
      if (n.error().kind() == IoErrorKind::Interrupted) continue;
      return std::unexpected(std::move(n.error()));
    }
    if (*n == 0) return std::unexpected(IoError::custom(IoErrorKind::Other, "failed to write whole buffer"));
    bytes.remove_prefix(std::min(*n, bytes.size()));
  }
  return {};
}

// After the rename, so that the new directory entry survives a crash too.
std::expected<void, IoError> sync_installed(PersistenceFs& fs, const stdfs::path& destination) {
  auto directory = sibling_directory(destination);
  if (!directory) return std::unexpected(std::move(directory.error()));
  if (auto synced = fs.sync_directory(*directory); !synced) {
    return std::unexpected(
        contextual_error("the new project was installed but its directory could not be synced", synced.error()));
  }
  return {};
}

// The first rename failed with `e1` while an old file exists: move the old
// file aside, rename again, and put it back if that fails too.
std::expected<void, IoError> install_with_backup(PersistenceFs& fs, const stdfs::path& destination,
                                                 const stdfs::path& temp, const IoError& e1) {
  stdfs::path backup;
  std::optional<IoError> eb;
  for (int attempt = 0; attempt < kUniqueAttempts && backup.empty() && !eb; ++attempt) {
    auto candidate = unique_sibling_path(destination, "backup");
    if (!candidate) {
      eb = std::move(candidate.error());
      break;
    }
    auto made = fs.create_directory(*candidate, 0700);
    if (made) {
      backup = std::move(*candidate);
    } else if (made.error().kind() != IoErrorKind::AlreadyExists) {
      eb = contextual_error("could not create a rollback backup for the project", made.error());
    }
  }
  if (backup.empty() && !eb) {
    eb = IoError::custom(IoErrorKind::AlreadyExists, "could not allocate a unique rollback backup for the project");
  }
  if (eb) {
    return std::unexpected(cleanup_temp_after_error(
        fs, temp,
        IoError::custom(eb->kind(), fmt::format("atomic project replacement failed ({}); rollback backup creation "
                                                "also failed: {}",
                                                e1.message(), eb->message()))));
  }

  const stdfs::path original = backup / "original";
  if (auto moved = fs.rename(destination, original); !moved) {
    IoError e = IoError::custom(
        moved.error().kind(),
        fmt::format("atomic project replacement failed ({}); moving the existing project to a rollback backup also "
                    "failed: {}; the existing project was left in place",
                    e1.message(), moved.error().message()));
    return std::unexpected(cleanup_temp_after_error(fs, temp, cleanup_empty_backup_after_error(fs, backup, e)));
  }

  auto installed = fs.rename(temp, destination);
  if (installed) {
    // The new file is in place; a backup that cannot be removed is harmless.
    (void)fs.remove_file(original);
    (void)fs.remove_directory(backup);
    return sync_installed(fs, destination);
  }
  const IoError& e2 = installed.error();
  if (auto restored = fs.rename(original, destination); restored) {
    IoError e = IoError::custom(
        e2.kind(), fmt::format("could not install the new project after creating a rollback backup: {}; the original "
                               "project was restored",
                               e2.message()));
    return std::unexpected(cleanup_temp_after_error(fs, temp, cleanup_empty_backup_after_error(fs, backup, e)));
  } else {
    IoError e = IoError::custom(
        e2.kind(), fmt::format("could not install the new project after creating a rollback backup: {}; restoring the "
                               "original project failed: {}; the original project was retained in a sibling backup",
                               e2.message(), restored.error().message()));
    return std::unexpected(cleanup_temp_after_error(fs, temp, e));
  }
}

}  // namespace

std::expected<void, IoError> persist_serialized(PersistenceFs& fs, const stdfs::path& destination,
                                                std::string_view bytes) {
  auto mode = destination_permissions(fs, destination);
  if (!mode) return std::unexpected(std::move(mode.error()));

  stdfs::path temp;
  FileHandle file;
  for (int attempt = 0; attempt < kUniqueAttempts && temp.empty(); ++attempt) {
    auto candidate = unique_sibling_path(destination, "tmp");
    if (!candidate) return std::unexpected(std::move(candidate.error()));
    auto created = fs.create_exclusive(*candidate, 0600);
    if (created) {
      temp = std::move(*candidate);
      file = *created;
    } else if (created.error().kind() != IoErrorKind::AlreadyExists) {
      return std::unexpected(contextual_error("could not create a temporary project file", created.error()));
    }
  }
  if (temp.empty()) {
    return std::unexpected(
        IoError::custom(IoErrorKind::AlreadyExists, "could not allocate a unique temporary project file"));
  }

  // A failure while the file is open: close it (its own failure adds
  // nothing) and remove it.
  auto abandon = [&](std::string_view context, const IoError& e) {
    (void)fs.close(file);
    return std::unexpected(cleanup_temp_after_error(fs, temp, contextual_error(context, e)));
  };
  if (auto written = write_all(fs, file, bytes); !written) {
    return abandon("could not write the temporary project", written.error());
  }
  if (*mode) {
    if (auto set = fs.set_mode(file, **mode); !set) return abandon("could not preserve project file permissions", set.error());
  }
  if (auto synced = fs.sync(file); !synced) return abandon("could not sync the temporary project", synced.error());
  if (auto closed = fs.close(file); !closed) {
    return std::unexpected(
        cleanup_temp_after_error(fs, temp, contextual_error("could not close the temporary project", closed.error())));
  }

  // The destination may have become a link or a directory meanwhile.
  if (auto again = destination_permissions(fs, destination); !again) {
    return std::unexpected(cleanup_temp_after_error(fs, temp, std::move(again.error())));
  }
  auto installed = fs.rename(temp, destination);
  if (installed) return sync_installed(fs, destination);

  const IoError e1 = std::move(installed.error());
  auto now = destination_permissions(fs, destination);
  if (!now) return std::unexpected(cleanup_temp_after_error(fs, temp, std::move(now.error())));
  if (!*now) {
    return std::unexpected(
        cleanup_temp_after_error(fs, temp, contextual_error("could not atomically install the new project", e1)));
  }
  return install_with_backup(fs, destination, temp, e1);
}

std::expected<void, IoError> persist_serialized(const stdfs::path& destination, std::string_view bytes) {
  StdPersistenceFs fs;
  return persist_serialized(fs, destination, bytes);
}

}  // namespace velmora::models
