// Saving the record into the settings file in place.

#include <unistd.h>

#include <fmt/format.h>

#include <atomic>

#include "read_text.hpp"
#include "toml_edit.hpp"
#include "velmora/core/atomic_file.hpp"
#include "velmora/core/json_write.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::settings {

namespace {

std::atomic<std::uint64_t> UNIQUE_PATH_COUNTER{0};

constexpr int kNameAttempts = 128;
// The file may hold API keys in the clear.
constexpr std::uint32_t kFileMode = 0600;

std::string display(const std::filesystem::path& path) { return path.string(); }

std::expected<void, std::string> check_storage_path(std::string_view name,
                                                    const std::optional<std::filesystem::path>& path) {
  if (!path) return {};
  if (!path->is_absolute()) return std::unexpected(fmt::format("storage.{} must be an absolute path", name));
  if (!core::json::is_valid_utf8(path->native())) {
    return std::unexpected(fmt::format("storage.{} is not valid UTF-8 and cannot be written to TOML", name));
  }
  return {};
}

std::expected<void, std::string> check_record(const Settings& settings) {
  if (!StorageSettings::is_valid_download_quota_mib(settings.storage.download_quota_mib)) {
    return std::unexpected("storage.download_quota_mib must be between 1 and 1048576 MiB");
  }
  if (auto r = check_storage_path("root", settings.storage.root); !r) return r;
  for (std::size_t k = 0; k < std::size(kOverrideKeys); ++k) {
    if (auto r =
            check_storage_path(fmt::format("paths.{}", kOverrideKeys[k]), override_slot(settings.storage.paths, k));
        !r) {
      return r;
    }
  }
  return {};
}

std::expected<void, std::string> write_all(core::FileOps& fs, core::FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    auto n = fs.write(file, bytes);
    if (!n) return std::unexpected(n.error().message());
    if (*n == 0) return std::unexpected("failed to write whole buffer");
    bytes.remove_prefix(*n);
  }
  return {};
}

// Steps 14 and on: the plain rename was refused.
std::expected<void, std::string> install_with_backup(core::FileOps& fs, const std::filesystem::path& path,
                                                     const std::filesystem::path& temp,
                                                     const core::IoError& rename_error) {
  const std::string where = display(path);
  const auto existing = fs.inspect(path);
  if (!existing) {
    if (existing.error().kind() == core::IoErrorKind::NotFound) {
      return std::unexpected(fmt::format(
          "could not install configuration at {} with an atomic rename: {}; the destination was absent, so no "
          "existing configuration required recovery",
          where, rename_error.message()));
    }
    return std::unexpected(
        fmt::format("could not install configuration at {} with an atomic rename: {}; could not inspect the existing "
                    "destination for recovery: {}",
                    where, rename_error.message(), existing.error().message()));
  }
  std::optional<std::filesystem::path> backup;
  std::string reason = fmt::format("could not allocate a unique backup beside {}", where);
  for (int attempt = 0; attempt < kNameAttempts && !backup; ++attempt) {
    auto candidate = unique_sibling_path(path, "backup");
    if (!candidate) {
      reason = candidate.error();
      break;
    }
    const auto status = fs.inspect(*candidate);
    if (!status && status.error().kind() == core::IoErrorKind::NotFound) {
      backup = *candidate;
    } else if (!status) {
      reason = fmt::format("could not inspect a backup path beside {}: {}", where, status.error().message());
      break;
    }
  }
  if (!backup) {
    return std::unexpected(
        fmt::format("could not replace configuration at {} after atomic rename failed ({}): {}; the existing "
                    "configuration was left in place",
                    where, rename_error.message(), reason));
  }
  if (auto moved = fs.rename(path, *backup); !moved) {
    return std::unexpected(
        fmt::format("could not replace configuration at {}: atomic rename failed ({}); moving the existing "
                    "configuration to a backup also failed: {}; the existing configuration was left in place",
                    where, rename_error.message(), moved.error().message()));
  }
  auto installed = fs.rename(temp, path);
  if (installed) {
    (void)fs.remove_file(*backup);
    return {};
  }
  if (auto restored = fs.rename(*backup, path); restored) {
    return std::unexpected(fmt::format(
        "could not install the new configuration at {} after backing up the existing file: {}; the original "
        "configuration was restored",
        where, installed.error().message()));
  } else {
    return std::unexpected(fmt::format(
        "could not install the new configuration at {} after backing up the existing file: {}; rollback failed: "
        "{}; the destination may be missing, and the original configuration backup was retained at {}",
        where, installed.error().message(), restored.error().message(), display(*backup)));
  }
}

}  // namespace

std::expected<std::filesystem::path, std::string> unique_sibling_path(const std::filesystem::path& path,
                                                                      std::string_view tag) {
  if (path.empty() || (path.has_root_path() && path == path.root_path())) {
    return std::unexpected(fmt::format("configuration path {} has no parent directory", display(path)));
  }
  const std::filesystem::path name = path.filename();
  if (name.empty() || name == "." || name == "..") {
    return std::unexpected(fmt::format("configuration path {} has no file name", display(path)));
  }
  std::filesystem::path parent = path.parent_path();
  if (parent.empty()) parent = ".";
  const std::uint64_t n = UNIQUE_PATH_COUNTER.fetch_add(1);
  return parent / fmt::format(".{}.velmora-{}-{}-{}", name.string(), tag, ::getpid(), n);
}

std::string cleanup_temp_after_error(core::FileOps& fs, const std::filesystem::path& temp, std::string message) {
  auto removed = fs.remove_file(temp);
  if (removed || removed.error().kind() == core::IoErrorKind::NotFound) return message;
  return fmt::format("{}; temporary-file cleanup also failed for {}: {}; the temporary file may remain", message,
                     display(temp), removed.error().message());
}

std::expected<void, std::string> save(const std::filesystem::path& path, const Settings& settings) {
  core::PosixFileOps fs;
  return save(fs, path, settings);
}

std::expected<void, std::string> save(core::FileOps& fs, const std::filesystem::path& path, const Settings& settings) {
  const std::string where = display(path);
  std::string original;
  if (auto text = detail::read_text(path)) {
    original = std::move(*text);
  } else if (text.error().kind() != core::IoErrorKind::NotFound) {
    return std::unexpected(fmt::format("could not read {}: {}", where, text.error().message()));
  }
  auto doc = toml_edit::Document::parse(original);
  if (!doc) return std::unexpected(fmt::format("could not parse {}: the existing configuration is malformed", where));
  if (auto ok = check_record(settings); !ok) return ok;
  if (auto ok = settings.write_into(*doc); !ok) {
    return std::unexpected(fmt::format("could not edit {}: {}", where, ok.error()));
  }
  const std::string text = doc->render();
  // The text must parse and read back as exactly the record being saved.
  const auto check = parse(text, path);
  if (!check || *check != settings) {
    return std::unexpected(fmt::format("could not validate generated configuration for {}", where));
  }

  if (path.empty() || (path.has_root_path() && path == path.root_path())) {
    return std::unexpected(fmt::format("configuration path {} has no parent directory", where));
  }
  if (const std::filesystem::path folder = path.parent_path(); !folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(fmt::format("could not create {}: {}", display(folder), error.message()));
  }

  std::optional<std::filesystem::path> temp;
  core::FileHandle file;
  for (int attempt = 0; attempt < kNameAttempts && !temp; ++attempt) {
    auto candidate = unique_sibling_path(path, "tmp");
    if (!candidate) return std::unexpected(candidate.error());
    auto opened = fs.create_exclusive(*candidate, kFileMode);
    if (opened) {
      temp = *candidate;
      file = *opened;
    } else if (opened.error().kind() != core::IoErrorKind::AlreadyExists) {
      return std::unexpected(
          fmt::format("could not create a temporary configuration beside {}: {}", where, opened.error().message()));
    }
  }
  if (!temp)
    return std::unexpected(fmt::format("could not allocate a unique temporary configuration beside {}", where));

  const auto fail = [&](std::string message) -> std::expected<void, std::string> {
    if (file.fd >= 0) (void)fs.close(file);
    return std::unexpected(cleanup_temp_after_error(fs, *temp, std::move(message)));
  };
  if (auto written = write_all(fs, file, text); !written) {
    return fail(fmt::format("could not write temporary configuration for {}: {}", where, written.error()));
  }
  // Whatever mode an existing file had, the new one is readable by its owner only.
  if (auto mode = fs.set_mode(file, kFileMode); !mode) {
    return fail(fmt::format("could not set permissions for {}: {}", where, mode.error().message()));
  }
  if (auto synced = fs.sync(file); !synced) {
    return fail(fmt::format("could not sync temporary configuration for {}: {}", where, synced.error().message()));
  }
  auto closed = fs.close(file);
  file.fd = -1;
  if (!closed) {
    return fail(fmt::format("could not write temporary configuration for {}: {}", where, closed.error().message()));
  }
  auto renamed = fs.rename(*temp, path);
  if (renamed) return {};
  if (auto installed = install_with_backup(fs, path, *temp, renamed.error()); !installed) {
    return fail(installed.error());
  }
  return {};
}

}  // namespace velmora::settings
