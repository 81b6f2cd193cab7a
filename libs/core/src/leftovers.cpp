#include "velmora/core/leftovers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

namespace velmora::core {

namespace {

std::vector<std::string> entry_names(int dir_fd) {
  std::vector<std::string> names;
  const int listing_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return names;
  DIR* dir = ::fdopendir(listing_fd);
  if (dir == nullptr) {
    ::close(listing_fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// A staging folder holds the files its writer made and nothing deeper; any
// other content is not ours to judge, so the folder stays.
bool remove_flat_directory(int dir_fd, const std::string& name) {
  const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const std::vector<std::string> inside = entry_names(fd);
  bool flat = true;
  for (const std::string& entry : inside) {
    struct stat st {};
    if (::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) flat = false;
  }
  if (flat) {
    for (const std::string& entry : inside) ::unlinkat(fd, entry.c_str(), 0);
  }
  ::close(fd);
  return flat && ::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

bool process_is_gone(pid_t pid) {
  if (pid <= 0) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::optional<pid_t> parse_pid(std::string_view text, int base) {
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0 || d >= base) return std::nullopt;
    value = value * base + d;
    if (value > std::numeric_limits<pid_t>::max()) return std::nullopt;
  }
  return static_cast<pid_t>(value);
}

std::size_t sweep_leftovers(int dir_fd, const LeftoverRules& rules) {
  if (!rules.owner) return 0;
  std::size_t removed = 0;
  const pid_t self = ::getpid();
  for (const std::string& name : entry_names(dir_fd)) {
    const std::optional<pid_t> pid = rules.owner(name);
    if (!pid) continue;
    const bool abandoned = *pid == self ? (rules.held_here && !rules.held_here(name)) : process_is_gone(*pid);
    if (!abandoned) continue;
    struct stat st {};
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!rules.folders && S_ISREG(st.st_mode)) {
      if (::unlinkat(dir_fd, name.c_str(), 0) == 0) ++removed;
    } else if (rules.folders && S_ISDIR(st.st_mode)) {
      if (remove_flat_directory(dir_fd, name)) ++removed;
    }
  }
  return removed;
}

}  // namespace velmora::core
