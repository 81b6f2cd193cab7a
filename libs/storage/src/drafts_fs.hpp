#pragma once
// Small POSIX helpers shared by the drafts modules.

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "velmora/storage/drafts.hpp"

namespace velmora::storage::detail {

inline constexpr std::string_view kIdentityTarget = "velmora_desktop::drafts::identity";
inline constexpr std::string_view kMetaTarget = "velmora_desktop::drafts::meta";
inline constexpr std::string_view kApiTarget = "velmora_desktop::drafts::api";
inline constexpr std::string_view kFsOpsTarget = "velmora_desktop::drafts::fs_ops";

struct Inspected {
  EntryType type = EntryType::Other;
  struct stat st {};
};

// lstat: the final link is not followed; a missing path is nullopt.
IoResult<std::optional<Inspected>> inspect(const std::filesystem::path& path);
EntryType type_of(mode_t mode);
IoError last_os_error();
// The process id in lowercase hexadecimal.
std::string pid_hex();
// Writes everything, retrying interrupted writes.
IoResult<void> write_all(int fd, std::string_view bytes);
// Removes a file; absence is no error.
IoResult<void> remove_if_present(const std::filesystem::path& path);
// Invalid UTF-8 replaced by U+FFFD; cut after `max_chars` characters, then "…".
std::string lossy_utf8(std::string_view bytes, std::size_t max_chars);
// Component-wise comparison, so "a//b" and "a/./b" equal "a/b".
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace velmora::storage::detail
