// Draft ids, the draft root, path checks, tombstone deletion and messages.

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "drafts_fs.hpp"
#include "velmora/core/json_write.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/drafts.hpp"
#include "velmora/storage/layout.hpp"

namespace velmora::storage {

namespace detail {

IoError last_os_error() { return IoError::from_os(errno); }

EntryType type_of(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::Regular;
  if (S_ISLNK(mode)) return EntryType::Symlink;
  if (S_ISDIR(mode)) return EntryType::Directory;
  return EntryType::Other;
}

IoResult<std::optional<Inspected>> inspect(const std::filesystem::path& path) {
  Inspected out;
  if (::lstat(path.c_str(), &out.st) != 0) {
    if (errno == ENOENT) return std::optional<Inspected>{};
    return std::unexpected(last_os_error());
  }
  out.type = type_of(out.st.st_mode);
  return out;
}

std::string pid_hex() { return fmt::format("{:x}", static_cast<unsigned>(::getpid())); }

IoResult<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error());
    }
    if (n == 0) return std::unexpected(IoError::custom(IoErrorKind::Other, "failed to write whole buffer"));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

IoResult<void> remove_if_present(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(last_os_error());
  return {};
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  const auto parts = [](const std::filesystem::path& p) {
    std::vector<std::string> out;
    if (p.has_root_directory()) out.emplace_back("/");
    for (const auto& part : p.relative_path()) {
      if (!part.empty() && part != ".") out.push_back(part.native());
    }
    return out;
  };
  return parts(a) == parts(b);
}

}  // namespace detail

using detail::inspect;

namespace {

std::atomic<std::uint64_t> COUNTER{0};

bool valid_hex_part(std::string_view part, std::size_t max) {
  if (part.empty() || part.size() > max) return false;
  if (part.size() > 1 && part[0] == '0') return false;
  for (const char c : part) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The path's parent, component-wise equal to `root`.
bool directly_under(const std::filesystem::path& path, const std::filesystem::path& root) {
  return path.has_parent_path() && detail::same_path(path.parent_path(), root);
}

}  // namespace

std::filesystem::path root_dir() { return data_dir() / "projects"; }

std::string new_id() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = since.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return fmt::format("{:x}-{:x}", static_cast<std::uint64_t>(ms), COUNTER.fetch_add(1));
}

bool is_valid_draft_id(std::string_view text) {
  if (text.size() < 3 || text.size() > 49) return false;
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view time = text.substr(0, dash);
  const std::string_view sequence = text.substr(dash + 1);
  return valid_hex_part(time, 32) && valid_hex_part(sequence, 16);
}

std::string detail::lossy_utf8(std::string_view raw, std::size_t max_chars) {
  const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
  const auto* end = p + raw.size();
  std::string out;
  std::size_t chars = 0;
  while (p < end) {
    if (chars == max_chars) return out + "\u2026";
    if (*p < 0x80) {
      out += static_cast<char>(*p++);
    } else if (const std::size_t n = core::json::detail::utf8_multibyte_length(p, end); n > 0) {
      out.append(reinterpret_cast<const char*>(p), n);
      p += n;
    } else {
      out += "\uFFFD";
      ++p;
    }
    ++chars;
  }
  return out;
}

std::string bounded_path(const std::filesystem::path& path) { return detail::lossy_utf8(path.native(), 240); }

IoError path_error(IoErrorKind kind, std::string_view step, const std::filesystem::path& path) {
  return IoError::custom(kind, fmt::format("{}: '{}'", step, bounded_path(path)));
}

IoError contextual_error(const IoError& error, std::string_view step, const std::filesystem::path& path) {
  return IoError::custom(error.kind(), fmt::format("{} '{}': {}", step, bounded_path(path), error.message()));
}

IoError invalid_project_path(const std::filesystem::path& project, std::string_view reason) {
  return IoError::custom(IoErrorKind::InvalidInput,
                         fmt::format("invalid draft project path '{}': {}", bounded_path(project), reason));
}

IoResult<std::string> validate_project_identity(const std::filesystem::path& root,
                                                const std::filesystem::path& project) {
  if (project.filename() != kProjectFileName) {
    return std::unexpected(invalid_project_path(project, "filename must be exactly project.velmora"));
  }
  if (!project.has_parent_path())
    return std::unexpected(invalid_project_path(project, "project path has no draft directory"));
  const std::filesystem::path id_part = project.parent_path().filename();
  if (id_part.empty()) return std::unexpected(invalid_project_path(project, "project path has no draft id"));
  const std::string& id = id_part.native();
  if (!core::json::is_valid_utf8(id))
    return std::unexpected(invalid_project_path(project, "draft id is not valid UTF-8"));
  if (!is_valid_draft_id(id)) {
    return std::unexpected(
        invalid_project_path(project, "draft id must be canonical lowercase hexadecimal time-sequence"));
  }
  if ((root / id / kProjectFileName).native() != project.native()) {
    return std::unexpected(invalid_project_path(project, "path must be exactly root/draft-id/project.velmora"));
  }
  return id;
}

IoResult<std::string> draft_id_from_project(const std::filesystem::path& project) {
  return validate_project_identity(root_dir(), project);
}

IoResult<std::optional<std::filesystem::path>> canonical_existing_root(const std::filesystem::path& root) {
  auto status = inspect(root);
  if (!status) return std::unexpected(contextual_error(status.error(), "inspect draft root", root));
  if (!*status) return std::optional<std::filesystem::path>{};
  if ((*status)->type == EntryType::Symlink) {
    return std::unexpected(path_error(IoErrorKind::PermissionDenied, "draft root must not be a symlink", root));
  }
  if ((*status)->type != EntryType::Directory) {
    return std::unexpected(path_error(IoErrorKind::InvalidInput, "draft root is not a directory", root));
  }
  char* real = ::realpath(root.c_str(), nullptr);
  if (real == nullptr)
    return std::unexpected(contextual_error(detail::last_os_error(), "canonicalize draft root", root));
  std::filesystem::path resolved(real);
  std::free(real);
  auto again = inspect(resolved);
  if (!again || !*again) {
    const IoError e = again ? IoError::from_os(ENOENT) : again.error();
    return std::unexpected(contextual_error(e, "inspect canonical draft root", resolved));
  }
  if ((*again)->type != EntryType::Directory) {
    return std::unexpected(
        path_error(IoErrorKind::PermissionDenied, "canonical draft root is not a real directory", resolved));
  }
  return std::optional<std::filesystem::path>(resolved);
}

IoResult<std::optional<std::filesystem::path>> canonical_draft_dir(const std::filesystem::path& canonical_root,
                                                                   std::string_view name) {
  const std::filesystem::path joined = canonical_root / name;
  auto status = inspect(joined);
  if (!status) return std::unexpected(contextual_error(status.error(), "inspect draft directory", joined));
  if (!*status) return std::optional<std::filesystem::path>{};
  if ((*status)->type == EntryType::Symlink) {
    return std::unexpected(path_error(IoErrorKind::PermissionDenied, "draft directory must not be a symlink", joined));
  }
  if ((*status)->type != EntryType::Directory) {
    return std::unexpected(path_error(IoErrorKind::InvalidInput, "draft path is not a directory", joined));
  }
  char* real = ::realpath(joined.c_str(), nullptr);
  if (real == nullptr) {
    return std::unexpected(contextual_error(detail::last_os_error(), "canonicalize draft directory", joined));
  }
  std::filesystem::path resolved(real);
  std::free(real);
  if (!directly_under(resolved, canonical_root)) {
    return std::unexpected(
        path_error(IoErrorKind::PermissionDenied, "draft directory is not directly under the draft root", joined));
  }
  auto again = inspect(resolved);
  if (!again || !*again) {
    const IoError e = again ? IoError::from_os(ENOENT) : again.error();
    return std::unexpected(contextual_error(e, "reinspect canonical draft directory", resolved));
  }
  if ((*again)->type != EntryType::Directory) {
    return std::unexpected(
        path_error(IoErrorKind::PermissionDenied, "canonical draft directory is not a real directory", resolved));
  }
  return std::optional<std::filesystem::path>(resolved);
}

IoResult<void> verify_root_mapping(const std::filesystem::path& root, const std::filesystem::path& expected) {
  auto current = canonical_existing_root(root);
  if (!current) return std::unexpected(current.error());
  if (!*current) {
    return std::unexpected(path_error(IoErrorKind::NotFound, "draft root disappeared during the operation", root));
  }
  if (!detail::same_path(**current, expected)) {
    return std::unexpected(path_error(IoErrorKind::PermissionDenied, "draft root changed during the operation", root));
  }
  return {};
}

IoResult<bool> safe_project_entry(const std::filesystem::path& draft_dir) {
  const std::filesystem::path file = draft_dir / kProjectFileName;
  auto status = inspect(file);
  if (!status) return std::unexpected(contextual_error(status.error(), "inspect draft project file", file));
  if (!*status) return false;
  switch ((*status)->type) {
    case EntryType::Regular: return true;
    case EntryType::Symlink:
      return std::unexpected(
          path_error(IoErrorKind::PermissionDenied, "draft project file must not be a symlink", file));
    case EntryType::Directory:
    case EntryType::Other: break;
  }
  return std::unexpected(path_error(IoErrorKind::InvalidInput, "draft project path is not a regular file", file));
}

IoResult<void> ensure_safe_meta_entry(const std::filesystem::path& draft_dir) {
  const std::filesystem::path file = draft_dir / kMetaFileName;
  auto status = inspect(file);
  if (!status) return std::unexpected(contextual_error(status.error(), "inspect draft metadata file", file));
  if (!*status || (*status)->type == EntryType::Regular) return {};
  if ((*status)->type == EntryType::Symlink) {
    return std::unexpected(
        path_error(IoErrorKind::PermissionDenied, "draft metadata file must not be a symlink", file));
  }
  return std::unexpected(path_error(IoErrorKind::InvalidInput, "draft metadata path is not a regular file", file));
}

IoResult<void> sync_directory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(detail::last_os_error());
  const bool ok = ::fsync(fd) == 0;
  const IoError error = detail::last_os_error();
  ::close(fd);
  if (!ok) return std::unexpected(error);
  return {};
}

IoResult<void> cleanup_tombstone(const std::filesystem::path& canonical_root, const std::filesystem::path& tombstone) {
  if (!directly_under(tombstone, canonical_root)) {
    return std::unexpected(
        path_error(IoErrorKind::PermissionDenied, "refusing to clean a tombstone outside the draft root", tombstone));
  }
  auto status = inspect(tombstone);
  if (!status || !*status) {
    const IoError e = status ? IoError::from_os(ENOENT) : status.error();
    return std::unexpected(contextual_error(e, "inspect draft tombstone", tombstone));
  }
  if ((*status)->type != EntryType::Directory) {
    return std::unexpected(
        path_error(IoErrorKind::PermissionDenied, "draft tombstone is not a real directory", tombstone));
  }
  std::error_code error;
  std::filesystem::remove_all(tombstone, error);  // does not follow links inside
  if (error) {
    return std::unexpected(
        contextual_error(IoError::from_os(error.value()), "recursively remove draft tombstone", tombstone));
  }
  return {};
}

IoResult<bool> tombstone_and_remove(const std::filesystem::path& canonical_root,
                                    const std::filesystem::path& draft_dir) {
  if (!directly_under(draft_dir, canonical_root)) {
    return std::unexpected(path_error(IoErrorKind::PermissionDenied,
                                      "refusing to tombstone a directory outside the draft root", draft_dir));
  }
  auto status = inspect(draft_dir);
  if (!status) return std::unexpected(contextual_error(status.error(), "inspect draft before tombstoning", draft_dir));
  if (!*status) return false;
  if ((*status)->type != EntryType::Directory) {
    return std::unexpected(path_error(IoErrorKind::PermissionDenied, "draft changed before tombstoning", draft_dir));
  }
  std::optional<std::filesystem::path> tombstone;
  for (int attempt = 0; attempt < 128 && !tombstone; ++attempt) {
    const std::filesystem::path candidate =
        canonical_root / fmt::format("{}{}-{}", kTombstonePrefix, detail::pid_hex(), new_id());
    auto taken = inspect(candidate);
    if (!taken)
      return std::unexpected(contextual_error(taken.error(), "inspect prospective draft tombstone", candidate));
    if (!*taken) tombstone = candidate;
  }
  if (!tombstone)
    return std::unexpected(IoError::custom(IoErrorKind::AlreadyExists, "could not allocate a unique draft tombstone"));
  if (::rename(draft_dir.c_str(), tombstone->c_str()) != 0) {
    const IoError error = detail::last_os_error();
    if (error.kind() != IoErrorKind::NotFound)
      return std::unexpected(contextual_error(error, "rename draft to tombstone", draft_dir));
    auto gone = inspect(draft_dir);
    if (gone && !*gone) return false;
    return std::unexpected(contextual_error(error, "rename draft to tombstone", draft_dir));
  }
  if (auto cleaned = cleanup_tombstone(canonical_root, *tombstone); !cleaned) {
    core::log::warn(detail::kIdentityTarget, "draft deletion committed but tombstone cleanup failed",
                    {{"path", bounded_path(*tombstone)}, {"error", cleaned.error().message()}});
    return true;
  }
  if (auto synced = sync_directory(canonical_root); !synced) {
    core::log::warn(detail::kIdentityTarget, "draft deletion committed but root directory sync failed",
                    {{"path", bounded_path(canonical_root)}, {"error", synced.error().message()}});
  }
  return true;
}

}  // namespace velmora::storage
