#pragma once
// An export's output file that never shows up half-written at its destination.
//
// `create` makes a staging directory ".velmora-export-<pid>-<time>-<counter>"
// beside the destination with an empty staging file in it; the encoder writes
// that file; `publish` flushes it and renames it over the destination. A value
// dropped without publishing removes the staging directory with everything in
// it, so a cancelled or failed export leaves nothing behind.
//
// The destination's directory and the staging directory are held open from
// creation on and every later step works relative to those handles without
// following symbolic links, so swapping a path component for a link while the
// export runs cannot make it publish, read or delete anything elsewhere.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "velmora/render/error.hpp"

namespace velmora::render {

// Flushes a directory to disk. File systems that cannot sync a directory
// (Unsupported or InvalidInput) count as success.
std::expected<void, IoError> sync_directory_if_supported(const std::filesystem::path& dir);

class TransactionalFile {
 public:
  // Validates the destination and creates the staging directory and the
  // empty staging file. A relative destination is taken from the working
  // directory.
  [[nodiscard]] static std::expected<TransactionalFile, IoError> create(const std::filesystem::path& destination);

  TransactionalFile(TransactionalFile&& other) noexcept;
  TransactionalFile& operator=(TransactionalFile&& other) noexcept;
  TransactionalFile(const TransactionalFile&) = delete;
  TransactionalFile& operator=(const TransactionalFile&) = delete;
  // Removes the staging directory if it is still owned; never fails (logs).
  ~TransactionalFile();

  [[nodiscard]] const std::filesystem::path& destination() const { return destination_; }
  [[nodiscard]] const std::filesystem::path& parent() const { return parent_; }
  [[nodiscard]] const std::filesystem::path& staging_dir() const { return staging_dir_; }
  // The path the encoder writes to.
  [[nodiscard]] const std::filesystem::path& staging_file() const { return staging_file_; }
  [[nodiscard]] bool owns_staging() const { return owns_staging_; }

  // Moves the finished staging file over the destination, with the file and
  // both directories flushed. Consumes the value whether it succeeds or not:
  // on failure the staging directory is removed and the destination untouched.
  std::expected<void, IoError> publish() &&;

  // Removes the staging directory if this value still owns it.
  std::expected<void, IoError> cleanup();

 private:
  TransactionalFile() = default;
  void close_handles() noexcept;

  std::filesystem::path destination_;
  std::filesystem::path parent_;
  std::filesystem::path staging_dir_;
  std::filesystem::path staging_file_;
  bool owns_staging_ = false;

  // Open handles of `parent_` and `staging_dir_`, and the names relative to them.
  int parent_fd_ = -1;
  int staging_fd_ = -1;
  std::string destination_name_;
  std::string staging_dir_name_;
  std::string staging_file_name_;
};

}  // namespace velmora::render
