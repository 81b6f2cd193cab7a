#pragma once
// Atomic replacement of a project (or template) file.
//
// The new bytes go into a uniquely named sibling ".velmora-project-tmp-{pid}-{n}"
// created exclusively with mode 0600, which gets the old file's mode, is synced
// and renamed over the destination; the directory is then synced so that the
// rename itself survives a crash. Should that rename be refused while an old
// file exists, the old file is moved into a rollback-backup directory
// ".velmora-project-backup-{pid}-{n}" and the rename tried again, the old file
// going back in place when that fails too. The destination always holds the
// complete old or the complete new file, and every failure says what was
// attempted and what was left on disk.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "velmora/core/atomic_file.hpp"
#include "velmora/core/io_error.hpp"
#include "velmora/core/json.hpp"

namespace velmora::models {

// An error of the same kind as `error` reading "{context}: {error}".
core::IoError contextual_error(std::string_view context, const core::IoError& error);

// The file-system operations the replacement is written against (so that
// tests can make any step fail), and their implementation on the real one.
using PersistenceFs = core::FileOps;
using StdPersistenceFs = core::PosixFileOps;
using core::FileHandle;
using core::FileStatus;
using core::FileType;

// Absent when the destination does not exist, the mode of a regular file,
// or a refusal: "refusing to save through a symbolic-link project destination",
// "project destination is not a regular file" (kind InvalidInput), or
// "could not inspect the project destination: {}".
std::expected<std::optional<std::uint32_t>, core::IoError> destination_permissions(
    PersistenceFs& fs, const std::filesystem::path& destination);

// ".velmora-project-{tag}-{pid}-{n}" in the destination's directory ("." for
// a bare file name); n is a process-wide counter shared by all tags. Fails
// with "project destination has no parent directory" or "project destination
// has no file name" (kind InvalidInput).
std::expected<std::filesystem::path, core::IoError> unique_sibling_path(const std::filesystem::path& destination,
                                                                        std::string_view tag);

// Removes the temporary file after `error`; a removal failure (other than
// not found) is added to the message.
core::IoError cleanup_temp_after_error(PersistenceFs& fs, const std::filesystem::path& temp, core::IoError error);
// Removes the empty backup directory after `error`, likewise.
core::IoError cleanup_empty_backup_after_error(PersistenceFs& fs, const std::filesystem::path& directory,
                                               core::IoError error);

// Replaces the file at `destination` with `bytes` (written unchanged).
std::expected<void, core::IoError> persist_serialized(PersistenceFs& fs, const std::filesystem::path& destination,
                                                      std::string_view bytes);
std::expected<void, core::IoError> persist_serialized(const std::filesystem::path& destination, std::string_view bytes);

// Writes a document with `write(writer)` into memory in the pretty layout,
// adds one final line feed and persists it. When the writer refuses a value
// (a non-finite number, a string that is not UTF-8) the result is an error of
// kind Other with the writer's message and no file is touched. `write` may
// return void or core::json::Result<void>.
template <typename Write>
std::expected<void, core::IoError> persist_json(PersistenceFs& fs, const std::filesystem::path& destination,
                                                Write&& write) {
  std::string bytes;
  core::json::Writer writer(bytes, core::json::Layout::Pretty);
  if constexpr (std::is_void_v<std::invoke_result_t<Write&, core::json::Writer&>>) {
    write(writer);
  } else {
    if (auto r = write(writer); !r) {
      return std::unexpected(core::IoError::custom(core::IoErrorKind::Other, r.error().message()));
    }
  }
  if (auto status = writer.status(); !status) {
    return std::unexpected(core::IoError::custom(core::IoErrorKind::Other, status.error().message()));
  }
  bytes += '\n';
  return persist_serialized(fs, destination, bytes);
}

template <typename Write>
std::expected<void, core::IoError> persist_json(const std::filesystem::path& destination, Write&& write) {
  StdPersistenceFs fs;
  return persist_json(fs, destination, std::forward<Write>(write));
}

}  // namespace velmora::models
