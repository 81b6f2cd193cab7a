#pragma once
// Thin POSIX helpers shared by the storage operations: lstat that tells
// absence apart, and directory listing with its errors.

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace velmora::storage::detail {

struct Meta {
  mode_t mode = 0;
  std::uint64_t size = 0;
  timespec mtime{};
  [[nodiscard]] bool is_dir() const { return S_ISDIR(mode); }
  [[nodiscard]] bool is_link() const { return S_ISLNK(mode); }
  [[nodiscard]] bool is_regular() const { return S_ISREG(mode); }
};

struct LstatResult {
  std::optional<Meta> meta;  // nothing when absent
  int error = 0;             // errno of a failure other than absence
};

inline std::error_code errno_code(int e) { return {e, std::generic_category()}; }

// Absence is ENOENT only; a file standing where a directory is expected
// (ENOTDIR) is reported as an error so callers can word it.
inline LstatResult lstat_path(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    const int e = errno;
    if (e == ENOENT) return {};
    return {std::nullopt, e};
  }
  Meta m;
  m.mode = st.st_mode;
  m.size = static_cast<std::uint64_t>(st.st_size);
  m.mtime = st.st_mtim;
  return {m, 0};
}

struct Listing {
  std::vector<std::filesystem::path> entries;
  std::error_code open_error;   // the directory could not be read
  std::error_code entry_error;  // an entry could not be taken
};

// Lists a directory's entries in the order the system returns them.
inline Listing list_directory(const std::filesystem::path& dir) {
  Listing out;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) {
    out.open_error = ec;
    return out;
  }
  for (const std::filesystem::directory_iterator end; it != end;) {
    out.entries.push_back(it->path());
    it.increment(ec);
    if (ec) {
      out.entry_error = ec;
      break;
    }
  }
  return out;
}

}  // namespace velmora::storage::detail
