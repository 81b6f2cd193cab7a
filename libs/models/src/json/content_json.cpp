#include "json/content_json.hpp"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "json/generator_json.hpp"
#include "json_forms.hpp"

namespace velmora::models {

namespace json = core::json;

namespace {

constexpr std::array<std::string_view, 2> kClipSourceNames{"Media", "Generated"};
constexpr std::array<json::Field, 2> kMediaFields{{{"media", true}, {"source", true}}};
constexpr std::string_view kMediaVariant = "struct variant ClipSource::Media";
constexpr std::string_view kGeneratedVariant = "newtype variant ClipSource::Generated";

json::Result<ClipSource> read_media(const json::Value& payload) {
  if (!payload.is_object()) return std::unexpected(json::invalid_type(payload, kMediaVariant).at(payload));
  ClipSource::Media media;
  auto r = json::read_record(payload, kMediaVariant, kMediaFields,
                             [&](std::size_t field, const json::Value& value) -> json::Result<void> {
                               if (field == 0) return json::store(media.media, read_id<MediaId>(value));
                               return json::store(media.source, read_time_range(value));
                             });
  if (!r) return std::unexpected(std::move(r.error()));
  return ClipSource(std::move(media));
}

}  // namespace

void write_clip_source(json::Writer& w, const ClipSource& content) {
  w.begin_object();
  if (const ClipSource::Media* media = content.media()) {
    w.key(kClipSourceNames[0]);
    w.begin_object();
    w.key("media");
    write_id(w, media->media);
    w.key("source");
    write_time_range(w, media->source);
    w.end_object();
  } else {
    w.key(kClipSourceNames[1]);
    write_generator(w, *content.generator());
  }
  w.end_object();
}

json::Result<ClipSource> read_clip_source(const json::Value& v) {
  auto variant = json::read_variant(v, kClipSourceNames);
  if (!variant) return std::unexpected(std::move(variant.error()));
  const bool is_media = variant->index == 0;
  if (variant->payload == nullptr) {
    return std::unexpected(
        json::invalid_type_described("unit variant", is_media ? kMediaVariant : kGeneratedVariant).at(v));
  }
  if (is_media) return read_media(*variant->payload);
  auto generator = read_generator(*variant->payload);
  if (!generator) return std::unexpected(std::move(generator.error()));
  return ClipSource(ClipSource::Generated{std::move(*generator)});
}

}  // namespace velmora::models
