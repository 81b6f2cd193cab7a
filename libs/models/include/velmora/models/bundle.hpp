#pragma once
// Template bundles: tar archives holding "bundle.json", the template file
// "template.velmorat" and the media under "media/", downloaded by the
// template gallery and unpacked into a directory of the templates cache.
//
// Installation is all-or-nothing. Every entry of the archive is checked
// before anything is written; the entries are then unpacked into a hidden
// directory beside the target, handed to the caller's finishing step, and
// only then renamed into place (replacing an earlier installation whole).
// A refused or failed installation leaves the disk as it was.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>

#include "velmora/models/bundle_manifest.hpp"
#include "velmora/models/error.hpp"

namespace velmora::models::template_bundle {

// The bundle layout this build reads.
inline constexpr std::uint32_t kSupportedFormatVersion = 1;
// The newest project schema this build reads (ProjectSchema::current()).
inline constexpr std::uint32_t kSupportedSchemaVersion = 2;

inline constexpr std::string_view kManifestEntry = "bundle.json";
inline constexpr std::string_view kTemplateEntry = "template.velmorat";
inline constexpr std::string_view kMediaFolder = "media";

// Bounds on what a bundle may unpack, so that a hostile or broken download
// cannot fill the disk or keep the gallery's worker busy.
struct InstallLimits {
  std::uint64_t max_entries = 10'000;
  // The sum of the sizes of every file entry.
  std::uint64_t max_total_bytes = std::uint64_t{4} << 30;
  std::uint64_t max_manifest_bytes = std::uint64_t{1} << 20;
};

// Reads only the bundle's manifest: the first entry whose path is
// "bundle.json". Failures are ModelError::InvalidProjectFile carrying
// "not a template bundle: no bundle.json", "bad bundle manifest: " and the
// reader's message, or the text of the I/O or archive error.
std::expected<BundleManifest, ModelError> read_manifest(const std::filesystem::path& bundle,
                                                        const InstallLimits& limits = {});

// The version checks made before anything is unpacked, in order: the bundle
// format, then the minimum schema version.
std::expected<void, ModelError> check_manifest_versions(const BundleManifest& manifest);

// Where a bundle sits between unpacking and its rename into place.
struct StagedBundle {
  const BundleManifest& manifest;
  // Holds the unpacked entries now.
  std::filesystem::path staging_dir;
  // Where they will be once installed (absolute); paths written into the
  // staged files must point here, not into the staging directory.
  std::filesystem::path install_dir;
};

// Runs on the staged bundle before it is put in place: loading the template,
// making its media paths absolute and writing it back. Its failure abandons
// the installation with that error.
using FinishStep = std::function<std::expected<void, ModelError>(const StagedBundle&)>;

struct InstalledBundle {
  BundleManifest manifest;
  std::filesystem::path directory;      // absolute
  std::filesystem::path template_file;  // directory / "template.velmorat"
};

// Unpacks `bundle` into `directory`, creating missing parents. An existing
// `directory` is replaced whole only when it is empty or holds an earlier
// installation (a "bundle.json"); a folder of other files is refused and left
// alone. Beyond the manifest failures of read_manifest and
// check_manifest_versions it refuses an entry outside the bundle layout, a
// symbolic or hard link ("bundle refused: unsafe entry path \"...\""), a
// device, FIFO or socket entry, and a bundle beyond `limits`. Files are
// written with mode 0666 and directories with 0777 before the umask: no
// owner, permission or setuid/setgid bit of the archive is restored.
std::expected<InstalledBundle, ModelError> install(const std::filesystem::path& bundle,
                                                   const std::filesystem::path& directory,
                                                   const FinishStep& finish = {}, const InstallLimits& limits = {});

// True when a tar entry path belongs to the bundle layout: exactly
// "bundle.json" or "template.velmorat", or "media" followed by plain names.
// Paths are compared by component: repeated and trailing slashes and "."
// after the first component are dropped; a leading "/", "." or ".." and any
// ".." refuse the path.
bool is_bundle_entry_path(std::string_view path);

// The file an installed template refers to by `relative` (a media, LUT or
// Lottie path), kept inside `install_dir`: a relative path made of plain
// names (a leading "./" allowed), or an absolute path that already lies
// inside `install_dir`. Anything that would leave the folder (".." anywhere,
// another absolute path, an empty path) fails with
// ModelError::InvalidProjectFile "template path \"...\" is outside its install folder".
std::expected<std::filesystem::path, ModelError> confine_template_path(const std::filesystem::path& install_dir,
                                                                       const std::filesystem::path& relative);

}  // namespace velmora::models::template_bundle
