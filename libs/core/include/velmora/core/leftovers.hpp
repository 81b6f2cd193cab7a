#pragma once
// What a writer killed between creating its sibling and the rename leaves
// behind: a hidden temporary file or staging folder whose name carries the
// writer's process id. A later writer into the same folder takes away those
// whose process is gone. One whose process id is alive is never touched, even
// when the id may have been reused: it might be another program's save.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace velmora::core {

struct LeftoverRules {
  // The process id a name of ours carries; nullopt for every other name,
  // which is then never touched.
  std::function<std::optional<pid_t>(std::string_view name)> owner;
  // For names of this very process: whether a live writer still holds it.
  // Unset: this process's own names are always kept.
  std::function<bool(std::string_view name)> held_here;
  // What the writer makes: a folder (holding only files) or a file.
  bool folders = false;
};

// The creating process no longer exists (EPERM counts as alive).
[[nodiscard]] bool process_is_gone(pid_t pid);

// Removes the leftovers in the open directory `dir_fd`: regular files, or
// with `folders` directories holding nothing but regular files; links are
// never followed and nothing of another kind is touched.
// Best effort: whatever cannot be removed stays. Returns how many went.
std::size_t sweep_leftovers(int dir_fd, const LeftoverRules& rules);

// `text` read as a process id in `base` (10 or 16, lower-case digits): every
// character a digit, at least one; nullopt otherwise or when out of range.
std::optional<pid_t> parse_pid(std::string_view text, int base);

}  // namespace velmora::core
