// The selection box against the real renderer: its corners must frame the
// opaque pixels the headless GPU renderer draws for the same clip.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "projection/preview_select.hpp"
#include "projection/project_projection.hpp"
#include "velmora/render/export.hpp"
#include "velmora/render/renderer.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::projection {
namespace {

struct Bounds {
  float min_x = 1e9F;
  float min_y = 1e9F;
  float max_x = -1e9F;
  float max_y = -1e9F;
};

// Pixels clearly brighter than the black canvas; the far edges count as the
// pixel's right and bottom borders.
std::optional<Bounds> ink_bounds(const core::RgbaImage& image) {
  Bounds b;
  bool any = false;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::size_t at = (std::size_t{y} * image.width + x) * 4;
      if (std::max({image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]}) < 128) continue;
      any = true;
      b.min_x = std::min(b.min_x, static_cast<float>(x));
      b.min_y = std::min(b.min_y, static_cast<float>(y));
      b.max_x = std::max(b.max_x, static_cast<float>(x + 1));
      b.max_y = std::max(b.max_y, static_cast<float>(y + 1));
    }
  }
  return any ? std::optional(b) : std::nullopt;
}

Bounds box_bounds(const PreviewSelectionBox& box) {
  return {std::min({box.x0, box.x1, box.x2, box.x3}), std::min({box.y0, box.y1, box.y2, box.y3}),
          std::max({box.x0, box.x1, box.x2, box.x3}), std::max({box.y0, box.y1, box.y2, box.y3})};
}

class RenderedBox : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = render::Renderer::new_headless();
    if (!made) {
      const std::string message = made.error().message();
      if (message.find("no GPU adapter available") != std::string::npos) GTEST_SKIP() << message;
      FAIL() << message;
    }
    renderer.emplace(std::move(*made));
  }

  // The box at a 1:1 view (viewport = canvas) and the rendered ink.
  std::pair<Bounds, Bounds> measure(models::Project& project, std::uint64_t clip_id) {
    ContentSizes sizes;
    const auto [cw, ch] = render::resolve::canvas_size(project);
    for (const models::Track& track : project.timeline.tracks_ordered()) {
      for (const auto& [id, clip] : track.clips) {
        if (const models::Generator* g = clip.content.generator()) {
          if (auto size = renderer->generator_content_size(*g, cw, ch, 0)) {
            sizes.emplace(id,
                          std::pair{static_cast<std::int32_t>(size->first), static_cast<std::int32_t>(size->second)});
          }
        }
      }
    }
    const Project ui = project_to_ui(project, sizes, {});
    const PreviewSelectionBox box = selection_box_in_viewport(
        ui.sequence, std::to_string(clip_id), 0, static_cast<float>(cw), static_cast<float>(ch), 1, 0, 0, std::nullopt);
    EXPECT_TRUE(box.visible);
    auto image = renderer->render_frame(project, core::RationalTime{0, project.timeline.frame_rate});
    EXPECT_TRUE(image) << (image ? "" : image.error().message());
    const std::optional<Bounds> ink = image ? ink_bounds(*image) : std::nullopt;
    EXPECT_TRUE(ink);
    return {box_bounds(box), ink.value_or(Bounds{})};
  }

  std::optional<render::Renderer> renderer;
  test_support::TempDir dir{"velmora-preview-box"};
};

std::string describe(const char* what, const Bounds& box, const Bounds& ink) {
  char text[200];
  std::snprintf(text, sizeof text, "%s: box %.1f %.1f %.1f %.1f, ink %.1f %.1f %.1f %.1f", what, box.min_x, box.min_y,
                box.max_x, box.max_y, ink.min_x, ink.min_y, ink.max_x, ink.max_y);
  return text;
}

TEST_F(RenderedBox, RotatedScaledMediaClip) {
  core::RgbaImage red = core::RgbaImage::transparent(640, 360);
  for (std::size_t i = 0; i < red.pixels.size(); i += 4) {
    red.pixels[i] = 255;
    red.pixels[i + 3] = 255;
  }
  auto png = render::encode_png(red);
  ASSERT_TRUE(png);
  const std::filesystem::path file = dir.path() / "red.png";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  models::Project project = testing::empty_project();
  models::MediaSource still = testing::media_source(3, file.string(), 640, 360, false);
  still.is_image = true;
  project.add_media(still);
  const models::TrackId track = testing::add_track(project, 1, models::TrackKind::Video);
  models::Clip clip = testing::media_clip(9, 3, testing::ticks(0, 30));
  clip.transform.scale = models::Param<models::Scale2>::constant({0.5F, 0.5F});
  clip.transform.rotation = models::Param<float>::constant(30.0F);
  clip.transform.position = models::Param<models::Vec2>::constant({0.1F, -0.05F});
  testing::add_clip(project, track, std::move(clip));
  const auto [box, ink] = measure(project, 9);
  const std::string what = describe("media, scale 0.5, 30 degrees", box, ink);
  EXPECT_NEAR(box.min_x, ink.min_x, 2.0F) << what;
  EXPECT_NEAR(box.min_y, ink.min_y, 2.0F) << what;
  EXPECT_NEAR(box.max_x, ink.max_x, 2.0F) << what;
  EXPECT_NEAR(box.max_y, ink.max_y, 2.0F) << what;
}

TEST_F(RenderedBox, TextClipByAlignmentAndScale) {
  struct Case {
    const char* what;
    models::TextAlignH align;
    float scale;
  };
  const Case cases[] = {
      {"text left, scale 1", models::TextAlignH::Left, 1.0F},
      {"text centre, scale 1", models::TextAlignH::Center, 1.0F},
      {"text right, scale 1", models::TextAlignH::Right, 1.0F},
      {"text left, scale 0.5", models::TextAlignH::Left, 0.5F},
      {"text centre, scale 0.5", models::TextAlignH::Center, 0.5F},
      {"text right, scale 0.5", models::TextAlignH::Right, 0.5F},
  };
  for (const Case& c : cases) {
    models::Project project = testing::empty_project();
    const models::TrackId track = testing::add_track(project, 1, models::TrackKind::Text);
    models::Generator::Text text{.content = "Velmora gyp", .style = {}};
    text.style.align_h = c.align;
    models::Clip clip = testing::generated_clip(4, models::Generator(std::move(text)), testing::ticks(0, 30));
    clip.transform.scale = models::Param<models::Scale2>::constant({c.scale, c.scale});
    testing::add_clip(project, track, std::move(clip));
    const auto [box, ink] = measure(project, 4);
    const std::string what = describe(c.what, box, ink);
    EXPECT_NEAR(box.min_x, ink.min_x, 2.0F) << what;
    EXPECT_NEAR(box.max_x, ink.max_x, 2.0F) << what;
    EXPECT_NEAR(box.min_y, ink.min_y, 2.0F) << what;
    EXPECT_NEAR(box.max_y, ink.max_y, 2.0F) << what;
  }
}

}  // namespace
}  // namespace velmora::projection
