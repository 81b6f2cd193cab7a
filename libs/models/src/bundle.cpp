#include "velmora/models/bundle.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "velmora/core/atomic_file.hpp"
#include "velmora/core/io_error.hpp"

namespace velmora::models::template_bundle {
namespace {

namespace fs = std::filesystem;

// The archive is streamed through a buffer of this size; no entry but the
// manifest is held in memory.
constexpr std::size_t kReadBuffer = 8 * 1024;
constexpr std::size_t kCopyBuffer = 64 * 1024;

ModelError invalid_bundle(std::string message) { return model_error::InvalidProjectFile{std::move(message)}; }
ModelError os_failure(int error) { return invalid_bundle(core::IoError::from_os(error).message()); }
ModelError unsafe_path(std::string_view path) {
  return invalid_bundle(fmt::format("bundle refused: unsafe entry path {:?}", path));
}

// ---- entry paths, compared by component ----

enum class Part : std::uint8_t { Root, Current, Parent, Name };
struct Component {
  Part part;
  std::string_view name;
  friend bool operator==(const Component&, const Component&) = default;
};

// Splits like a path parser: a leading '/' is the root, repeated slashes and
// a trailing slash vanish, and "." survives only as the very first component
// of a relative path.
std::vector<Component> path_components(std::string_view path) {
  std::vector<Component> out;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    out.push_back({Part::Root, "/"});
    while (i < path.size() && path[i] == '/') ++i;
  }
  const bool relative = out.empty();
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view segment = path.substr(i, j - i);
    if (segment == ".") {
      if (relative && i == 0) out.push_back({Part::Current, segment});
    } else if (segment == "..") {
      out.push_back({Part::Parent, segment});
    } else if (!segment.empty()) {
      out.push_back({Part::Name, segment});
    }
    i = j + 1;
  }
  return out;
}

bool is_manifest_path(std::string_view path) {
  const auto parts = path_components(path);
  return parts.size() == 1 && parts[0] == Component{Part::Name, kManifestEntry};
}

// ---- file descriptors and archives ----

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  // Closes now and reports the close's own failure (a delayed write error).
  std::expected<void, ModelError> close() {
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return std::unexpected(os_failure(errno));
    return {};
  }

 private:
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

ModelError archive_failure(archive* a) {
  const char* text = archive_error_string(a);
  if (text != nullptr && *text != '\0') return invalid_bundle(text);
  const int error = archive_errno(a);
  if (error != 0) return os_failure(error);
  return invalid_bundle("unreadable archive");
}

// One sequential pass over the bundle's tar entries.
class TarReader {
 public:
  static std::expected<TarReader, ModelError> open(const fs::path& bundle) {
    Fd fd(::open(bundle.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
      return std::unexpected(invalid_bundle(
          fmt::format("cannot open bundle {:?}: {}", bundle.string(), core::IoError::from_os(errno).message())));
    }
    std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
    if (!a) return std::unexpected(os_failure(ENOMEM));
    // Plain tar in any of its variants (ustar, pax, GNU); no compression.
    archive_read_support_format_tar(a.get());
    if (archive_read_open_fd(a.get(), fd.get(), kReadBuffer) != ARCHIVE_OK) {
      return std::unexpected(archive_failure(a.get()));
    }
    return TarReader(std::move(fd), std::move(a));
  }

  // The next entry, nullptr after the last one.
  std::expected<archive_entry*, ModelError> next() {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(archive_.get(), &entry);
    if (status == ARCHIVE_EOF) return nullptr;
    if ((status == ARCHIVE_OK || status == ARCHIVE_WARN) && entry != nullptr) return entry;
    return std::unexpected(archive_failure(archive_.get()));
  }

  // Reads the current entry's next bytes; 0 at its end.
  std::expected<std::size_t, ModelError> read(char* buffer, std::size_t size) {
    const la_ssize_t n = archive_read_data(archive_.get(), buffer, size);
    if (n < 0) return std::unexpected(archive_failure(archive_.get()));
    return static_cast<std::size_t>(n);
  }

 private:
  TarReader(Fd fd, std::unique_ptr<archive, ArchiveFree> a) : fd_(std::move(fd)), archive_(std::move(a)) {}

  Fd fd_;  // declared first: the archive goes before the descriptor it reads
  std::unique_ptr<archive, ArchiveFree> archive_;
};

std::expected<std::string_view, ModelError> entry_path(archive_entry* entry) {
  const char* path = archive_entry_pathname(entry);
  if (path == nullptr) return std::unexpected(invalid_bundle("bundle refused: entry path cannot be read"));
  return std::string_view(path);
}

// ---- bounds ----

class Tally {
 public:
  explicit Tally(const InstallLimits& limits) : limits_(limits) {}

  std::expected<void, ModelError> add_entry() {
    if (++entries_ > limits_.max_entries) {
      return std::unexpected(invalid_bundle(fmt::format("bundle refused: more than {} entries", limits_.max_entries)));
    }
    return {};
  }
  std::expected<void, ModelError> add_bytes(std::uint64_t n) {
    // bytes_ never passes the bound, so the subtraction cannot wrap.
    if (n > limits_.max_total_bytes - bytes_) {
      return std::unexpected(
          invalid_bundle(fmt::format("bundle refused: files larger than {} bytes in total", limits_.max_total_bytes)));
    }
    bytes_ += n;
    return {};
  }

 private:
  const InstallLimits& limits_;
  std::uint64_t entries_ = 0;
  std::uint64_t bytes_ = 0;
};

// Path first, then the kind: links never get written, whatever they are
// called, and nothing but plain files and directories is unpacked.
std::expected<void, ModelError> check_entry(archive_entry* entry, std::string_view path) {
  if (!is_bundle_entry_path(path)) return std::unexpected(unsafe_path(path));
  const auto type = archive_entry_filetype(entry);
  if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr || type == AE_IFLNK) {
    return std::unexpected(unsafe_path(path));
  }
  if (type != AE_IFREG && type != AE_IFDIR) {
    return std::unexpected(invalid_bundle(fmt::format("bundle refused: special file entry {:?}", path)));
  }
  return {};
}

std::uint64_t declared_size(archive_entry* entry) {
  if (archive_entry_filetype(entry) != AE_IFREG || !archive_entry_size_is_set(entry)) return 0;
  const la_int64_t size = archive_entry_size(entry);
  return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

// An entry's path by its components, so "media//a" and "media/a/" name the
// same thing as "media/a".
std::string entry_key(std::string_view path) {
  std::string key;
  for (const Component& c : path_components(path)) {
    if (!key.empty()) key += '/';
    key += c.name;
  }
  return key;
}

// Every entry checked without writing anything: a refusal found here leaves
// the disk untouched. A repeated name is refused: the manifest read first
// must be the one installed, and a later file must not replace a checked one.
std::expected<void, ModelError> check_all_entries(const fs::path& bundle, const InstallLimits& limits) {
  auto reader = TarReader::open(bundle);
  if (!reader) return std::unexpected(std::move(reader.error()));
  Tally tally(limits);
  std::unordered_set<std::string> seen;
  for (;;) {
    auto entry = reader->next();
    if (!entry) return std::unexpected(std::move(entry.error()));
    if (*entry == nullptr) return {};
    if (auto r = tally.add_entry(); !r) return r;
    auto path = entry_path(*entry);
    if (!path) return std::unexpected(std::move(path.error()));
    if (auto r = check_entry(*entry, *path); !r) return r;
    if (!seen.insert(entry_key(*path)).second) {
      return std::unexpected(invalid_bundle(fmt::format("bundle refused: repeated entry {:?}", *path)));
    }
    if (auto r = tally.add_bytes(declared_size(*entry)); !r) return r;
  }
}

// ---- writing the staged tree ----

// Opens (creating when missing) each directory of `names` below `root`,
// never following a symbolic link, and returns the innermost one.
std::expected<Fd, ModelError> open_dirs(int root, std::span<const std::string_view> names) {
  Fd current;
  int at = root;
  for (const std::string_view name : names) {
    const std::string n(name);
    if (::mkdirat(at, n.c_str(), 0777) != 0 && errno != EEXIST) return std::unexpected(os_failure(errno));
    Fd next(::openat(at, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) return std::unexpected(os_failure(errno));
    current = std::move(next);
    at = current.get();
  }
  if (!current.valid()) {
    Fd dup(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!dup.valid()) return std::unexpected(os_failure(errno));
    return dup;
  }
  return current;
}

ModelError io_failure(const core::IoError& error) { return invalid_bundle(error.message()); }

// A new file in the staging tree, written and synced before the tree is
// renamed into place, so that a crash never leaves an installation of empty
// files. An entry the archive repeats replaces the earlier one.
std::expected<core::AtomicFile, ModelError> create_staged_file(core::FileOps& ops, int parent, std::string_view name) {
  const core::PathAt path(parent, std::string(name));
  const auto this_name = [&]() -> std::expected<core::PathAt, core::IoError> { return path; };
  // Mode 0666 before the umask: the archive's owner, permission, setuid and
  // setgid bits are never restored.
  auto file = core::AtomicFile::create(ops, this_name, 1, 0666);
  if (file) return std::move(*file);
  if (file.error().kind() != core::IoErrorKind::AlreadyExists) return std::unexpected(io_failure(file.error()));
  auto status = ops.inspect(path);
  if (status && status->type == core::FileType::Directory) return std::unexpected(os_failure(EISDIR));
  if (auto removed = ops.remove_file(path); !removed) return std::unexpected(io_failure(removed.error()));
  auto again = core::AtomicFile::create(ops, this_name, 1, 0666);
  if (!again) return std::unexpected(io_failure(again.error()));
  return std::move(*again);
}

std::expected<void, ModelError> write_entry(TarReader& reader, archive_entry* entry, std::string_view path, int root,
                                            Tally& tally) {
  std::vector<std::string_view> names;
  for (const Component& c : path_components(path)) names.push_back(c.name);
  if (archive_entry_filetype(entry) == AE_IFDIR) {
    auto dir = open_dirs(root, names);
    if (!dir) return std::unexpected(std::move(dir.error()));
    return {};
  }
  auto parent = open_dirs(root, std::span(names).first(names.size() - 1));
  if (!parent) return std::unexpected(std::move(parent.error()));
  core::PosixFileOps ops;
  auto file = create_staged_file(ops, parent->get(), names.back());
  if (!file) return std::unexpected(std::move(file.error()));
  std::vector<char> buffer(kCopyBuffer);
  for (;;) {
    auto n = reader.read(buffer.data(), buffer.size());
    if (!n) return std::unexpected(std::move(n.error()));
    if (*n == 0) break;
    // Counted as written, not as declared: a header cannot lie its way past
    // the bound.
    if (auto r = tally.add_bytes(*n); !r) return r;
    if (auto r = file->write(std::string_view(buffer.data(), *n)); !r) return std::unexpected(io_failure(r.error()));
  }
  if (auto r = file->sync(); !r) return std::unexpected(io_failure(r.error()));
  if (auto r = file->keep(); !r) return std::unexpected(io_failure(r.error()));
  return {};
}

// The directories of the staged tree, so that their entries are on the
// device before the tree is renamed into place.
std::expected<void, ModelError> sync_tree(const fs::path& staging) {
  core::PosixFileOps ops;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
    if (auto r = ops.sync_directory(it->path()); !r) return std::unexpected(io_failure(r.error()));
  }
  if (ec) return std::unexpected(os_failure(ec.value()));
  if (auto r = ops.sync_directory(staging); !r) return std::unexpected(io_failure(r.error()));
  return {};
}

std::expected<void, ModelError> unpack(const fs::path& bundle, const fs::path& staging, const InstallLimits& limits) {
  auto reader = TarReader::open(bundle);
  if (!reader) return std::unexpected(std::move(reader.error()));
  Fd root(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root.valid()) return std::unexpected(os_failure(errno));
  Tally tally(limits);
  for (;;) {
    auto entry = reader->next();
    if (!entry) return std::unexpected(std::move(entry.error()));
    if (*entry == nullptr) return {};
    // Checked again: the file may have changed since the first pass.
    if (auto r = tally.add_entry(); !r) return r;
    auto path = entry_path(*entry);
    if (!path) return std::unexpected(std::move(path.error()));
    if (auto r = check_entry(*entry, *path); !r) return r;
    if (auto r = write_entry(*reader, *entry, *path, root.get(), tally); !r) {
      // The file system's own words name no file: say which entry it was.
      const auto* failure = r.error().get_if<model_error::InvalidProjectFile>();
      if (failure == nullptr || failure->message.starts_with("bundle refused")) return r;
      return std::unexpected(invalid_bundle(fmt::format("bundle refused: entry {:?}: {}", *path, failure->message)));
    }
  }
}

// ---- placing the staged tree ----

std::string unique_suffix() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  return fmt::format("{}-{:016x}", ::getpid(), random());
}

// A hidden sibling name; the target's name is cut short so the result stays
// a valid file name.
fs::path sibling_name(const fs::path& target, std::string_view role) {
  std::string name = target.filename().string().substr(0, 64);
  return target.parent_path() / fmt::format(".{}.{}-{}", name, role, unique_suffix());
}

std::expected<fs::path, ModelError> make_staging_dir(const fs::path& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path staging = sibling_name(target, "staging");
    if (::mkdir(staging.c_str(), 0777) == 0) return staging;
    if (errno != EEXIST) return std::unexpected(os_failure(errno));
  }
  return std::unexpected(os_failure(EEXIST));
}

// Creates the missing ancestors of `dir` and `dir` itself, noting each one
// made so a failed installation can take them away again.
std::expected<void, ModelError> create_dirs(const fs::path& dir, std::vector<fs::path>& created) {
  std::vector<fs::path> missing;
  for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return std::unexpected(os_failure(ENOTDIR));
      break;
    }
    if (errno != ENOENT) return std::unexpected(os_failure(errno));
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) == 0) {
      created.push_back(*it);
      continue;
    }
    struct stat st {};
    if (errno == EEXIST && ::stat(it->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return std::unexpected(os_failure(errno));
  }
  return {};
}

bool exists_no_follow(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// Puts the staged tree at `target`. An earlier installation is swapped out
// in one step where the file system allows it and is then left at `staging`
// for the caller to remove; otherwise it is moved aside first and moved back
// should the second rename fail.
std::expected<void, ModelError> put_in_place(const fs::path& staging, const fs::path& target) {
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
  int error = errno;
  if (error == EEXIST) {
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return {};
    error = errno;
  }
  if (error != EINVAL && error != ENOSYS) return std::unexpected(os_failure(error));

  if (!exists_no_follow(target)) {
    if (::rename(staging.c_str(), target.c_str()) != 0) return std::unexpected(os_failure(errno));
    return {};
  }
  fs::path aside = sibling_name(target, "replaced");
  if (::rename(target.c_str(), aside.c_str()) != 0) return std::unexpected(os_failure(errno));
  if (::rename(staging.c_str(), target.c_str()) != 0) {
    error = errno;
    ::rename(aside.c_str(), target.c_str());
    return std::unexpected(os_failure(error));
  }
  // The old tree goes where the caller cleans up.
  if (::rename(aside.c_str(), staging.c_str()) != 0) {
    std::error_code ignored;
    fs::remove_all(aside, ignored);
  }
  return {};
}

// Takes away what a failed installation made: the staging tree always (after
// a successful one it holds the replaced installation, if any), and the
// parent directories created for it unless the installation succeeded.
class Leftovers {
 public:
  Leftovers() = default;
  Leftovers(const Leftovers&) = delete;
  Leftovers& operator=(const Leftovers&) = delete;
  ~Leftovers() {
    std::error_code ignored;
    if (!staging.empty()) fs::remove_all(staging, ignored);
    if (keep_parents) return;
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) ::rmdir(it->c_str());
  }

  fs::path staging;
  std::vector<fs::path> parents;
  bool keep_parents = false;
};

// What may stand at the target before an installation replaces it whole:
// nothing, a link (only the link goes), an empty directory, or an earlier
// installation, known by its manifest. Anything else is someone's data.
std::expected<void, ModelError> check_replaceable(const fs::path& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return std::unexpected(os_failure(errno));
  }
  if (S_ISLNK(st.st_mode)) return {};
  if (!S_ISDIR(st.st_mode)) return std::unexpected(os_failure(EEXIST));
  struct stat manifest {};
  if (::lstat((target / kManifestEntry).c_str(), &manifest) == 0 && S_ISREG(manifest.st_mode)) return {};
  std::error_code ec;
  const bool empty = fs::is_empty(target, ec);
  if (ec) return std::unexpected(os_failure(ec.value()));
  if (empty) return {};
  return std::unexpected(
      invalid_bundle(fmt::format("bundle refused: {:?} holds files of another kind than a template", target.string())));
}

std::expected<fs::path, ModelError> resolve_target(const fs::path& directory) {
  std::error_code ec;
  fs::path target = fs::absolute(directory, ec);
  if (ec) return std::unexpected(os_failure(ec.value()));
  target = target.lexically_normal();
  if (!target.has_filename()) target = target.parent_path();
  if (!target.has_filename() || target.filename() == "." || target.filename() == "..") {
    return std::unexpected(invalid_bundle(fmt::format("bundle refused: cannot install into {:?}", directory.string())));
  }
  return target;
}

}  // namespace

bool is_bundle_entry_path(std::string_view path) {
  const auto parts = path_components(path);
  if (parts.empty()) return false;
  for (const Component& c : parts) {
    if (c.part != Part::Name) return false;
  }
  if (parts.size() == 1 && (parts[0].name == kManifestEntry || parts[0].name == kTemplateEntry)) return true;
  return parts[0].name == kMediaFolder;
}

std::expected<BundleManifest, ModelError> read_manifest(const fs::path& bundle, const InstallLimits& limits) {
  auto reader = TarReader::open(bundle);
  if (!reader) return std::unexpected(std::move(reader.error()));
  Tally tally(limits);
  for (;;) {
    auto entry = reader->next();
    if (!entry) return std::unexpected(std::move(entry.error()));
    if (*entry == nullptr) return std::unexpected(invalid_bundle("not a template bundle: no bundle.json"));
    if (auto r = tally.add_entry(); !r) return std::unexpected(std::move(r.error()));
    auto path = entry_path(*entry);
    if (!path) return std::unexpected(std::move(path.error()));
    if (!is_manifest_path(*path)) continue;

    const std::string too_large =
        fmt::format("bad bundle manifest: bundle.json is larger than {} bytes", limits.max_manifest_bytes);
    if (declared_size(*entry) > limits.max_manifest_bytes) return std::unexpected(invalid_bundle(too_large));
    std::string text;
    std::array<char, kReadBuffer> buffer{};
    for (;;) {
      auto n = reader->read(buffer.data(), buffer.size());
      if (!n) return std::unexpected(std::move(n.error()));
      if (*n == 0) break;
      if (*n > limits.max_manifest_bytes - text.size()) return std::unexpected(invalid_bundle(too_large));
      text.append(buffer.data(), *n);
    }
    auto manifest = parse_manifest(text);
    if (!manifest) return std::unexpected(invalid_bundle("bad bundle manifest: " + manifest.error().text()));
    return std::move(*manifest);
  }
}

std::expected<void, ModelError> check_manifest_versions(const BundleManifest& manifest) {
  if (manifest.format_version > kSupportedFormatVersion) {
    return std::unexpected(invalid_bundle(fmt::format("bundle format v{} is newer than this build supports (v{})",
                                                      manifest.format_version, kSupportedFormatVersion)));
  }
  if (manifest.min_schema_version > kSupportedSchemaVersion) {
    return std::unexpected(
        invalid_bundle(fmt::format("template requires a newer Velmora (schema v{}, this build supports v{})",
                                   manifest.min_schema_version, kSupportedSchemaVersion)));
  }
  return {};
}

std::expected<InstalledBundle, ModelError> install(const fs::path& bundle, const fs::path& directory,
                                                   const FinishStep& finish, const InstallLimits& limits) {
  auto manifest = read_manifest(bundle, limits);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  if (auto r = check_manifest_versions(*manifest); !r) return std::unexpected(std::move(r.error()));
  if (auto r = check_all_entries(bundle, limits); !r) return std::unexpected(std::move(r.error()));

  auto target = resolve_target(directory);
  if (!target) return std::unexpected(std::move(target.error()));
  if (auto r = check_replaceable(*target); !r) return std::unexpected(std::move(r.error()));

  Leftovers leftovers;
  if (auto r = create_dirs(target->parent_path(), leftovers.parents); !r) return std::unexpected(std::move(r.error()));
  auto staging = make_staging_dir(*target);
  if (!staging) return std::unexpected(std::move(staging.error()));
  leftovers.staging = *staging;

  if (auto r = unpack(bundle, *staging, limits); !r) return std::unexpected(std::move(r.error()));
  if (finish) {
    if (auto r = finish(StagedBundle{*manifest, *staging, *target}); !r) return std::unexpected(std::move(r.error()));
  }
  if (auto r = sync_tree(*staging); !r) return std::unexpected(std::move(r.error()));
  if (auto r = put_in_place(*staging, *target); !r) return std::unexpected(std::move(r.error()));
  leftovers.keep_parents = true;
  // The rename itself, on the device; the installation stands either way.
  core::PosixFileOps ops;
  if (auto r = ops.sync_directory(target->parent_path()); !r) return std::unexpected(io_failure(r.error()));
  return InstalledBundle{std::move(*manifest), *target, *target / kTemplateEntry};
}

std::expected<fs::path, ModelError> confine_template_path(const fs::path& install_dir, const fs::path& relative) {
  const std::string text = relative.string();
  auto refuse = [&] {
    return std::unexpected(invalid_bundle(fmt::format("template path {:?} is outside its install folder", text)));
  };
  const auto parts = path_components(text);
  if (parts.empty()) return refuse();

  std::error_code ec;
  fs::path base = fs::absolute(install_dir, ec);
  if (ec) return std::unexpected(os_failure(ec.value()));
  base = base.lexically_normal();
  if (!base.has_filename()) base = base.parent_path();

  std::size_t i = 0;
  if (parts[0].part == Part::Root) {
    // Already absolute (a template written back by an installation): it must
    // name something below the folder.
    const std::string base_text = base.string();
    const auto base_parts = path_components(base_text);
    if (parts.size() <= base_parts.size()) return refuse();
    for (; i < base_parts.size(); ++i) {
      if (parts[i] != base_parts[i]) return refuse();
    }
  } else if (parts[0].part == Part::Current) {
    i = 1;
  }
  if (i == parts.size()) return refuse();
  fs::path out = base;
  for (; i < parts.size(); ++i) {
    if (parts[i].part != Part::Name) return refuse();
    out /= parts[i].name;
  }
  return out;
}

}  // namespace velmora::models::template_bundle
