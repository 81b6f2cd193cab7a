#pragma once
// The user's projects as drafts: one directory per draft under
// data_dir()/"projects", named by a draft id, holding "project.velmora" and
// "meta.json". Every operation refuses symbolic links, paths that leave the
// root and directories swapped during the operation; deletion goes through
// a rename to a tombstone so that a half-removed draft is never listed.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/core/io_error.hpp"

namespace velmora::storage {

using core::IoError;
using core::IoErrorKind;
template <typename T>
using IoResult = std::expected<T, IoError>;

inline constexpr std::string_view kProjectFileName = "project.velmora";
inline constexpr std::string_view kMetaFileName = "meta.json";
inline constexpr std::string_view kTombstonePrefix = ".velmora-delete-";
inline constexpr std::string_view kDefaultProjectName = "Untitled project";
inline constexpr std::size_t kMaxMetaBytes = 8192;
inline constexpr std::size_t kMaxNameBytes = 512;

// ---- identity and path safety ----

// data_dir()/"projects", the textual root project paths are built on.
std::filesystem::path root_dir();
// "{milliseconds since the epoch}-{process-wide sequence}" in lowercase hex.
std::string new_id();
bool is_valid_draft_id(std::string_view text);
IoResult<std::string> validate_project_identity(const std::filesystem::path& root,
                                                const std::filesystem::path& project);
IoResult<std::string> draft_id_from_project(const std::filesystem::path& project);
IoResult<std::optional<std::filesystem::path>> canonical_existing_root(const std::filesystem::path& root);
IoResult<std::optional<std::filesystem::path>> canonical_draft_dir(const std::filesystem::path& canonical_root,
                                                                   std::string_view name);
IoResult<void> verify_root_mapping(const std::filesystem::path& root, const std::filesystem::path& expected);
IoResult<bool> safe_project_entry(const std::filesystem::path& draft_dir);
IoResult<void> ensure_safe_meta_entry(const std::filesystem::path& draft_dir);
IoResult<bool> tombstone_and_remove(const std::filesystem::path& canonical_root,
                                    const std::filesystem::path& draft_dir);
IoResult<void> cleanup_tombstone(const std::filesystem::path& canonical_root, const std::filesystem::path& tombstone);
IoResult<void> sync_directory(const std::filesystem::path& dir);

// The path for messages: invalid UTF-8 replaced, cut after 240 characters.
std::string bounded_path(const std::filesystem::path& path);
// "{step}: '{path}'"
IoError path_error(IoErrorKind kind, std::string_view step, const std::filesystem::path& path);
// "{step} '{path}': {error}", of the error's kind.
IoError contextual_error(const IoError& error, std::string_view step, const std::filesystem::path& path);
// "invalid draft project path '{path}': {reason}"
IoError invalid_project_path(const std::filesystem::path& project, std::string_view reason);

// ---- meta file ----

struct DraftMeta {
  std::string name;
};

std::string bounded_project_name(std::string_view name);
// The display name; "Untitled project" whenever the file is unusable.
std::string read_name(const std::filesystem::path& draft_dir);

struct UniqueFile {
  std::filesystem::path path;
  int fd = -1;
};
// ".{prefix}-{pid}-{id}.tmp" in `dir`, created exclusively for writing.
IoResult<UniqueFile> open_unique_file(const std::filesystem::path& dir, std::string_view prefix);

enum class EntryType : std::uint8_t { Regular, Symlink, Directory, Other };

// The file operations the meta replacement runs on, so tests can fail them.
class MetaReplaceFs {
 public:
  MetaReplaceFs() = default;
  MetaReplaceFs(const MetaReplaceFs&) = delete;
  MetaReplaceFs& operator=(const MetaReplaceFs&) = delete;
  virtual ~MetaReplaceFs() = default;
  // Absent as nullopt; the final link not followed.
  virtual IoResult<std::optional<EntryType>> symlink_metadata(const std::filesystem::path& path) = 0;
  virtual IoResult<void> rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual IoResult<void> remove_file(const std::filesystem::path& path) = 0;
};

class StdMetaReplaceFs : public MetaReplaceFs {
 public:
  IoResult<std::optional<EntryType>> symlink_metadata(const std::filesystem::path& path) override;
  IoResult<void> rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  IoResult<void> remove_file(const std::filesystem::path& path) override;
};

IoResult<void> write_meta_in_root(const std::filesystem::path& root, const std::filesystem::path& project,
                                  std::string_view name);
IoResult<void> write_meta_in_root(const std::filesystem::path& root, const std::filesystem::path& project,
                                  std::string_view name, MetaReplaceFs& fs);
IoResult<void> replace_meta_file(const std::filesystem::path& temp, const std::filesystem::path& destination,
                                 MetaReplaceFs& fs);

// ---- the store ----

struct DraftSummary {
  std::string name;
  std::filesystem::path project_path;
  std::chrono::system_clock::time_point modified;  // of the project file
};

struct DraftSlot {
  std::filesystem::path project_path;
  std::filesystem::path root;
  std::filesystem::path draft_dir;
};

// Newest first; leftovers (tombstones, temporary files, directories without a
// project file, links) are skipped.
IoResult<std::vector<DraftSummary>> list_in_root(const std::filesystem::path& root);
std::vector<DraftSummary> list();
IoResult<DraftSlot> create_slot_in_root(const std::filesystem::path& root);
IoResult<std::filesystem::path> create();
// Failures are logged; the caller learns nothing else.
void delete_draft(const std::filesystem::path& project);
void delete_in_root(const std::filesystem::path& root, const std::filesystem::path& project);
void write_meta(const std::filesystem::path& project, std::string_view name);

// "just now", "1 minute ago", "3 hours ago", "2 days ago".
std::string relative_time(std::chrono::system_clock::time_point time, std::chrono::system_clock::time_point now);
std::string relative_time(std::chrono::system_clock::time_point time);

// ---- importing an outside project file ----

// Copies `source` into a new draft and returns its project path; the source
// is only read.
IoResult<std::filesystem::path> import_external(const std::filesystem::path& source);
IoResult<std::filesystem::path> import_in_root(const std::filesystem::path& root, const std::filesystem::path& source);

using MetaWriter = IoResult<void> (*)(const std::filesystem::path& root, const std::filesystem::path& project,
                                      std::string_view name);
// The import after the source is open: `source_fd` is read to its end.
IoResult<std::filesystem::path> import_reader_in_root(const std::filesystem::path& root, int source_fd,
                                                      std::string_view name, MetaWriter write_meta);

}  // namespace velmora::storage
