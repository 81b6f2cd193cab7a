#pragma once
// A renderer on the machine's GPU (llvmpipe will do), a hand-built 24 fps
// 16:9 project, and a few helpers for PNG fixtures and reading pixels.

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velmora/core/image.hpp"
#include "velmora/models/project.hpp"
#include "velmora/render/renderer.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::render::testing {

using core::Rational;
using core::RationalTime;
using core::TimeRange;

inline constexpr Rational kFps{24, 1};

// Writes an RGBA8 PNG with libpng; false when the file cannot be written.
inline bool write_png(const std::filesystem::path& path, const core::RgbaImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < image.height; ++y) {
      png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4);
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

inline core::RgbaImage filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba) {
  core::RgbaImage image = core::RgbaImage::transparent(w, h);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    for (std::size_t c = 0; c < 4; ++c) image.pixels[i + c] = rgba[c];
  }
  return image;
}

inline std::array<std::uint8_t, 4> pixel(const core::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

using Px = std::array<std::uint8_t, 4>;

// A fresh renderer and project per test; tests are skipped only on a machine
// without a GPU adapter.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = Renderer::new_headless();
    if (!made) {
      const std::string message = made.error().message();
      if (message.find("no GPU adapter available") != std::string::npos) GTEST_SKIP() << message;
      FAIL() << message;
    }
    renderer.emplace(std::move(*made));
    project = models::Project{};
    project.timeline = models::Timeline::make(kFps);
    project.timeline.canvas.aspect = models::CanvasAspect::Ratio16x9;
    project.timeline.canvas.background = {0, 0, 255};
  }

  models::TrackId track(models::TrackKind kind) {
    return project.timeline.add_track(models::Track::make(models::TrackId{next_id++}, kind, "track"));
  }

  models::MediaId media(std::string path, std::uint32_t w, std::uint32_t h, bool image,
                        Rational rate = Rational{30, 1}) {
    models::MediaSource m;
    m.id = models::MediaId{next_id++};
    m.path = std::move(path);
    m.width = w;
    m.height = h;
    m.frame_rate = rate;
    m.duration = RationalTime{image ? 5000 : 300, rate};
    m.is_image = image;
    return project.add_media(m);
  }

  models::Clip& add(models::TrackId t, models::ClipSource content, std::int64_t start, std::int64_t length) {
    const models::ClipId id{next_id++};
    const TimeRange at{RationalTime{start, kFps}, RationalTime{length, kFps}};
    const auto added = project.timeline.add_clip(t, models::Clip(id, std::move(content), at));
    EXPECT_TRUE(added.has_value()) << (added ? "" : added.error().message());
    return *project.timeline.clip_mut(id);
  }

  models::Clip& generated(models::TrackId t, models::Generator g, std::int64_t start = 0, std::int64_t length = 48) {
    return add(t, models::ClipSource::Generated{std::move(g)}, start, length);
  }

  models::Clip& media_clip(models::TrackId t, models::MediaId m, Rational rate, std::int64_t source_length,
                           std::int64_t start = 0, std::int64_t length = 48) {
    const TimeRange source{RationalTime{0, rate}, RationalTime{source_length, rate}};
    return add(t, models::ClipSource::Media{m, source}, start, length);
  }

  // The frame at `tick`, shrunk to 480 x 270.
  core::RgbaImage frame(std::int64_t tick) {
    auto image = renderer->render_frame_fit(project, RationalTime{tick, kFps}, 480, 270);
    EXPECT_TRUE(image.has_value()) << (image ? "" : image.error().message());
    return image ? std::move(*image) : core::RgbaImage{};
  }

  std::optional<Renderer> renderer;
  models::Project project;
  velmora::test_support::TempDir temp{"velmora-render"};
  const std::filesystem::path dir = temp.path();
  std::uint64_t next_id = 1;
};

inline models::Generator solid(models::Rgba color) { return models::Generator::SolidColor{color}; }

}  // namespace velmora::render::testing
