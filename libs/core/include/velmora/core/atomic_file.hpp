#pragma once
// Replacing a file so that its path holds the complete old or the complete new
// contents, never a partial file: the new contents go into a sibling created
// exclusively, are written and synced, and the sibling is renamed over the
// destination, whose directory is then synced so the rename survives a crash.
//
// `AtomicFile` is that sequence one step at a time, so callers keep their own
// names, modes and messages, and add what they need between the steps (a
// second look at the destination, a rollback backup, an encoder writing the
// sibling). Every step goes through `FileOps`, so tests can make any of them
// fail on a real directory.

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>

#include "velmora/core/io_error.hpp"

namespace velmora::core {

// A path, relative to an open directory when `dir` is one (relative paths
// then never depend on the working directory, and the directory cannot be
// swapped for another by renaming its ancestors).
struct PathAt {
  // NOLINTNEXTLINE(google-explicit-constructor): a plain path is the usual case.
  PathAt(std::filesystem::path p) : path(std::move(p)) {}
  PathAt(int directory, std::filesystem::path p) : dir(directory), path(std::move(p)) {}

  int dir = AT_FDCWD;
  std::filesystem::path path;
};

enum class FileType : std::uint8_t { Regular, Directory, Symlink, Other };

struct FileStatus {
  FileType type = FileType::Regular;
  // Permission bits, set-id and sticky bits included (mode & 07777).
  std::uint32_t mode = 0;
  friend bool operator==(const FileStatus&, const FileStatus&) = default;
};

// An open file of a FileOps.
struct FileHandle {
  int fd = -1;
};

// The file-system operations the replacement is written against.
class FileOps {
 public:
  FileOps() = default;
  FileOps(const FileOps&) = delete;
  FileOps& operator=(const FileOps&) = delete;
  virtual ~FileOps() = default;

  // The path itself, a final symbolic link not followed; a missing path fails
  // with kind NotFound.
  virtual std::expected<FileStatus, IoError> inspect(const PathAt& path) = 0;
  // A new write-only file; fails with kind AlreadyExists when the name exists
  // (a symbolic link included).
  virtual std::expected<FileHandle, IoError> create_exclusive(const PathAt& path, std::uint32_t mode) = 0;
  // An existing file for reading, a final symbolic link refused; never blocks
  // on a FIFO.
  virtual std::expected<FileHandle, IoError> open_existing(const PathAt& path) = 0;
  // What the open file is.
  virtual std::expected<FileStatus, IoError> status(FileHandle file) = 0;
  // One write; the number of bytes stored (0 is possible).
  virtual std::expected<std::size_t, IoError> write(FileHandle file, std::string_view bytes) = 0;
  virtual std::expected<void, IoError> set_mode(FileHandle file, std::uint32_t mode) = 0;
  // Data and metadata to the device.
  virtual std::expected<void, IoError> sync(FileHandle file) = 0;
  // The handle is gone afterwards, whatever the result.
  virtual std::expected<void, IoError> close(FileHandle file) = 0;
  // Replaces `to` when it exists.
  virtual std::expected<void, IoError> rename(const PathAt& from, const PathAt& to) = 0;
  // One level; fails with kind AlreadyExists when the name exists.
  virtual std::expected<void, IoError> create_directory(const PathAt& path, std::uint32_t mode) = 0;
  virtual std::expected<void, IoError> remove_file(const PathAt& path) = 0;
  // Only an empty directory.
  virtual std::expected<void, IoError> remove_directory(const PathAt& path) = 0;
  // Makes the directory's entries (a rename into it) durable; an empty path
  // stands for the open directory `path.dir` itself.
  virtual std::expected<void, IoError> sync_directory(const PathAt& path) = 0;
};

// The real file system, through POSIX calls.
class PosixFileOps : public FileOps {
 public:
  std::expected<FileStatus, IoError> inspect(const PathAt& path) override;
  std::expected<FileHandle, IoError> create_exclusive(const PathAt& path, std::uint32_t mode) override;
  std::expected<FileHandle, IoError> open_existing(const PathAt& path) override;
  std::expected<FileStatus, IoError> status(FileHandle file) override;
  std::expected<std::size_t, IoError> write(FileHandle file, std::string_view bytes) override;
  std::expected<void, IoError> set_mode(FileHandle file, std::uint32_t mode) override;
  std::expected<void, IoError> sync(FileHandle file) override;
  std::expected<void, IoError> close(FileHandle file) override;
  std::expected<void, IoError> rename(const PathAt& from, const PathAt& to) override;
  std::expected<void, IoError> create_directory(const PathAt& path, std::uint32_t mode) override;
  std::expected<void, IoError> remove_file(const PathAt& path) override;
  std::expected<void, IoError> remove_directory(const PathAt& path) override;
  // A file system that cannot sync directories, or a directory this process
  // may not open for reading, is taken as synced: there is nothing more to do.
  std::expected<void, IoError> sync_directory(const PathAt& path) override;
};

// A sibling that becomes the destination. Dropped before `install`, it is
// closed and removed.
class AtomicFile {
 public:
  // The next name to try; an error ends the creation with it unchanged.
  using NameSource = std::function<std::expected<PathAt, IoError>()>;

  // Creates the first name of `next_name` that does not exist yet, trying at
  // most `attempts` names, with `mode` (before the umask). Fails with the
  // creation's error, or when every name existed with kind AlreadyExists and
  // "could not allocate a unique temporary file" (`all_names_taken`).
  static std::expected<AtomicFile, IoError> create(FileOps& ops, const NameSource& next_name, int attempts,
                                                   std::uint32_t mode);
  // True for the error `create` gives when every name it tried existed.
  [[nodiscard]] static bool all_names_taken(const IoError& error);
  // Takes charge of a sibling that exists already (written by someone else),
  // open for reading so that it can be synced.
  static std::expected<AtomicFile, IoError> adopt(FileOps& ops, PathAt path);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  [[nodiscard]] const PathAt& path() const { return path_; }
  [[nodiscard]] bool is_open() const { return file_.fd >= 0; }

  // All of `bytes`, retrying interrupted writes; a write that stores nothing
  // fails with kind Other, "failed to write whole buffer".
  std::expected<void, IoError> write(std::string_view bytes);
  std::expected<void, IoError> set_mode(std::uint32_t mode);
  // What the open sibling is.
  std::expected<FileStatus, IoError> status();
  std::expected<void, IoError> sync();
  // Closes the sibling; it stays in place for `install` (or for a writer that
  // opens it by name).
  std::expected<void, IoError> close();
  // Renames the sibling over `destination` (closing it first if still open).
  // On failure the sibling is kept, so the caller may try another way.
  std::expected<void, IoError> install(const PathAt& destination);
  // Syncs `directory`, the one the sibling was installed into (an empty path
  // stands for `directory.dir` itself).
  std::expected<void, IoError> sync_directory(const PathAt& directory);
  // Closes and removes the sibling now; one already gone counts as removed.
  std::expected<void, IoError> discard();
  // Leaves the sibling where it is, closed, for good: it is the result (one
  // file of a directory that is itself renamed into place).
  std::expected<void, IoError> keep();

 private:
  AtomicFile(FileOps& ops, PathAt path, FileHandle file) : ops_(&ops), path_(std::move(path)), file_(file) {}

  FileOps* ops_;
  PathAt path_;
  FileHandle file_;
  bool owned_ = true;
};

}  // namespace velmora::core
