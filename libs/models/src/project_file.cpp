#include "velmora/models/project_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "json/project_json.hpp"
#include "schema_json.hpp"
#include "velmora/core/json.hpp"
#include "velmora/core/log.hpp"

namespace velmora::models::project_file {

namespace json = core::json;

namespace {

ModelError invalid_file(std::string message) { return model_error::InvalidProjectFile{std::move(message)}; }

core::IoError writer_failure(const json::Error& e) {
  return core::IoError::custom(core::IoErrorKind::Other, e.message());
}

class FileFd {
 public:
  explicit FileFd(int fd) : fd_(fd) {}
  FileFd(const FileFd&) = delete;
  FileFd& operator=(const FileFd&) = delete;
  ~FileFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// The parser keeps the last of a repeated member; a file that says two
// things about one field is refused instead. Iterative: nesting is hostile.
std::optional<std::string> first_repeated_key(const json::Value& root) {
  std::vector<const json::Value*> pending{&root};
  while (!pending.empty()) {
    const json::Value* v = pending.back();
    pending.pop_back();
    if (v->is_object()) {
      for (const json::Member& m : v->as_object()) {
        if (m.repeated()) return std::string(m.key());
        pending.push_back(&m.value());
      }
    } else if (v->is_array()) {
      for (const json::Value& e : v->as_array()) pending.push_back(&e);
    }
  }
  return std::nullopt;
}

__extension__ typedef __int128 Wide;

Wide file_end_of(const core::TimeRange& r) { return static_cast<Wide>(r.start.value) + r.duration.value; }

// What the model cannot hold is refused; a transition whose clips are gone
// or no longer touch is dropped (the edit that would prune it never ran),
// and a track missing from the display order is appended, both logged.
std::expected<void, ModelError> check_timeline_as_loaded(Timeline& timeline) {
  const core::Rational rate = timeline.frame_rate;
  if (!rate.is_valid_rate())
    return std::unexpected(invalid_file(fmt::format("timeline frame rate {}/{}", rate.num, rate.den)));
  if (timeline.order.empty() && !timeline.tracks.empty()) return std::unexpected(invalid_file("empty track order"));
  std::vector<TrackId> missing;
  for (auto& [track_id, track] : timeline.tracks) {
    if (std::find(timeline.order.begin(), timeline.order.end(), track_id) == timeline.order.end()) {
      missing.push_back(track_id);
    }
    std::vector<const Clip*> clips;
    for (const auto& [clip_id, clip] : track.clips) {
      if (clip.timeline.start.rate != rate || clip.timeline.duration.rate != rate) {
        return std::unexpected(invalid_file(fmt::format("{} is not at the timeline's rate", clip_id)));
      }
      if (clip.timeline.duration.value > 0) clips.push_back(&clip);
    }
    std::sort(clips.begin(), clips.end(),
              [](const Clip* a, const Clip* b) { return a->timeline.start.value < b->timeline.start.value; });
    for (std::size_t i = 1; i < clips.size(); ++i) {
      if (file_end_of(clips[i - 1]->timeline) > clips[i]->timeline.start.value) {
        return std::unexpected(
            invalid_file(fmt::format("{} overlaps {} on {}", clips[i]->id, clips[i - 1]->id, track_id)));
      }
    }
    for (const Transition& t : track.transitions) {
      if (t.left == t.right) return std::unexpected(invalid_file(fmt::format("transition from {} to itself", t.left)));
    }
    const std::size_t before = track.transitions.size();
    if (track.prune_dead_transitions()) {
      core::log::warn("velmora_models::project_file", "dropped transitions between clips that do not touch",
                      {{"track", track_id.display()}, {"count", before - track.transitions.size()}});
    }
  }
  std::sort(missing.begin(), missing.end());
  for (const TrackId id : missing) {
    core::log::warn("velmora_models::project_file", "appended a track missing from the order",
                    {{"track", id.display()}});
    timeline.order.push_back(id);
  }
  return {};
}

}  // namespace

std::optional<std::string> repeated_key(const json::Value& root) { return first_repeated_key(root); }

std::expected<void, ModelError> check_loaded_timeline(Timeline& timeline) { return check_timeline_as_loaded(timeline); }

void normalize_loaded_timeline(Timeline& timeline) {
  // A repeated entry would have the main-track choice visit one track twice
  // and clear the flag it has just kept.
  std::unordered_set<TrackId> seen;
  std::erase_if(timeline.order, [&](TrackId id) { return !seen.insert(id).second; });
  timeline.designate_main();
  timeline.enforce_lane_zones();
}

std::expected<std::string, core::IoError> read_text_file(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  FileFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return std::unexpected(core::IoError::from_os(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(core::IoError::from_os(errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(core::IoError::from_os(EISDIR));
  // A device or pipe could feed bytes forever.
  if (!S_ISREG(st.st_mode)) {
    return std::unexpected(core::IoError::custom(core::IoErrorKind::InvalidInput, "not a regular file"));
  }
  std::string text;
  if (st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(core::IoError::from_os(errno));
    }
    if (n == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  if (!json::is_valid_utf8(text)) {
    return std::unexpected(core::IoError::custom(core::IoErrorKind::InvalidInput, "file is not valid UTF-8 text"));
  }
  return text;
}

std::expected<std::string, core::IoError> to_text(const Project& project) {
  ProjectSchema schema = ProjectSchema::current();
  schema.extensions = project.schema.extensions;
  std::string bytes;
  bytes.reserve(128);
  json::Writer writer(bytes, json::Layout::Pretty);
  if (auto r = write_project(writer, project, schema); !r) return std::unexpected(writer_failure(r.error()));
  if (auto status = writer.status(); !status) return std::unexpected(writer_failure(status.error()));
  bytes += '\n';
  return bytes;
}

std::expected<void, core::IoError> save_to_file(PersistenceFs& fs, const Project& project,
                                                const std::filesystem::path& path) {
  auto bytes = to_text(project);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return persist_serialized(fs, path, *bytes);
}

std::expected<void, core::IoError> save_to_file(const Project& project, const std::filesystem::path& path) {
  StdPersistenceFs fs;
  return save_to_file(fs, project, path);
}

std::expected<Project, ModelError> from_text(std::string_view text) {
  auto document = json::parse(text);
  if (!document) return std::unexpected(invalid_file(document.error().text()));
  if (auto key = repeated_key(*document)) return std::unexpected(invalid_file(fmt::format("repeated key `{}`", *key)));
  unwrap_legacy_envelope(*document);

  auto schema = read_schema(*document);
  if (!schema) return std::unexpected(invalid_file(schema.error().message()));
  if (schema->kind.empty()) schema->kind = ProjectSchema::current().kind;
  if (auto supported = validate_schema(*schema); !supported) return std::unexpected(std::move(supported.error()));
  // Version 1 reads exactly like version 2: there is no data to migrate.

  auto project = read_project(*document);
  if (!project) return std::unexpected(invalid_file(std::move(project.error()).locate(text).text()));
  project->schema = std::move(*schema);
  if (auto ok = check_loaded_timeline(project->timeline); !ok) return std::unexpected(std::move(ok.error()));
  normalize_loaded_timeline(project->timeline);
  return std::move(*project);
}

std::expected<Project, ModelError> load_from_file(const std::filesystem::path& path) {
  auto text = read_text_file(path);
  if (!text) return std::unexpected(invalid_file(text.error().message()));
  return from_text(*text);
}

}  // namespace velmora::models::project_file
