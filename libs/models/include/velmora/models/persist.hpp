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

#include "velmora/core/io_error.hpp"
#include "velmora/core/json.hpp"

namespace velmora::models {

// An error of the same kind as `error` reading "{context}: {error}".
core::IoError contextual_error(std::string_view context, const core::IoError& error);

enum class FileType : std::uint8_t { Regular, Directory, Symlink, Other };

struct FileStatus {
  FileType type = FileType::Regular;
  // Permission bits, set-id and sticky bits included (mode & 07777).
  std::uint32_t mode = 0;
  friend bool operator==(const FileStatus&, const FileStatus&) = default;
};

// An open file of a PersistenceFs.
struct FileHandle {
  int fd = -1;
};

// The file-system operations the replacement is written against, so that
// tests can make any step fail.
class PersistenceFs {
 public:
  PersistenceFs() = default;
  PersistenceFs(const PersistenceFs&) = delete;
  PersistenceFs& operator=(const PersistenceFs&) = delete;
  virtual ~PersistenceFs() = default;

  // The path itself, a final symbolic link not followed; a missing path fails
  // with kind NotFound.
  virtual std::expected<FileStatus, core::IoError> inspect(const std::filesystem::path& path) = 0;
  // A new write-only file; fails with kind AlreadyExists when the name exists.
  virtual std::expected<FileHandle, core::IoError> create_exclusive(const std::filesystem::path& path,
                                                                    std::uint32_t mode) = 0;
  // One write; the number of bytes stored (0 is possible).
  virtual std::expected<std::size_t, core::IoError> write(FileHandle file, std::string_view bytes) = 0;
  virtual std::expected<void, core::IoError> set_mode(FileHandle file, std::uint32_t mode) = 0;
  // Data and metadata to the device.
  virtual std::expected<void, core::IoError> sync(FileHandle file) = 0;
  // The handle is gone afterwards, whatever the result.
  virtual std::expected<void, core::IoError> close(FileHandle file) = 0;
  // Replaces `to` when it exists.
  virtual std::expected<void, core::IoError> rename(const std::filesystem::path& from,
                                                    const std::filesystem::path& to) = 0;
  // One level; fails with kind AlreadyExists when the name exists.
  virtual std::expected<void, core::IoError> create_directory(const std::filesystem::path& path,
                                                              std::uint32_t mode) = 0;
  virtual std::expected<void, core::IoError> remove_file(const std::filesystem::path& path) = 0;
  // Only an empty directory.
  virtual std::expected<void, core::IoError> remove_directory(const std::filesystem::path& path) = 0;
  // Makes the directory's entries (a rename into it) durable.
  virtual std::expected<void, core::IoError> sync_directory(const std::filesystem::path& path) = 0;
};

// The real file system, through POSIX calls.
class StdPersistenceFs : public PersistenceFs {
 public:
  std::expected<FileStatus, core::IoError> inspect(const std::filesystem::path& path) override;
  std::expected<FileHandle, core::IoError> create_exclusive(const std::filesystem::path& path,
                                                            std::uint32_t mode) override;
  std::expected<std::size_t, core::IoError> write(FileHandle file, std::string_view bytes) override;
  std::expected<void, core::IoError> set_mode(FileHandle file, std::uint32_t mode) override;
  std::expected<void, core::IoError> sync(FileHandle file) override;
  std::expected<void, core::IoError> close(FileHandle file) override;
  std::expected<void, core::IoError> rename(const std::filesystem::path& from,
                                            const std::filesystem::path& to) override;
  std::expected<void, core::IoError> create_directory(const std::filesystem::path& path, std::uint32_t mode) override;
  std::expected<void, core::IoError> remove_file(const std::filesystem::path& path) override;
  std::expected<void, core::IoError> remove_directory(const std::filesystem::path& path) override;
  // A file system that cannot sync directories, or a directory this process
  // may not open for reading, is taken as synced: there is nothing more to do.
  std::expected<void, core::IoError> sync_directory(const std::filesystem::path& path) override;
};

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
std::expected<void, core::IoError> persist_serialized(const std::filesystem::path& destination,
                                                      std::string_view bytes);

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
