#include "wiring/strip_handlers.hpp"

#include <limits>

#include <QtCore/QPointer>

#include "media/strip_caches.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "wiring/qt_ui_port.hpp"

namespace velmora::ui {
namespace {

void bump_strip_generation(StripBackend& backend) {
  const int generation = backend.get_generation();
  backend.set_generation(generation < std::numeric_limits<int>::max() ? generation + 1 : generation);
}

storage::ImageCacheStats image_stats(media::StripImageCacheStats s) { return {s.entries, s.bytes}; }
storage::ImageCacheStats image_stats(media::ThumbnailCacheStats s) { return {s.entries, s.bytes}; }

class PictureCaches final : public storage::UiImageCaches {
 public:
  storage::ImageCacheStats thumbnail_stats() override { return image_stats(media::thumbnail_cache().stats()); }
  std::pair<storage::ImageCacheStats, storage::ImageCacheStats> strip_stats() override {
    const auto [film, wave] = media::ui_strip_caches().cache_stats();
    return {image_stats(film), image_stats(wave)};
  }
  storage::ImageCacheStats clear_thumbnails() override { return image_stats(media::thumbnail_cache().clear_all()); }
  storage::ImageCacheStats clear_filmstrips() override {
    return image_stats(media::ui_strip_caches().clear_filmstrips());
  }
  storage::ImageCacheStats clear_waveforms() override {
    return image_stats(media::ui_strip_caches().clear_waveforms());
  }
};

class QtStripPort final : public media::StripPort {
 public:
  QtStripPort(StripBackend* backend, std::shared_ptr<UiLoopGate> gate) : backend_(backend), gate_(std::move(gate)) {}

  worker::PostResult post_frames(std::uint64_t media, media::StripResults results) override {
    return post([media, results = std::move(results)]() mutable {
      media::ui_strip_caches().deliver_frames(media, std::move(results));
    });
  }
  worker::PostResult post_waves(std::uint64_t media, std::int32_t level, media::StripResults results) override {
    return post([media, level, results = std::move(results)]() mutable {
      media::ui_strip_caches().deliver_waves(media, level, std::move(results));
    });
  }
  worker::PostResult post_forget(std::uint64_t media) override {
    return post([media] { media::ui_strip_caches().forget_media(media); });
  }

 private:
  // The caches are the UI thread's own; the generation is raised only while
  // the global still exists.
  template <class F>
  worker::PostResult post(F apply) {
    return gate_->post([backend = backend_, apply = std::move(apply)]() mutable {
      apply();
      if (StripBackend* global = backend.data()) bump_strip_generation(*global);
    });
  }

  QPointer<StripBackend> backend_;
  std::shared_ptr<UiLoopGate> gate_;
};

class QtThumbPort final : public media::ThumbPort {
 public:
  QtThumbPort(EditorStore* editor, std::shared_ptr<UiLoopGate> gate) : editor_(editor), gate_(std::move(gate)) {}

  worker::PostResult post_thumbnail(std::uint64_t media, core::RgbaImage image) override {
    auto shared = std::make_shared<const core::RgbaImage>(std::move(image));
    return gate_->post([editor = editor_, media, shared] {
      media::thumbnail_cache().insert(media, shared);
      if (EditorStore* store = editor.data()) show_thumbnail_on_rows(*store, media, projection::Image{shared});
    });
  }
  worker::PostResult post_forget(std::uint64_t media) override {
    return gate_->post([editor = editor_, media] {
      media::thumbnail_cache().remove(media);
      if (EditorStore* store = editor.data()) show_thumbnail_on_rows(*store, media, projection::Image{});
    });
  }

 private:
  QPointer<EditorStore> editor_;
  std::shared_ptr<UiLoopGate> gate_;
};

QVariantList strip_tile_faces(const std::vector<media::StripTile>& tiles) {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(tiles.size()));
  for (const media::StripTile& tile : tiles) {
    StripTile face;
    if (tile.image) {
      face.image = image_over_pixels(tile.image, tile.image->pixels.data(), tile.image->width, tile.image->height,
                                     QImage::Format_RGBA8888);
    }
    face.width = tile.width;
    face.x = tile.x;
    out.append(QVariant::fromValue(face));
  }
  return out;
}

media::StripTileArgs strip_args(const QByteArray& id, float source_start, int duration_frames, int rate_num,
                                int rate_den, float speed, float px_per_frame, int first_span, int last_span) {
  return media::StripTileArgs{std::string_view(id.constData(), static_cast<std::size_t>(id.size())),
                              source_start,
                              duration_frames,
                              rate_num,
                              rate_den,
                              speed,
                              px_per_frame,
                              first_span,
                              last_span};
}

}  // namespace

std::shared_ptr<media::StripPort> make_strip_port(GlobalHolder& globals, std::shared_ptr<UiLoopGate> gate) {
  return std::make_shared<QtStripPort>(&globals.get<StripBackend>(), std::move(gate));
}

std::shared_ptr<media::ThumbPort> make_thumb_port(GlobalHolder& globals, std::shared_ptr<UiLoopGate> gate) {
  return std::make_shared<QtThumbPort>(&globals.get<EditorStore>(), std::move(gate));
}

void install_strip_handlers(GlobalHolder& globals, const core::Sender<worker::StripMsg>& strips) {
  auto& backend = globals.get<StripBackend>();
  auto film_sender = std::make_shared<core::Sender<worker::StripMsg>>(strips);
  backend.on_filmstrip_tiles([film_sender](const QString& id, float source_start, int duration_frames, int rate_num,
                                           int rate_den, float speed, float px_per_frame, int first_span, int last_span,
                                           int) {
    const QByteArray utf8 = id.toUtf8();
    return strip_tile_faces(media::ui_strip_caches().filmstrip_tiles(
        strip_args(utf8, source_start, duration_frames, rate_num, rate_den, speed, px_per_frame, first_span, last_span),
        film_sender.get()));
  });
  auto wave_sender = std::make_shared<core::Sender<worker::StripMsg>>(strips);
  backend.on_waveform_tiles([wave_sender](const QString& id, float source_start, int duration_frames, int rate_num,
                                          int rate_den, float speed, float px_per_frame, int first_span, int last_span,
                                          int) {
    const QByteArray utf8 = id.toUtf8();
    return strip_tile_faces(media::ui_strip_caches().waveform_tiles(
        strip_args(utf8, source_start, duration_frames, rate_num, rate_den, speed, px_per_frame, first_span, last_span),
        wave_sender.get()));
  });
}

void show_thumbnail_on_rows(EditorStore& editor, std::uint64_t media, const projection::Image& image) {
  Project face = editor.get_project();
  projection::Project plain = face.source ? *face.source : plain_of(face);
  const std::string id = std::to_string(media);
  std::vector<projection::Media> rows = plain.media.items();
  bool changed = false;
  for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(face.media.size()); ++i) {
    if (rows[i].id.str() != id || rows[i].thumbnail == image) continue;
    rows[i].thumbnail = image;
    face.media[static_cast<qsizetype>(i)] = QVariant::fromValue(face_of(rows[i]));
    changed = true;
  }
  if (!changed) return;
  plain.media = projection::List<projection::Media>(std::move(rows));
  face.source = std::make_shared<const projection::Project>(std::move(plain));
  editor.set_project(face);
}

projection::Image library_thumbnail(models::MediaId media) {
  return projection::Image{media::thumbnail_cache().thumbnail_for(media.value())};
}

std::shared_ptr<storage::UiImageCaches> picture_caches() { return std::make_shared<PictureCaches>(); }

}  // namespace velmora::ui
