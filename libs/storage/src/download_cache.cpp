#include "velmora/storage/download_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "fs_util.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/storage_ops.hpp"

namespace velmora::storage {

namespace fs = std::filesystem;
using core::IoError;
using core::IoErrorKind;
using detail::lstat_path;

namespace {

constexpr std::string_view kTarget = "velmora_storage::download_cache";
constexpr std::size_t kMaxKeyBytes = 1024;

DownloadCacheError root_error() {
  return DownloadCacheError::io(
      IoError::custom(IoErrorKind::InvalidInput, "download cache root must be an absolute, real directory"));
}
DownloadCacheError unsafe_entry() {
  return DownloadCacheError::io(
      IoError::custom(IoErrorKind::InvalidInput, "download cache path crosses an unsafe filesystem entry"));
}
DownloadCacheError os_error(int e) { return DownloadCacheError::io(IoError::from_os(e)); }
DownloadCacheError blocked_error() {
  return DownloadCacheError::io(IoError::custom(IoErrorKind::PermissionDenied,
                                                "download cache is protected until project media inventory completes"));
}

// Names of a path after its root, "." dropped; nothing for an empty path.
std::vector<std::string> names_of(const fs::path& p) {
  std::vector<std::string> out;
  for (const fs::path& part : p.relative_path()) {
    if (part.empty() || part == ".") continue;
    out.push_back(part.string());
  }
  return out;
}

// The rest of `path` below `root` as normal names, or nothing when the path
// is not strictly below the root or the rest climbs with "..".
std::optional<std::vector<std::string>> rest_below(const fs::path& root, const fs::path& path) {
  if (!root.is_absolute() || !path.is_absolute()) return std::nullopt;
  const auto r = names_of(root);
  const auto p = names_of(path);
  if (p.size() <= r.size() || !std::equal(r.begin(), r.end(), p.begin())) return std::nullopt;
  std::vector<std::string> rest(p.begin() + static_cast<std::ptrdiff_t>(r.size()), p.end());
  if (std::any_of(rest.begin(), rest.end(), [](const std::string& n) { return n == ".."; })) return std::nullopt;
  return rest;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

bool older(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace

std::string DownloadCacheError::message() const {
  if (bad_response_) return "bad response: invalid download cache key";
  return fmt::format("io: {}", io_.message());
}

std::string DownloadCacheSwitchError::message() const {
  switch (kind) {
    case DownloadCacheSwitchErrorKind::Blocked:
      return "download cache root switching is blocked until project media inventory completes";
    case DownloadCacheSwitchErrorKind::Busy:
      return "download cache root switching timed out while cache files were in use";
    case DownloadCacheSwitchErrorKind::NotAbsolute: return "download cache root destination must be absolute";
    case DownloadCacheSwitchErrorKind::FilesystemRoot:
      return "download cache root destination cannot be a filesystem root";
    case DownloadCacheSwitchErrorKind::AlreadyActive: return "download cache root destination is already active";
    case DownloadCacheSwitchErrorKind::SymbolicLink: return "download cache root destination cannot be a symbolic link";
    case DownloadCacheSwitchErrorKind::AlreadyExists: return "download cache root destination already exists";
    case DownloadCacheSwitchErrorKind::Inspect:
      return fmt::format("could not inspect download cache root destination: {}", detail);
    case DownloadCacheSwitchErrorKind::ProtectedOutsideRoot:
      return "a protected download cache path is outside the current root";
    case DownloadCacheSwitchErrorKind::Migration:
      return fmt::format("download cache root migration failed: {}", detail);
  }
  return "download cache root switching failed";
}

std::size_t ComponentPathHash::operator()(const fs::path& p) const {
  std::size_t h = p.is_absolute() ? 1U : 0U;
  for (const std::string& n : names_of(p)) h = h * 1099511628211ULL ^ std::hash<std::string>{}(n);
  return h;
}

bool ComponentPathEqual::operator()(const fs::path& a, const fs::path& b) const {
  return a.is_absolute() == b.is_absolute() && names_of(a) == names_of(b);
}

DownloadResult<fs::path> validated_key(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes || key.front() == '/') {
    return std::unexpected(DownloadCacheError::invalid_key());
  }
  fs::path out;
  bool first = true;
  std::size_t pos = 0;
  while (pos <= key.size()) {
    const std::size_t next = std::min(key.find('/', pos), key.size());
    const std::string_view name = key.substr(pos, next - pos);
    pos = next + 1;
    if (name.empty()) continue;
    if (name == "..") return std::unexpected(DownloadCacheError::invalid_key());
    if (name == ".") {
      if (first) return std::unexpected(DownloadCacheError::invalid_key());
      continue;
    }
    first = false;
    out /= std::string(name);
  }
  if (out.empty()) return std::unexpected(DownloadCacheError::invalid_key());
  return out;
}

bool is_filesystem_root(const fs::path& path) { return path.is_absolute() && names_of(path).empty(); }

TreeWalk walk_tree(const fs::path& root) {
  TreeWalk out;
  if (!root.is_absolute()) return out;
  const auto st = lstat_path(root);
  if (!st.meta || !st.meta->is_dir()) return out;
  std::vector<fs::path> stack{root};
  while (!stack.empty()) {
    const fs::path dir = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) continue;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      std::error_code type_ec;
      const fs::file_status s = it->symlink_status(type_ec);
      if (type_ec) continue;
      if (s.type() == fs::file_type::directory) {
        out.directories.push_back(it->path());
        stack.push_back(it->path());
      } else {
        out.files.push_back(it->path());
      }
    }
  }
  return out;
}

DownloadCacheLease::~DownloadCacheLease() {
  if (cache_ != nullptr) cache_->finish_access();
}

MaintenanceGuard::~MaintenanceGuard() {
  if (cache_ != nullptr) cache_->end_maintenance();
}

DownloadCache::DownloadCache(fs::path root, std::uint64_t quota_bytes, std::chrono::milliseconds maintenance_limit)
    : root_(std::move(root)), quota_bytes_(quota_bytes), maintenance_limit_(maintenance_limit) {}

fs::path DownloadCache::root() const {
  std::shared_lock lock(root_mutex_);
  return root_;
}

DownloadResult<fs::path> DownloadCache::path_for(std::string_view key) const {
  auto rel = validated_key(key);
  if (!rel) return std::unexpected(rel.error());
  std::shared_lock lock(root_mutex_);
  if (!root_.is_absolute()) return std::unexpected(root_error());
  auto st = lstat_path(root_);
  if (st.error != 0) return std::unexpected(os_error(st.error));
  if (!st.meta) {
    std::error_code ec;
    fs::create_directories(root_, ec);
    if (ec) return std::unexpected(os_error(ec.value()));
    st = lstat_path(root_);
    if (st.error != 0) return std::unexpected(os_error(st.error));
  }
  if (!st.meta || !st.meta->is_dir()) return std::unexpected(root_error());

  fs::path current = root_;
  const fs::path parent = rel->parent_path();
  for (const fs::path& name : parent) {
    current /= name;
    auto cs = lstat_path(current);
    if (cs.error != 0) return std::unexpected(os_error(cs.error));
    if (cs.meta) {
      if (!cs.meta->is_dir()) return std::unexpected(unsafe_entry());
      continue;
    }
    if (::mkdir(current.c_str(), 0777) != 0) {
      const int e = errno;
      // Another thread may create the same directory in this instant; what
      // stands there now decides, not who won the race.
      if (e != EEXIST) return std::unexpected(os_error(e));
    }
    cs = lstat_path(current);
    if (cs.error != 0) return std::unexpected(os_error(cs.error));
    if (!cs.meta || !cs.meta->is_dir()) return std::unexpected(unsafe_entry());
  }
  const fs::path target = root_ / *rel;
  const auto ts = lstat_path(target);
  if (ts.error != 0) return std::unexpected(os_error(ts.error));
  if (ts.meta && !ts.meta->is_regular()) return std::unexpected(unsafe_entry());
  return target;
}

std::optional<fs::path> DownloadCache::hit(std::string_view key) const {
  auto rel = validated_key(key);
  if (!rel) return std::nullopt;
  std::shared_lock lock(root_mutex_);
  if (!root_.is_absolute()) return std::nullopt;
  const auto st = lstat_path(root_);
  if (!st.meta || !st.meta->is_dir()) return std::nullopt;
  fs::path current = root_;
  for (const fs::path& name : rel->parent_path()) {
    current /= name;
    const auto cs = lstat_path(current);
    if (!cs.meta || !cs.meta->is_dir()) return std::nullopt;
  }
  const fs::path target = root_ / *rel;
  const auto ts = lstat_path(target);
  if (!ts.meta || !ts.meta->is_regular()) return std::nullopt;
  const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    (void)::futimens(fd, times);
    ::close(fd);
  }
  return target;
}

DownloadResult<DownloadCacheLease> DownloadCache::lease(std::string_view key) const {
  {
    std::unique_lock lock(activity_mutex_);
    activity_changed_.wait(lock, [&] { return !maintenance_; });
    if (active_ == std::numeric_limits<std::uint64_t>::max()) {
      return std::unexpected(
          DownloadCacheError::io(IoError::custom(IoErrorKind::Other, "download cache has too many active operations")));
    }
    ++active_;
  }
  auto path = path_for(key);
  if (!path) {
    finish_access();
    return std::unexpected(path.error());
  }
  return DownloadCacheLease(std::move(*path), this);
}

void DownloadCache::finish_access() const {
  std::lock_guard lock(activity_mutex_);
  const std::uint64_t before = active_;
  if (active_ > 0) --active_;
  if (before <= 1) activity_changed_.notify_all();
}

DownloadResult<MaintenanceGuard> DownloadCache::begin_maintenance(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(activity_mutex_);
  while (maintenance_ || active_ > 0) {
    if (activity_changed_.wait_until(lock, deadline) == std::cv_status::timeout && (maintenance_ || active_ > 0)) {
      return std::unexpected(
          DownloadCacheError::io(IoError::custom(IoErrorKind::TimedOut, "download cache files are still in use")));
    }
  }
  maintenance_ = true;
  return MaintenanceGuard(this);
}

void DownloadCache::end_maintenance() const {
  std::lock_guard lock(activity_mutex_);
  maintenance_ = false;
  activity_changed_.notify_all();
}

DownloadResult<void> DownloadCache::protect_path(const fs::path& path) const {
  std::shared_lock lock(root_mutex_);
  auto rest = rest_below(root_, path);
  if (!rest) return std::unexpected(unsafe_entry());
  fs::path target = root_;
  for (const std::string& n : *rest) target /= n;
  const auto st = lstat_path(target);
  if (st.meta && !st.meta->is_regular()) return std::unexpected(unsafe_entry());
  std::unique_lock set_lock(protected_mutex_);
  protected_.insert(std::move(target));
  return {};
}

ProtectedPaths DownloadCache::read_protected() const {
  std::shared_lock lock(protected_mutex_);
  return protected_;
}

void DownloadCache::enforce_quota() const {
  if (destructive_operations_blocked()) {
    VELMORA_LOG_DEBUG(kTarget, "download cache eviction blocked pending project inventory");
    return;
  }
  auto guard = begin_maintenance(maintenance_limit_);
  if (!guard) {
    VELMORA_LOG_DEBUG(kTarget, "download cache eviction skipped while files remain in use");
    return;
  }
  if (destructive_operations_blocked()) return;
  const std::uint64_t quota = quota_bytes_.load();
  std::shared_lock lock(root_mutex_);
  const ProtectedPaths keep = read_protected();
  struct Candidate {
    fs::path path;
    std::uint64_t size;
    timespec mtime;
  };
  std::vector<Candidate> candidates;
  std::uint64_t total = 0;
  for (fs::path& file : walk_tree(root_).files) {
    if (keep.contains(file)) continue;
    const auto st = lstat_path(file);
    if (!st.meta) continue;
    total = saturating_add(total, st.meta->size);
    candidates.push_back({std::move(file), st.meta->size, st.meta->mtime});
  }
  if (candidates.empty() || total <= quota) return;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return older(a.mtime, b.mtime); });
  for (const Candidate& c : candidates) {
    if (total <= quota) break;
    if (::unlink(c.path.c_str()) != 0) continue;
    VELMORA_LOG_DEBUG(kTarget, fmt::format("cache evicted {}", c.path.string()));
    total = c.size > total ? 0 : total - c.size;
  }
}

DownloadResult<DownloadClearSummary> DownloadCache::clear() const {
  if (destructive_operations_blocked()) return std::unexpected(blocked_error());
  auto guard = begin_maintenance(maintenance_limit_);
  if (!guard) return std::unexpected(guard.error());
  if (destructive_operations_blocked()) return std::unexpected(blocked_error());
  std::shared_lock lock(root_mutex_);
  if (!root_.is_absolute()) return std::unexpected(root_error());
  const auto st = lstat_path(root_);
  if (st.error != 0) return std::unexpected(os_error(st.error));
  if (!st.meta) return DownloadClearSummary{};
  if (!st.meta->is_dir()) return std::unexpected(root_error());
  if (auto listing = detail::list_directory(root_); listing.open_error) {
    return std::unexpected(os_error(listing.open_error.value()));
  }
  const ProtectedPaths keep = read_protected();
  TreeWalk walk = walk_tree(root_);
  DownloadClearSummary summary;
  for (const fs::path& file : walk.files) {
    if (keep.contains(file)) {
      summary.protected_files = saturating_add(summary.protected_files, 1);
      continue;
    }
    const auto fst = lstat_path(file);
    if (fst.error != 0) return std::unexpected(os_error(fst.error));
    if (!fst.meta) continue;
    if (::unlink(file.c_str()) != 0) return std::unexpected(os_error(errno));
    summary.removed_bytes = saturating_add(summary.removed_bytes, fst.meta->size);
    summary.removed_files = saturating_add(summary.removed_files, 1);
  }
  auto depth = [](const fs::path& p) { return std::distance(p.begin(), p.end()); };
  std::stable_sort(walk.directories.begin(), walk.directories.end(),
                   [&](const fs::path& a, const fs::path& b) { return depth(a) > depth(b); });
  for (const fs::path& d : walk.directories) {
    if (::rmdir(d.c_str()) != 0) {
      const int e = errno;
      if (e == ENOENT || e == ENOTEMPTY || e == EEXIST) continue;
      return std::unexpected(os_error(e));
    }
  }
  return summary;
}

std::expected<void, DownloadCacheSwitchError> DownloadCache::switch_root(
    const fs::path& new_root,
    const std::function<std::expected<void, std::string>(const fs::path&, const fs::path&)>& migrate) const {
  using K = DownloadCacheSwitchErrorKind;
  if (destructive_operations_blocked()) return std::unexpected(DownloadCacheSwitchError{K::Blocked, {}});
  auto guard = begin_maintenance(maintenance_limit_);
  if (!guard) return std::unexpected(DownloadCacheSwitchError{K::Busy, {}});
  if (destructive_operations_blocked()) return std::unexpected(DownloadCacheSwitchError{K::Blocked, {}});
  std::unique_lock root_lock(root_mutex_);
  if (!new_root.is_absolute()) return std::unexpected(DownloadCacheSwitchError{K::NotAbsolute, {}});
  if (is_filesystem_root(new_root)) return std::unexpected(DownloadCacheSwitchError{K::FilesystemRoot, {}});
  if (ComponentPathEqual{}(new_root, root_)) return std::unexpected(DownloadCacheSwitchError{K::AlreadyActive, {}});
  const auto st = lstat_path(new_root);
  if (st.error != 0) {
    return std::unexpected(DownloadCacheSwitchError{K::Inspect, IoError::from_os(st.error).message()});
  }
  if (st.meta) {
    return std::unexpected(DownloadCacheSwitchError{st.meta->is_link() ? K::SymbolicLink : K::AlreadyExists, {}});
  }
  std::unique_lock set_lock(protected_mutex_);
  ProtectedPaths moved;
  for (const fs::path& p : protected_) {
    auto rest = rest_below(root_, p);
    if (!rest) return std::unexpected(DownloadCacheSwitchError{K::ProtectedOutsideRoot, {}});
    fs::path q = new_root;
    for (const std::string& n : *rest) q /= n;
    moved.insert(std::move(q));
  }
  if (auto r = migrate(root_, new_root); !r) return std::unexpected(DownloadCacheSwitchError{K::Migration, r.error()});
  protected_ = std::move(moved);
  root_ = new_root;
  return {};
}

}  // namespace velmora::storage
