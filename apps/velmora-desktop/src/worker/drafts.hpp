#pragma once
// What the worker needs of the drafts store: a new draft's project file, its
// metadata refreshed after a save, and the removal of a draft made for a
// project that could not be saved into it.

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::worker {

class Drafts {
 public:
  virtual ~Drafts() = default;
  // A new draft directory; returns the path its project file is to take.
  virtual std::expected<std::filesystem::path, std::string> create() = 0;
  // Best effort: when `project_file` is a draft's, rewrites its metadata.
  virtual void write_meta(const std::filesystem::path& project_file, const std::string& name) = 0;
  // Removes the draft that holds `project_file`.
  virtual std::expected<void, std::string> remove(const std::filesystem::path& project_file) = 0;
};

}  // namespace velmora::worker
