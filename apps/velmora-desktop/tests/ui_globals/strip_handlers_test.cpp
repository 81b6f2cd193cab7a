#include "wiring/strip_handlers.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QDeadlineTimer>

#include "media/strip_caches.hpp"
#include "qt_app.hpp"
#include "ui_globals/app_state.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "velmora/render/export.hpp"
#include "velmora/render/renderer.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "wiring/qt_ui_port.hpp"
#include "wiring/road.hpp"

namespace velmora::ui {
namespace {

using namespace std::chrono_literals;

QRgb qimage_centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

projection::Media media_row(const std::string& id) {
  projection::Media row;
  row.id = id;
  row.name = "row " + id;
  return row;
}

TEST(StripHandlers, ThumbnailsReachEveryRowOfTheirIdAndAFailureClearsThem) {
  testing::app();
  GlobalHolder globals;
  auto& editor = globals.get<EditorStore>();
  projection::Project project;
  project.media = projection::List<projection::Media>({media_row("4"), media_row("5"), media_row("4")});
  editor.set_project(face_of(project));

  const auto port = make_thumb_port(globals, UiLoopGate::open_on_application());
  core::RgbaImage picture = core::RgbaImage::transparent(8, 6);
  std::fill(picture.pixels.begin(), picture.pixels.end(), 200);
  ASSERT_TRUE(port->post_thumbnail(4, std::move(picture)));
  testing::run_posted();
  const auto rows = [&] { return editor.get_project().media; };
  EXPECT_EQ(rows().at(0).value<Media>().thumbnail.size(), QSize(8, 6));
  EXPECT_TRUE(rows().at(1).value<Media>().thumbnail.isNull());
  EXPECT_EQ(rows().at(2).value<Media>().thumbnail.size(), QSize(8, 6));
  // Handlers that read the record behind the face see the picture too.
  ASSERT_TRUE(editor.get_project().source);
  EXPECT_FALSE(editor.get_project().source->media[2].thumbnail.empty());
  EXPECT_NE(media::thumbnail_cache().thumbnail_for(4), nullptr);
  EXPECT_FALSE(library_thumbnail(models::MediaId(4)).empty());

  // The id now names a file that cannot be drawn: the old picture goes.
  ASSERT_TRUE(port->post_forget(4));
  testing::run_posted();
  EXPECT_TRUE(rows().at(0).value<Media>().thumbnail.isNull());
  EXPECT_TRUE(rows().at(2).value<Media>().thumbnail.isNull());
  EXPECT_EQ(media::thumbnail_cache().thumbnail_for(4), nullptr);
  EXPECT_TRUE(library_thumbnail(models::MediaId(4)).empty());
}

TEST(StripHandlers, ForgettingAMediaIsOrderedWithDeliveriesAndRaisesTheGeneration) {
  testing::app();
  GlobalHolder globals;
  auto& backend = globals.get<StripBackend>();
  auto [tx, rx] = core::channel<worker::StripMsg>();
  install_strip_handlers(globals, tx);
  const auto port = make_strip_port(globals, UiLoopGate::open_on_application());
  const QString id = QStringLiteral("9001");
  const auto query = [&] { return backend.filmstrip_tiles(id, 0.0F, 300, 30, 1, 1.0F, 2.0F, 0, 0, 0); };

  const QVariantList first = query();
  ASSERT_FALSE(first.isEmpty());
  auto request = rx.try_recv();
  ASSERT_TRUE(request);
  const auto times = std::get<worker::StripMsg::Frames>(request->value).times;
  media::StripResults results;
  for (const std::int64_t t : times) {
    core::RgbaImage image = core::RgbaImage::transparent(16, 8);
    std::fill(image.pixels.begin(), image.pixels.end(), 255);
    results.push_back({t, std::move(image)});
  }
  const int generation = backend.get_generation();
  ASSERT_TRUE(port->post_frames(9001, std::move(results)));
  ASSERT_TRUE(port->post_forget(9001));
  testing::run_posted();
  EXPECT_EQ(backend.get_generation(), generation + 2);
  // The delivery landed first and the forget dropped it: asked again.
  const QVariantList after = query();
  EXPECT_TRUE(after.at(0).value<StripTile>().image.isNull());
  EXPECT_TRUE(rx.try_recv().has_value());
}

// The cache registry's picture rows measure and clear what the UI holds.
TEST(StripHandlers, PictureCachesMeasureAndClearThumbnailsFilmstripsAndWaveforms) {
  testing::app();
  GlobalHolder globals;
  auto [tx, rx] = core::channel<worker::StripMsg>();
  install_strip_handlers(globals, tx);
  const auto caches = picture_caches();
  (void)caches->clear_thumbnails();
  (void)caches->clear_filmstrips();
  (void)caches->clear_waveforms();

  auto& strips = globals.get<StripBackend>();
  ASSERT_FALSE(strips.filmstrip_tiles(QStringLiteral("9002"), 0.0F, 300, 30, 1, 1.0F, 2.0F, 0, 0, 0).isEmpty());
  auto request = rx.try_recv();
  ASSERT_TRUE(request);
  media::StripResults results;
  for (const std::int64_t t : std::get<worker::StripMsg::Frames>(request->value).times) {
    results.push_back({t, core::RgbaImage::transparent(16, 8)});
  }
  const std::size_t frames = results.size();
  media::ui_strip_caches().deliver_frames(9002, std::move(results));
  media::thumbnail_cache().insert(9002, std::make_shared<const core::RgbaImage>(core::RgbaImage::transparent(4, 2)));

  EXPECT_EQ(caches->thumbnail_stats().images, 1U);
  EXPECT_EQ(caches->thumbnail_stats().bytes, 4U * 2 * 4);
  const auto [film, wave] = caches->strip_stats();
  EXPECT_EQ(film.images, frames);
  EXPECT_EQ(film.bytes, frames * 16 * 8 * 4);
  EXPECT_EQ(wave.images, 0U);

  // Each clear reports what it removed, and only its own cache goes.
  EXPECT_EQ(caches->clear_filmstrips().images, frames);
  EXPECT_EQ(caches->strip_stats().first.images, 0U);
  EXPECT_EQ(caches->thumbnail_stats().images, 1U);
  EXPECT_EQ(caches->clear_thumbnails().bytes, 4U * 2 * 4);
  EXPECT_EQ(caches->thumbnail_stats().images, 0U);
  EXPECT_EQ(caches->clear_waveforms().images, 0U);
}

// The whole road: a still in the project gets its library thumbnail and its
// filmstrip through the real workers and renderers.
TEST(StripHandlers, AStillGetsItsThumbnailAndFilmstripThroughTheRealWorkers) {
  testing::app();
  if (!render::Renderer::new_headless()) GTEST_SKIP() << "no GPU adapter";
  test_support::TempDir drafts("velmora-strips");
  core::RgbaImage orange;
  orange.width = 320;
  orange.height = 180;
  orange.pixels.resize(std::size_t{320} * 180 * 4);
  for (std::size_t i = 0; i < orange.pixels.size(); i += 4) {
    orange.pixels[i] = 250;
    orange.pixels[i + 1] = 140;
    orange.pixels[i + 2] = 10;
    orange.pixels[i + 3] = 255;
  }
  const auto png = render::encode_png(orange);
  ASSERT_TRUE(png);
  const auto still = drafts.write("orange.png", std::span<const std::uint8_t>(png->data(), png->size()));

  auto globals = std::make_unique<GlobalHolder>();
  auto& editor = globals->get<EditorStore>();
  auto& strips = globals->get<StripBackend>();
  auto started = start_road(*globals, {.drafts = {drafts.path()}, .quit = [] {}});
  ASSERT_TRUE(started) << started.error();
  editor.on_new_requested();
  ASSERT_TRUE(testing::run_until([&] { return !editor.get_project_file_path().isEmpty(); }, 8000));
  started->preview_worker->handle().import(still);
  ASSERT_TRUE(testing::run_until(
      [&] {
        const QVariantList media = editor.get_project().media;
        return media.size() == 1 && !media.at(0).value<Media>().thumbnail.isNull();
      },
      8000));
  const Media row = editor.get_project().media.at(0).value<Media>();
  const QRgb thumb = qimage_centre(row.thumbnail);
  EXPECT_GT(qRed(thumb), 230);
  EXPECT_NEAR(qGreen(thumb), 140, 12);
  EXPECT_LT(qBlue(thumb), 40);

  const auto query = [&] {
    return strips.filmstrip_tiles(row.id, 0.0F, 150, 30, 1, 1.0F, 2.0F, 0, 0, strips.get_generation());
  };
  const QVariantList missing = query();
  ASSERT_FALSE(missing.isEmpty());
  EXPECT_TRUE(missing.at(0).value<StripTile>().image.isNull());
  ASSERT_TRUE(testing::run_until([&] { return !query().at(0).value<StripTile>().image.isNull(); }, 8000));
  const QImage frame = query().at(0).value<StripTile>().image;
  EXPECT_LE(frame.width(), 256);
  EXPECT_LE(frame.height(), 128);
  const QRgb centre = qimage_centre(frame);
  EXPECT_GT(qRed(centre), 230);
  EXPECT_NEAR(qGreen(centre), 140, 12);
  EXPECT_LT(qBlue(centre), 40);

  globals.reset();
  EXPECT_TRUE(stop_road(std::move(*started)));
}

}  // namespace
}  // namespace velmora::ui
