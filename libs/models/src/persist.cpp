#include "velmora/models/persist.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "velmora/core/leftovers.hpp"

namespace velmora::models {

using core::AtomicFile;
using core::IoError;
using core::IoErrorKind;
namespace stdfs = std::filesystem;

IoError contextual_error(std::string_view context, const IoError& error) {
  return IoError::custom(error.kind(), fmt::format("{}: {}", context, error.message()));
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
  if (p.empty() || !p.has_relative_path())
    return std::unexpected(invalid_input("project destination has no parent directory"));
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
    case FileType::Regular: return std::optional<std::uint32_t>{status->mode};
    case FileType::Symlink:
      return std::unexpected(invalid_input("refusing to save through a symbolic-link project destination"));
    case FileType::Directory:
    case FileType::Other: break;
  }
  return std::unexpected(invalid_input("project destination is not a regular file"));
}

std::expected<stdfs::path, IoError> unique_sibling_path(const stdfs::path& destination, std::string_view tag) {
  auto directory = sibling_directory(destination);
  if (!directory) return std::unexpected(std::move(directory.error()));
  const std::uint64_t n = UNIQUE_PATH_COUNTER.fetch_add(1, std::memory_order_relaxed);
  return *directory / fmt::format(".velmora-project-{}-{}-{}", tag, ::getpid(), n);
}

namespace {

// `error`, extended when the temporary file's removal failed.
IoError note_temp_cleanup(IoError error, const std::expected<void, IoError>& removed) {
  if (removed || removed.error().kind() == IoErrorKind::NotFound) return error;
  return IoError::custom(error.kind(),
                         fmt::format("{}; temporary project cleanup also failed: {}; a temporary sibling may remain",
                                     error.message(), removed.error().message()));
}

// Closes and removes the temporary file after `error`.
IoError discard_after_error(AtomicFile& temp, IoError error) {
  return note_temp_cleanup(std::move(error), temp.discard());
}

// ".velmora-project-tmp-<pid>-<n>", as unique_sibling_path names them.
std::optional<pid_t> temp_owner(std::string_view name) {
  constexpr std::string_view kPrefix = ".velmora-project-tmp-";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || !core::parse_pid(name.substr(dash + 1), 10)) return std::nullopt;
  return core::parse_pid(name.substr(0, dash), 10);
}

// Temporary projects of saves killed before their rename; the rollback
// backups are never swept, they may hold the only copy of a project.
void sweep_dead_temps(const stdfs::path& destination) {
  auto directory = sibling_directory(destination);
  if (!directory) return;
  const int fd = ::open(directory->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  core::sweep_leftovers(fd, core::LeftoverRules{temp_owner, {}});
  ::close(fd);
}

}  // namespace

IoError cleanup_temp_after_error(PersistenceFs& fs, const stdfs::path& temp, IoError error) {
  return note_temp_cleanup(std::move(error), fs.remove_file(temp));
}

IoError cleanup_empty_backup_after_error(PersistenceFs& fs, const stdfs::path& directory, IoError error) {
  auto removed = fs.remove_directory(directory);
  if (removed || removed.error().kind() == IoErrorKind::NotFound) return error;
  return IoError::custom(
      error.kind(),
      fmt::format("{}; empty rollback-backup cleanup also failed: {}; an empty sibling directory may remain",
                  error.message(), removed.error().message()));
}

// ---- The replacement ----

namespace {

// After the rename, so that the new directory entry survives a crash too.
std::expected<void, IoError> sync_installed(AtomicFile& temp, const stdfs::path& destination) {
  auto directory = sibling_directory(destination);
  if (!directory) return std::unexpected(std::move(directory.error()));
  if (auto synced = temp.sync_directory(*directory); !synced) {
    return std::unexpected(
        contextual_error("the new project was installed but its directory could not be synced", synced.error()));
  }
  return {};
}

// The first rename failed with `e1` while an old file exists: move the old
// file aside, rename again, and put it back if that fails too.
std::expected<void, IoError> install_with_backup(PersistenceFs& fs, const stdfs::path& destination, AtomicFile& temp,
                                                 const IoError& e1) {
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
    return std::unexpected(discard_after_error(
        temp, IoError::custom(eb->kind(), fmt::format("atomic project replacement failed ({}); rollback backup "
                                                      "creation also failed: {}",
                                                      e1.message(), eb->message()))));
  }

  const stdfs::path original = backup / "original";
  if (auto moved = fs.rename(destination, original); !moved) {
    IoError e = IoError::custom(
        moved.error().kind(),
        fmt::format("atomic project replacement failed ({}); moving the existing project to a rollback backup also "
                    "failed: {}; the existing project was left in place",
                    e1.message(), moved.error().message()));
    return std::unexpected(discard_after_error(temp, cleanup_empty_backup_after_error(fs, backup, e)));
  }

  auto installed = temp.install(destination);
  if (installed) {
    // The new file is in place; a backup that cannot be removed is harmless.
    (void)fs.remove_file(original);
    (void)fs.remove_directory(backup);
    return sync_installed(temp, destination);
  }
  const IoError& e2 = installed.error();
  if (auto restored = fs.rename(original, destination); restored) {
    IoError e = IoError::custom(
        e2.kind(), fmt::format("could not install the new project after creating a rollback backup: {}; the original "
                               "project was restored",
                               e2.message()));
    return std::unexpected(discard_after_error(temp, cleanup_empty_backup_after_error(fs, backup, e)));
  } else {
    IoError e = IoError::custom(
        e2.kind(), fmt::format("could not install the new project after creating a rollback backup: {}; restoring the "
                               "original project failed: {}; the original project was retained in a sibling backup",
                               e2.message(), restored.error().message()));
    return std::unexpected(discard_after_error(temp, e));
  }
}

}  // namespace

std::expected<void, IoError> persist_serialized(PersistenceFs& fs, const stdfs::path& destination,
                                                std::string_view bytes) {
  auto mode = destination_permissions(fs, destination);
  if (!mode) return std::unexpected(std::move(mode.error()));
  sweep_dead_temps(destination);

  // A name that cannot be built is refused as it is, unlike a failed creation.
  bool bad_name = false;
  auto created = AtomicFile::create(
      fs,
      [&]() -> std::expected<core::PathAt, IoError> {
        auto name = unique_sibling_path(destination, "tmp");
        if (!name) {
          bad_name = true;
          return std::unexpected(std::move(name.error()));
        }
        return core::PathAt(std::move(*name));
      },
      kUniqueAttempts, 0600);
  if (!created) {
    if (bad_name) return std::unexpected(std::move(created.error()));
    if (AtomicFile::all_names_taken(created.error())) {
      return std::unexpected(
          IoError::custom(IoErrorKind::AlreadyExists, "could not allocate a unique temporary project file"));
    }
    return std::unexpected(contextual_error("could not create a temporary project file", created.error()));
  }
  AtomicFile& temp = *created;

  auto abandon = [&](std::string_view context, const IoError& e) {
    return std::unexpected(discard_after_error(temp, contextual_error(context, e)));
  };
  if (auto written = temp.write(bytes); !written) {
    return abandon("could not write the temporary project", written.error());
  }
  if (*mode) {
    if (auto set = temp.set_mode(**mode); !set) {
      return abandon("could not preserve project file permissions", set.error());
    }
  }
  if (auto synced = temp.sync(); !synced) return abandon("could not sync the temporary project", synced.error());
  if (auto closed = temp.close(); !closed) return abandon("could not close the temporary project", closed.error());

  // The destination may have become a link or a directory meanwhile.
  if (auto again = destination_permissions(fs, destination); !again) {
    return std::unexpected(discard_after_error(temp, std::move(again.error())));
  }
  auto installed = temp.install(destination);
  if (installed) return sync_installed(temp, destination);

  const IoError e1 = std::move(installed.error());
  auto now = destination_permissions(fs, destination);
  if (!now) return std::unexpected(discard_after_error(temp, std::move(now.error())));
  if (!*now) {
    return std::unexpected(
        discard_after_error(temp, contextual_error("could not atomically install the new project", e1)));
  }
  return install_with_backup(fs, destination, temp, e1);
}

std::expected<void, IoError> persist_serialized(const stdfs::path& destination, std::string_view bytes) {
  StdPersistenceFs fs;
  return persist_serialized(fs, destination, bytes);
}

}  // namespace velmora::models
