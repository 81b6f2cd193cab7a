#include "velmora/core/atomic_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace velmora::core {

namespace {

std::unexpected<IoError> last_os_error() { return std::unexpected(IoError::from_os(errno)); }

FileType type_of(mode_t mode) {
  if (S_ISREG(mode)) return FileType::Regular;
  if (S_ISLNK(mode)) return FileType::Symlink;
  if (S_ISDIR(mode)) return FileType::Directory;
  return FileType::Other;
}

FileStatus status_of(const struct stat& st) {
  return FileStatus{type_of(st.st_mode), static_cast<std::uint32_t>(st.st_mode) & 07777U};
}

constexpr std::string_view kNamesTaken = "could not allocate a unique temporary file";

}  // namespace

// ---- The real file system ----

std::expected<FileStatus, IoError> PosixFileOps::inspect(const PathAt& path) {
  struct stat st {};
  if (::fstatat(path.dir, path.path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return last_os_error();
  return status_of(st);
}

std::expected<FileHandle, IoError> PosixFileOps::create_exclusive(const PathAt& path, std::uint32_t mode) {
  const int fd = ::openat(path.dir, path.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
  if (fd < 0) return last_os_error();
  return FileHandle{fd};
}

std::expected<FileHandle, IoError> PosixFileOps::open_existing(const PathAt& path) {
  const int fd = ::openat(path.dir, path.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return last_os_error();
  return FileHandle{fd};
}

std::expected<FileStatus, IoError> PosixFileOps::status(FileHandle file) {
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return last_os_error();
  return status_of(st);
}

std::expected<std::size_t, IoError> PosixFileOps::write(FileHandle file, std::string_view bytes) {
  // Linux stores at most about 2 GiB per call anyway.
  const std::size_t chunk = std::min<std::size_t>(bytes.size(), std::size_t{1} << 30);
  const ssize_t n = ::write(file.fd, bytes.data(), chunk);
  if (n < 0) return last_os_error();
  return static_cast<std::size_t>(n);
}

std::expected<void, IoError> PosixFileOps::set_mode(FileHandle file, std::uint32_t mode) {
  if (::fchmod(file.fd, static_cast<mode_t>(mode)) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> PosixFileOps::sync(FileHandle file) {
  if (::fsync(file.fd) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> PosixFileOps::close(FileHandle file) {
  // On Linux the descriptor is released even when close reports EINTR, so
  // there is nothing to retry.
  if (::close(file.fd) != 0 && errno != EINTR) return last_os_error();
  return {};
}

std::expected<void, IoError> PosixFileOps::rename(const PathAt& from, const PathAt& to) {
  if (::renameat(from.dir, from.path.c_str(), to.dir, to.path.c_str()) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> PosixFileOps::create_directory(const PathAt& path, std::uint32_t mode) {
  if (::mkdirat(path.dir, path.path.c_str(), static_cast<mode_t>(mode)) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> PosixFileOps::remove_file(const PathAt& path) {
  if (::unlinkat(path.dir, path.path.c_str(), 0) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> PosixFileOps::remove_directory(const PathAt& path) {
  if (::unlinkat(path.dir, path.path.c_str(), AT_REMOVEDIR) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> PosixFileOps::sync_directory(const PathAt& path) {
  int fd = path.dir;
  const bool opened = !path.path.empty();
  if (opened) {
    fd = ::openat(path.dir, path.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      // A directory with write but no read permission still takes the rename.
      if (errno == EACCES || errno == EPERM) return {};
      return last_os_error();
    }
  }
  const int r = ::fsync(fd);
  const int saved = errno;
  if (opened) ::close(fd);
  if (r != 0 && saved != EINVAL && saved != ENOTSUP && saved != EOPNOTSUPP) {
    return std::unexpected(IoError::from_os(saved));
  }
  return {};
}

// ---- The sibling ----

std::expected<AtomicFile, IoError> AtomicFile::create(FileOps& ops, const NameSource& next_name, int attempts,
                                                      std::uint32_t mode) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    auto name = next_name();
    if (!name) return std::unexpected(std::move(name.error()));
    auto created = ops.create_exclusive(*name, mode);
    if (created) return AtomicFile(ops, std::move(*name), *created);
    if (created.error().kind() != IoErrorKind::AlreadyExists) return std::unexpected(std::move(created.error()));
  }
  return std::unexpected(IoError::custom(IoErrorKind::AlreadyExists, std::string(kNamesTaken)));
}

bool AtomicFile::all_names_taken(const IoError& error) {
  return error.kind() == IoErrorKind::AlreadyExists && !error.raw_os_error() && error.message() == kNamesTaken;
}

std::expected<AtomicFile, IoError> AtomicFile::adopt(FileOps& ops, PathAt path) {
  auto opened = ops.open_existing(path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return AtomicFile(ops, std::move(path), *opened);
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : ops_(other.ops_),
      path_(std::move(other.path_)),
      file_(std::exchange(other.file_, FileHandle{})),
      owned_(std::exchange(other.owned_, false)) {}

AtomicFile::~AtomicFile() {
  if (owned_) {
    (void)discard();
  } else {
    (void)close();
  }
}

std::expected<void, IoError> AtomicFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    auto n = ops_->write(file_, bytes);
    if (!n) {
      if (n.error().kind() == IoErrorKind::Interrupted) continue;
      return std::unexpected(std::move(n.error()));
    }
    // A write that stores nothing would loop for ever.
    if (*n == 0) return std::unexpected(IoError::custom(IoErrorKind::Other, "failed to write whole buffer"));
    bytes.remove_prefix(std::min(*n, bytes.size()));
  }
  return {};
}

std::expected<void, IoError> AtomicFile::set_mode(std::uint32_t mode) { return ops_->set_mode(file_, mode); }

std::expected<FileStatus, IoError> AtomicFile::status() { return ops_->status(file_); }

std::expected<void, IoError> AtomicFile::sync() { return ops_->sync(file_); }

std::expected<void, IoError> AtomicFile::close() {
  if (!is_open()) return {};
  return ops_->close(std::exchange(file_, FileHandle{}));
}

std::expected<void, IoError> AtomicFile::install(const PathAt& destination) {
  if (auto closed = close(); !closed) return closed;
  auto renamed = ops_->rename(path_, destination);
  if (renamed) owned_ = false;
  return renamed;
}

std::expected<void, IoError> AtomicFile::sync_directory(const PathAt& directory) {
  return ops_->sync_directory(directory);
}

std::expected<void, IoError> AtomicFile::discard() {
  // Its own failure adds nothing to the removal's.
  (void)close();
  owned_ = false;
  auto removed = ops_->remove_file(path_);
  if (!removed && removed.error().kind() == IoErrorKind::NotFound) return {};
  return removed;
}

std::expected<void, IoError> AtomicFile::keep() {
  if (auto closed = close(); !closed) return closed;
  owned_ = false;
  return {};
}

}  // namespace velmora::core
