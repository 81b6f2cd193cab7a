#pragma once
// Templates: a project some of whose clips are marked as slots that the user
// fills with media of their own, with the template's identity and metadata.
// Held in the file "template.velmorat", installed from bundles, counted by
// the gallery and applied to make a new project.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/core/io_error.hpp"
#include "velmora/core/time.hpp"
#include "velmora/models/bundle.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/persist.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/schema.hpp"

namespace velmora::models {

inline constexpr std::string_view kTemplateFileName = "template.velmorat";
inline constexpr std::string_view kTemplateKind = "velmora.template";

// The gallery's shelves, in display and file order.
enum class TemplateCategory : std::uint8_t {
  Trending,
  Travel,
  Lifestyle,
  Birthday,
  Wedding,
  Slideshow,
  Vlog,
  Gaming,
  Business,
  Education,
  Other,
};

struct TemplateMeta {
  std::string name;
  std::optional<std::string> author;
  TemplateCategory category = TemplateCategory::Trending;
  std::vector<std::string> tags;
  std::optional<core::RationalTime> cover;  // the frame shown in the gallery
  std::optional<std::string> description;

  friend bool operator==(const TemplateMeta&, const TemplateMeta&) = default;
};

// How a media file fills a slot: Image for a still, Audio for a file with
// sound and no picture (width 0), Video otherwise.
MediaKind media_kind(const MediaSource& media);

// One file picked to fill a slot, already probed.
struct Pick {
  // Where in the file the slot's clip starts playing, at any rate; none (or
  // a rate with a part <= 0) starts at the beginning.
  std::optional<core::RationalTime> source_in;
  MediaSource media;

  friend bool operator==(const Pick&, const Pick&) = default;
};

struct Template {
  ProjectSchema schema = current_schema();
  TemplateId id;
  TemplateMeta meta;
  Project project;

  // Version 2, kind "velmora.template", no extensions.
  static ProjectSchema current_schema() { return ProjectSchema{2, std::string(kTemplateKind), {}}; }

  // A template of `project` with a new TemplateId. Fails only when the
  // TemplateId counter is exhausted.
  static std::expected<Template, ModelError> from_project(Project project, TemplateMeta meta);

  // The bytes of the template file: the template with the current template
  // schema (extensions dropped), pretty-printed, then "\n". A non-finite
  // number or a text that is not UTF-8 fails with an error of kind Other.
  [[nodiscard]] std::expected<std::string, core::IoError> to_text() const;
  // Replaces the file atomically, like a project file: a failed save leaves
  // the file that was there as it was.
  [[nodiscard]] std::expected<void, core::IoError> save_to_file(const std::filesystem::path& path) const;
  [[nodiscard]] std::expected<void, core::IoError> save_to_file(PersistenceFs& fs,
                                                                const std::filesystem::path& path) const;

  // Parses the text (no legacy envelope), reads the schema, accepts kind
  // "velmora.template" with version 1 or 2 only (else UnsupportedSchema
  // against the current template schema; a bare version number means a
  // project and is refused), reads the record, keeps the schema read, then
  // chooses the project's main track and sorts its lanes.
  static std::expected<Template, ModelError> from_text(std::string_view text);
  static std::expected<Template, ModelError> load_from_file(const std::filesystem::path& path);

  // Every clip carrying a slot mark, tracks in display order (a track the
  // order names twice is visited once).
  [[nodiscard]] std::vector<const Clip*> replaceable_clips() const;
  // The fill slots: the marked clips that take anything but audio only,
  // sorted by (order, clip id).
  [[nodiscard]] std::vector<const Clip*> slots() const;
  [[nodiscard]] std::size_t slot_count() const;

  // A new project (new ProjectId) with the n-th pick playing in the n-th
  // fill slot; slots without a pick keep the template's content. Refusals:
  // PickCountMismatch (more picks than slots), then per pick in order
  // SlotMediaMismatch, SlotRetimed (reversed or speed-ramped slot),
  // SlotTooShort (the media cannot cover the slot from its start point), and
  // the media replacement's own refusals (a freeze-frame slot, a slot on a
  // track that is neither Video nor Audio). A rate or speed with a zero or
  // negative part makes the slot's length unknowable: InvalidParameter.
  // The template is never changed.
  [[nodiscard]] std::expected<Project, ModelError> apply(std::span<const Pick> picks) const;

  friend bool operator==(const Template&, const Template&) = default;
};

namespace template_bundle {

// The finishing step of a bundle installation: loads the staged
// "template.velmorat", makes every media, LUT and Lottie path absolute inside
// the install folder (an absolute path elsewhere or a path with ".." is
// refused, see confine_template_path) and writes the template back. Empty
// paths are left as they are. `loaded`, when given, receives the template as
// written.
std::expected<void, ModelError> finish_template(const StagedBundle& staged, Template* loaded = nullptr);

// Installs the bundle into `directory` (see install) with finish_template as
// its finishing step and returns the installed template, its paths pointing
// into `directory`.
std::expected<Template, ModelError> install_template(const std::filesystem::path& bundle,
                                                     const std::filesystem::path& directory,
                                                     const InstallLimits& limits = {});

}  // namespace template_bundle

}  // namespace velmora::models
