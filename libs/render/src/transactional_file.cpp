#include "transactional_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "velmora/core/atomic_file.hpp"
#include "velmora/core/leftovers.hpp"
#include "velmora/core/log.hpp"

namespace velmora::render {

namespace {

constexpr std::string_view kTarget = "velmora_render::transactional_file";
constexpr int kStagingAttempts = 64;
constexpr std::size_t kMaxExtensionBytes = 64;

std::atomic<std::uint64_t> NEXT_STAGING_ID{0};

IoError last_os_error() { return IoError::from_os(errno); }

IoError invalid_input(std::string message) { return IoError::custom(IoErrorKind::InvalidInput, std::move(message)); }

IoError not_regular_destination() { return invalid_input("export destination exists but is not a regular file"); }

// A name usable as exactly one ordinary path component.
bool is_single_normal_component(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

void warn_io(std::string_view message, const IoError& error) {
  if (!core::log::enabled(core::log::Level::Warn, kTarget)) return;
  std::vector<core::log::Field> fields{{"error_kind", error.kind_name()}};
  if (const auto raw = error.raw_os_error()) fields.emplace_back("raw_os_error", *raw);
  core::log::emit(core::log::Level::Warn, kTarget, message, fields);
}

std::expected<void, IoError> sync_directory_fd(int fd) {
  if (::fsync(fd) == 0) return {};
  const IoError error = last_os_error();
  if (error.kind() == IoErrorKind::Unsupported || error.kind() == IoErrorKind::InvalidInput) return {};
  return std::unexpected(error);
}

std::expected<void, IoError> remove_tree_at(int dir_fd, const char* name);

// Removes every entry of the open directory. Keeps going past failures so
// that as much as possible goes, and reports the first one.
std::expected<void, IoError> remove_contents(int fd) {
  const int listing_fd = ::dup(fd);
  if (listing_fd < 0) return std::unexpected(last_os_error());
  DIR* dir = ::fdopendir(listing_fd);
  if (dir == nullptr) {
    const IoError error = last_os_error();
    ::close(listing_fd);
    return std::unexpected(error);
  }
  ::rewinddir(dir);
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int read_errno = errno;
  ::closedir(dir);
  if (read_errno != 0) return std::unexpected(IoError::from_os(read_errno));

  std::expected<void, IoError> result;
  for (const auto& name : names) {
    auto removed = remove_tree_at(fd, name.c_str());
    if (!removed && removed.error().kind() != IoErrorKind::NotFound && result) result = std::move(removed);
  }
  return result;
}

// Removes the entry `name` of `dir_fd`, and everything below it when it is a
// directory. Symbolic links are removed, never followed.
std::expected<void, IoError> remove_tree_at(int dir_fd, const char* name) {
  struct stat info {};
  if (::fstatat(dir_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return std::unexpected(last_os_error());
  if (!S_ISDIR(info.st_mode)) {
    if (::unlinkat(dir_fd, name, 0) != 0) return std::unexpected(last_os_error());
    return {};
  }
  UniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return std::unexpected(last_os_error());
  auto contents = remove_contents(fd.get());
  if (!contents) return contents;
  if (::unlinkat(dir_fd, name, AT_REMOVEDIR) != 0) return std::unexpected(last_os_error());
  return {};
}

// Removal where "already gone" counts as done.
std::expected<void, IoError> remove_staging(int parent_fd, const std::string& name) {
  auto removed = remove_tree_at(parent_fd, name.c_str());
  if (!removed && removed.error().kind() == IoErrorKind::NotFound) return {};
  return removed;
}

// The staging folders this process's live exports hold; one of our own
// names not listed here was left by a cleanup that failed (a folder turned
// read-only) and goes with the next export's sweep.
std::mutex HELD_MUTEX;
std::unordered_set<std::string>& held_staging() {
  static std::unordered_set<std::string> names;
  return names;
}

void hold_staging(const std::string& name) {
  const std::lock_guard lock(HELD_MUTEX);
  held_staging().insert(name);
}

void release_staging(const std::string& name) {
  const std::lock_guard lock(HELD_MUTEX);
  held_staging().erase(name);
}

// ".velmora-export-<pid, 8 hex>-<time, 32 hex>-<id, 16 hex>", as create names them.
std::optional<pid_t> staging_owner(std::string_view name) {
  constexpr std::string_view kPrefix = ".velmora-export-";
  if (!name.starts_with(kPrefix) || name.size() != kPrefix.size() + 8 + 1 + 32 + 1 + 16) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  if (name[8] != '-' || name[8 + 1 + 32] != '-') return std::nullopt;
  const auto hex = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  };
  if (!hex(name.substr(9, 32)) || !hex(name.substr(9 + 32 + 1))) return std::nullopt;
  return core::parse_pid(name.substr(0, 8), 16);
}

void sweep_abandoned_staging(int parent_fd) {
  core::LeftoverRules rules;
  rules.owner = staging_owner;
  rules.held_here = [](std::string_view name) {
    const std::lock_guard lock(HELD_MUTEX);
    return held_staging().contains(std::string(name));
  };
  rules.folders = true;
  core::sweep_leftovers(parent_fd, rules);
}

// Nanoseconds between the epoch and now, in either direction.
std::uint64_t clock_distance_ns() {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const auto magnitude = static_cast<std::uint64_t>(ns);
  return ns < 0 ? ~magnitude + 1 : magnitude;
}

}  // namespace

std::expected<void, IoError> sync_directory_if_supported(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return std::unexpected(last_os_error());
  return sync_directory_fd(fd.get());
}

std::expected<TransactionalFile, IoError> TransactionalFile::create(const std::filesystem::path& destination) {
  const std::filesystem::path file_name = destination.filename();
  if (file_name.empty() || file_name == "..") {
    return std::unexpected(invalid_input("export destination has no file name"));
  }
  if (!is_single_normal_component(file_name.native())) {
    return std::unexpected(invalid_input("export destination file name is not a single path component"));
  }

  std::filesystem::path absolute = destination;
  if (!destination.is_absolute()) {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (ec) return std::unexpected(IoError::from_os(ec.value()));
    absolute = cwd / destination;
  }

  struct stat info {};
  if (::lstat(absolute.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return std::unexpected(not_regular_destination());
  } else if (errno != ENOENT) {
    return std::unexpected(last_os_error());
  }

  const std::filesystem::path parent = absolute.parent_path();
  if (parent.empty()) return std::unexpected(invalid_input("export destination has no parent directory"));

  // extension() keeps its leading dot: "clip.MP4" stages as "export.MP4".
  const std::string extension = file_name.extension().native();
  if (!extension.empty() && extension.size() - 1 > kMaxExtensionBytes) {
    return std::unexpected(invalid_input("export destination extension is too long"));
  }
  const std::string staging_name = "export" + extension;
  if (!is_single_normal_component(staging_name)) {
    return std::unexpected(invalid_input("export destination extension is not a safe path component"));
  }

  const std::uint64_t now_ns = clock_distance_ns();
  const auto pid = static_cast<std::uint32_t>(::getpid());

  UniqueFd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_fd.valid()) return std::unexpected(last_os_error());
  sweep_abandoned_staging(parent_fd.get());

  for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
    const std::uint64_t id = NEXT_STAGING_ID.fetch_add(1);
    const std::string dir_name = fmt::format(".velmora-export-{:08x}-{:032x}-{:016x}", pid, now_ns, id);

    // Held before it exists: another thread's sweep must not take it.
    hold_staging(dir_name);
    if (::mkdirat(parent_fd.get(), dir_name.c_str(), 0777) != 0) {
      const IoError error = last_os_error();
      release_staging(dir_name);
      if (error.raw_os_error() == EEXIST) continue;
      return std::unexpected(error);
    }

    const auto abandon = [&](const IoError& error) {
      if (auto removed = remove_staging(parent_fd.get(), dir_name); !removed) {
        warn_io("export staging cleanup failed", removed.error());
      }
      release_staging(dir_name);
      return error;
    };

    UniqueFd staging_fd(::openat(parent_fd.get(), dir_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!staging_fd.valid()) return std::unexpected(abandon(last_os_error()));

    // Created and closed at once: the encoder opens it by name.
    core::PosixFileOps ops;
    auto staged = core::AtomicFile::create(
        ops, [&]() -> std::expected<core::PathAt, IoError> { return core::PathAt(staging_fd.get(), staging_name); }, 1,
        0666);
    if (!staged) {
      staging_fd.reset();
      abandon(staged.error());
      if (staged.error().kind() == IoErrorKind::AlreadyExists) continue;
      return std::unexpected(staged.error());
    }
    if (auto kept = staged->keep(); !kept) {
      staging_fd.reset();
      return std::unexpected(abandon(kept.error()));
    }

    TransactionalFile file;
    file.destination_ = absolute;
    file.parent_ = parent;
    file.staging_dir_ = parent / dir_name;
    file.staging_file_ = file.staging_dir_ / staging_name;
    file.destination_name_ = file_name.native();
    file.staging_dir_name_ = dir_name;
    file.staging_file_name_ = staging_name;
    file.parent_fd_ = parent_fd.release();
    file.staging_fd_ = staging_fd.release();
    file.owns_staging_ = true;
    return file;
  }
  return std::unexpected(
      IoError::custom(IoErrorKind::AlreadyExists, "could not allocate a unique export staging directory"));
}

TransactionalFile::TransactionalFile(TransactionalFile&& other) noexcept
    : destination_(std::move(other.destination_)),
      parent_(std::move(other.parent_)),
      staging_dir_(std::move(other.staging_dir_)),
      staging_file_(std::move(other.staging_file_)),
      owns_staging_(std::exchange(other.owns_staging_, false)),
      parent_fd_(std::exchange(other.parent_fd_, -1)),
      staging_fd_(std::exchange(other.staging_fd_, -1)),
      destination_name_(std::move(other.destination_name_)),
      staging_dir_name_(std::move(other.staging_dir_name_)),
      staging_file_name_(std::move(other.staging_file_name_)) {}

TransactionalFile& TransactionalFile::operator=(TransactionalFile&& other) noexcept {
  if (this != &other) {
    TransactionalFile old(std::move(*this));  // removes what this value owned
    destination_ = std::move(other.destination_);
    parent_ = std::move(other.parent_);
    staging_dir_ = std::move(other.staging_dir_);
    staging_file_ = std::move(other.staging_file_);
    owns_staging_ = std::exchange(other.owns_staging_, false);
    parent_fd_ = std::exchange(other.parent_fd_, -1);
    staging_fd_ = std::exchange(other.staging_fd_, -1);
    destination_name_ = std::move(other.destination_name_);
    staging_dir_name_ = std::move(other.staging_dir_name_);
    staging_file_name_ = std::move(other.staging_file_name_);
  }
  return *this;
}

TransactionalFile::~TransactionalFile() {
  if (owns_staging_) {
    if (auto removed = remove_staging(parent_fd_, staging_dir_name_)) {
      owns_staging_ = false;
    } else {
      warn_io("export staging cleanup failed", removed.error());
    }
    release_staging(staging_dir_name_);
  }
  close_handles();
}

void TransactionalFile::close_handles() noexcept {
  if (parent_fd_ >= 0) ::close(std::exchange(parent_fd_, -1));
  if (staging_fd_ >= 0) ::close(std::exchange(staging_fd_, -1));
}

std::expected<void, IoError> TransactionalFile::cleanup() {
  if (!owns_staging_) return {};
  auto removed = remove_staging(parent_fd_, staging_dir_name_);
  if (!removed) return removed;
  owns_staging_ = false;
  release_staging(staging_dir_name_);
  return {};
}

std::expected<void, IoError> TransactionalFile::publish() && {
  // Whatever happens, this call owns the value; leaving it removes the staging directory.
  TransactionalFile self(std::move(*this));
  core::PosixFileOps ops;
  const core::PathAt destination(self.parent_fd_, self.destination_name_);
  const core::PathAt staging(self.staging_fd_, self.staging_file_name_);

  if (auto found = ops.inspect(destination); found) {
    if (found->type != core::FileType::Regular) return std::unexpected(not_regular_destination());
  } else if (found.error().kind() != IoErrorKind::NotFound) {
    return std::unexpected(found.error());
  }

  auto written = ops.inspect(staging);
  if (!written) return std::unexpected(written.error());
  if (written->type != core::FileType::Regular) {
    return std::unexpected(invalid_input("export staging path is not a regular file after encoding"));
  }

  // Opened without blocking: a FIFO swapped in after the check must not hang the export.
  auto file = core::AtomicFile::adopt(ops, staging);
  if (!file) return std::unexpected(file.error());
  auto opened = file->status();
  if (!opened) return std::unexpected(opened.error());
  if (opened->type != core::FileType::Regular) {
    return std::unexpected(invalid_input("opened export staging artifact is not a regular file"));
  }
  if (auto synced = file->sync(); !synced) return synced;
  (void)file->close();  // read-only: its close loses nothing

  if (auto synced = file->sync_directory(core::PathAt(self.staging_fd_, "")); !synced) return synced;
  if (auto installed = file->install(destination); !installed) return installed;

  // Committed: what follows can only be logged.
  if (auto cleaned = self.cleanup(); !cleaned) {
    warn_io("export committed but its staging directory could not be removed", cleaned.error());
  }
  if (auto synced = file->sync_directory(core::PathAt(self.parent_fd_, "")); !synced) {
    warn_io("export committed but its destination directory could not be synchronized", synced.error());
  }
  return {};
}

}  // namespace velmora::render
