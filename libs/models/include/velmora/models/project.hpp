#pragma once
// The project document: identity, name, metadata, the media table and the
// timeline. One owner at a time and no locks; other threads work on copies,
// and copying is deep and keeps every identifier.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "velmora/core/time.hpp"
#include "velmora/models/capabilities.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/schema.hpp"
#include "velmora/models/timeline.hpp"

#if __has_include("velmora/models/metadata.hpp")
#include "velmora/models/metadata.hpp"
#else
namespace velmora::models {
struct ProjectMetadata {
  std::string description;
  std::optional<std::string> author;
  std::string agent_rules;  // the project's own rules for the assistant

  friend bool operator==(const ProjectMetadata&, const ProjectMetadata&) = default;
};
}  // namespace velmora::models
#endif

namespace velmora::models {

class Project : public CapabilityContext {
 public:
  ProjectSchema schema;
  ProjectId id;
  std::string name;
  ProjectMetadata metadata;
  std::unordered_map<MediaId, MediaSource> media;  // the media table
  Timeline timeline;

  Project() = default;

  // An empty project with the current schema and a fresh id. Fails only when
  // the project id counter is exhausted.
  static std::expected<Project, ModelError> create(std::string name, core::Rational frame_rate);

  // ---- media table ----
  // Stores the record under its own id, replacing any record there. Callers
  // look for the file with find_media_by_path first.
  MediaId add_media(MediaSource source);
  [[nodiscard]] const MediaSource* media_source(MediaId id) const;
  // For relinking in place; the id must stay as it is.
  [[nodiscard]] MediaSource* media_source_mut(MediaId id);
  // Every (id, record) pair, unordered.
  [[nodiscard]] const std::unordered_map<MediaId, MediaSource>& media_iter() const { return media; }
  // The first record whose path names the same file (paths_refer_to_same_file).
  [[nodiscard]] std::optional<MediaId> find_media_by_path(std::string_view path) const;
  // MediaInUse while any clip plays it (tested first, even for an unknown
  // id), else UnknownMedia when absent; returns the record for undo.
  std::expected<MediaSource, ModelError> remove_media(MediaId id);

  // ---- what clip capabilities read ----
  [[nodiscard]] std::optional<MediaFacts> media_facts(MediaId id) const override;
  [[nodiscard]] bool detached_to_audio_lane(ClipId clip) const override;
  // The capability flags of a clip on the timeline, or nothing when absent.
  [[nodiscard]] std::optional<ClipCapabilities> capabilities_of(ClipId clip) const;

  friend bool operator==(const Project& a, const Project& b) {
    return a.schema == b.schema && a.id == b.id && a.name == b.name && a.metadata == b.metadata &&
           a.media == b.media && a.timeline == b.timeline;
  }
};

}  // namespace velmora::models
