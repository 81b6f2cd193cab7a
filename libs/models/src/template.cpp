#include "velmora/models/template.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "json/template_json.hpp"
#include "schema_json.hpp"
#include "velmora/core/json.hpp"
#include "velmora/models/project_file.hpp"

namespace velmora::models {

namespace json = core::json;
namespace fs = std::filesystem;

namespace {

__extension__ typedef __int128 i128;

ModelError invalid_template(std::string message) { return model_error::InvalidProjectFile{std::move(message)}; }

// The slot's length in frames of the media: d * F.den * s.num * M.num over
// F.num * s.den * M.den, rounded up, at least 1. Exact in 128 bits; a length
// too large for any media is one no media can cover.
std::expected<std::int64_t, ModelError> source_length(const Clip& slot, core::Rational timeline_rate,
                                                      core::Rational media_rate) {
  const i128 divisor = i128{timeline_rate.num} * slot.speed.den * media_rate.den;
  if (divisor <= 0) {
    return std::unexpected(ModelError::invalid_parameter(
        fmt::format("template slot {} cannot be filled: a frame rate or speed has a zero or negative part", slot.id)));
  }
  i128 numerator = slot.timeline.duration.value;
  for (const std::int32_t factor : {timeline_rate.den, slot.speed.num, media_rate.num}) {
    if (__builtin_mul_overflow(numerator, i128{factor}, &numerator)) {
      return std::unexpected(ModelError(model_error::SlotTooShort{slot.id}));
    }
  }
  // Euclidean quotient, then up by one for a remainder.
  i128 quotient = numerator / divisor;
  i128 remainder = numerator % divisor;
  if (remainder < 0) {
    quotient -= 1;
    remainder += divisor;
  }
  if (remainder != 0) quotient += 1;
  if (quotient > std::numeric_limits<std::int64_t>::max()) {
    return std::unexpected(ModelError(model_error::SlotTooShort{slot.id}));
  }
  return std::max<std::int64_t>(static_cast<std::int64_t>(quotient), 1);
}

// Points a slot clip at a media record of the project, nothing else on the
// clip changing. Checks as replacing a clip's media does, in its order.
std::expected<void, ModelError> replace_slot_media(Project& project, ClipId clip_id, MediaId media_id,
                                                   const core::TimeRange& range) {
  const std::optional<TrackId> track_id = project.timeline.track_of(clip_id);
  Clip* clip = project.timeline.clip_mut(clip_id);
  if (!track_id || clip == nullptr) return std::unexpected(ModelError(model_error::UnknownClip{clip_id}));
  const Track* track = project.timeline.track(*track_id);
  if (track == nullptr) return std::unexpected(ModelError(model_error::UnknownTrack{*track_id}));
  if (clip->freeze_frame) {
    return std::unexpected(ModelError::invalid_parameter("cannot replace the media of a freeze-frame clip"));
  }
  const MediaSource* media = project.media_source(media_id);
  if (media == nullptr) return std::unexpected(ModelError(model_error::UnknownMedia{media_id}));
  if (range.start.rate != media->frame_rate) {
    return std::unexpected(ModelError::rate_mismatch(media->frame_rate, range.start.rate));
  }
  if (range.duration.value <= 0) return std::unexpected(ModelError::invalid_time_range());
  const i128 end = i128{range.start.value} + range.duration.value;
  if (range.start.value < 0 || (!media->is_image && end > media->duration.value)) {
    return std::unexpected(ModelError(model_error::SourceOutOfBounds{}));
  }
  if (track->kind != TrackKind::Video && track->kind != TrackKind::Audio) {
    return std::unexpected(ModelError(model_error::TrackKindMismatch{*track_id, track->kind}));
  }
  clip->content = ClipSource::Media{media_id, range};
  return {};
}

}  // namespace

MediaKind media_kind(const MediaSource& media) {
  if (media.is_image) return MediaKind::Image;
  if (media.width == 0 && media.has_audio) return MediaKind::Audio;
  return MediaKind::Video;
}

std::expected<Template, ModelError> Template::from_project(Project project, TemplateMeta meta) {
  auto id = TemplateId::next();
  if (!id) return std::unexpected(std::move(id.error()));
  Template t;
  t.schema = current_schema();
  t.id = *id;
  t.meta = std::move(meta);
  t.project = std::move(project);
  return t;
}

std::expected<std::string, core::IoError> Template::to_text() const {
  std::string bytes;
  bytes.reserve(128);
  json::Writer writer(bytes, json::Layout::Pretty);
  auto failure = [](const json::Error& e) { return core::IoError::custom(core::IoErrorKind::Other, e.message()); };
  if (auto r = write_template(writer, *this, current_schema()); !r) return std::unexpected(failure(r.error()));
  if (auto status = writer.status(); !status) return std::unexpected(failure(status.error()));
  bytes += '\n';
  return bytes;
}

std::expected<void, core::IoError> Template::save_to_file(PersistenceFs& fs, const fs::path& path) const {
  auto bytes = to_text();
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return persist_serialized(fs, path, *bytes);
}

std::expected<void, core::IoError> Template::save_to_file(const fs::path& path) const {
  StdPersistenceFs fs;
  return save_to_file(fs, path);
}

std::expected<Template, ModelError> Template::from_text(std::string_view text) {
  auto document = json::parse(text);
  if (!document) return std::unexpected(invalid_template(document.error().text()));
  if (auto key = project_file::repeated_key(*document)) {
    return std::unexpected(invalid_template(fmt::format("repeated key `{}`", *key)));
  }
  auto schema = read_schema(*document);
  if (!schema) return std::unexpected(invalid_template(schema.error().message()));
  if (schema->kind != kTemplateKind || (schema->version != 1 && schema->version != 2)) {
    return std::unexpected(ModelError(model_error::UnsupportedSchema{std::move(*schema), current_schema()}));
  }
  auto t = read_template(*document);
  if (!t) return std::unexpected(invalid_template(std::move(t.error()).locate(text).text()));
  t->schema = std::move(*schema);
  if (auto ok = project_file::check_loaded_timeline(t->project.timeline); !ok) return std::unexpected(ok.error());
  project_file::normalize_loaded_timeline(t->project.timeline);
  return std::move(*t);
}

std::expected<Template, ModelError> Template::load_from_file(const fs::path& path) {
  auto text = project_file::read_text_file(path);
  if (!text) return std::unexpected(invalid_template(text.error().message()));
  return from_text(*text);
}

std::vector<const Clip*> Template::replaceable_clips() const {
  std::vector<const Clip*> out;
  std::unordered_set<TrackId> visited;
  for (const TrackId track_id : project.timeline.order) {
    const Track* track = project.timeline.track(track_id);
    if (track == nullptr || !visited.insert(track_id).second) continue;
    for (const auto& [clip_id, clip] : track->clips) {
      if (clip.replaceable) out.push_back(&clip);
    }
  }
  return out;
}

std::vector<const Clip*> Template::slots() const {
  std::vector<const Clip*> out = replaceable_clips();
  std::erase_if(out, [](const Clip* c) { return c->replaceable->accepts == SlotMedia::AudioOnly; });
  std::stable_sort(out.begin(), out.end(), [](const Clip* a, const Clip* b) {
    if (a->replaceable->order != b->replaceable->order) return a->replaceable->order < b->replaceable->order;
    return a->id < b->id;
  });
  return out;
}

std::size_t Template::slot_count() const { return slots().size(); }

std::expected<Project, ModelError> Template::apply(std::span<const Pick> picks) const {
  const std::vector<const Clip*> fill = slots();
  if (picks.size() > fill.size()) {
    return std::unexpected(ModelError(model_error::PickCountMismatch{picks.size(), fill.size()}));
  }
  auto project_id = ProjectId::next();
  if (!project_id) return std::unexpected(std::move(project_id.error()));
  Project out = project;
  out.id = *project_id;

  for (std::size_t i = 0; i < picks.size(); ++i) {
    const Clip& slot = *fill[i];
    const Pick& pick = picks[i];
    if (auto fits = slot.replaceable->check_media(slot.id, media_kind(pick.media)); !fits) {
      return std::unexpected(std::move(fits.error()));
    }
    const float* speed_curve = slot.speed_curve.constant_value();
    if (slot.reversed || speed_curve == nullptr || *speed_curve != 1.0F) {
      return std::unexpected(ModelError(model_error::SlotRetimed{slot.id}));
    }
    const core::Rational media_rate = pick.media.frame_rate;
    auto length = source_length(slot, out.timeline.frame_rate, media_rate);
    if (!length) return std::unexpected(std::move(length.error()));
    // resample gives 0 when either rate has a part <= 0.
    const std::int64_t start = pick.source_in ? core::resample(*pick.source_in, media_rate).value : 0;
    if (start < 0) return std::unexpected(ModelError(model_error::SlotTooShort{slot.id}));
    if (!pick.media.is_image && i128{start} + *length > pick.media.duration.value) {
      return std::unexpected(ModelError(model_error::SlotTooShort{slot.id}));
    }
    const MediaId media_id = out.add_media(pick.media);
    const core::TimeRange source{{start, media_rate}, {*length, media_rate}};
    if (auto filled = replace_slot_media(out, slot.id, media_id, source); !filled) {
      return std::unexpected(std::move(filled.error()));
    }
  }
  return out;
}

namespace template_bundle {

std::expected<void, ModelError> finish_template(const StagedBundle& staged, Template* loaded) {
  const fs::path file = staged.staging_dir / kTemplateFileName;
  auto t = Template::load_from_file(file);
  if (!t) return std::unexpected(std::move(t.error()));

  auto confine = [&](std::string& path) -> std::expected<void, ModelError> {
    if (path.empty()) return {};
    auto inside = confine_template_path(staged.install_dir, path);
    if (!inside) return std::unexpected(std::move(inside.error()));
    path = inside->string();
    return {};
  };
  for (auto& [media_id, media] : t->project.media) {
    if (auto r = confine(media.path); !r) return r;
  }
  for (auto& [track_id, track] : t->project.timeline.tracks) {
    for (auto& [clip_id, clip] : track.clips) {
      if (clip.lut) {
        if (auto r = confine(clip.lut->path); !r) return r;
      }
      if (Generator* g = clip.content.generator()) {
        if (auto* lottie = g->get_if<Generator::Lottie>()) {
          if (auto r = confine(lottie->path); !r) return r;
        }
      }
    }
  }

  if (auto saved = t->save_to_file(file); !saved) return std::unexpected(invalid_template(saved.error().message()));
  t->schema = Template::current_schema();
  if (loaded != nullptr) *loaded = std::move(*t);
  return {};
}

std::expected<Template, ModelError> install_template(const fs::path& bundle, const fs::path& directory,
                                                     const InstallLimits& limits) {
  Template installed;
  auto done = install(
      bundle, directory, [&](const StagedBundle& staged) { return finish_template(staged, &installed); }, limits);
  if (!done) return std::unexpected(std::move(done.error()));
  return installed;
}

}  // namespace template_bundle

}  // namespace velmora::models
