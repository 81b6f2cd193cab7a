#pragma once
// What the strip and thumbnail worker tests share: a UI side that records
// each post in order (the UI event loop is not there), a real headless
// renderer, and picture files written at test time.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "media/strip_worker.hpp"
#include "media/thumbnails.hpp"
#include "velmora/render/export.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::media::testing {

struct PostedFrames {
  std::uint64_t media = 0;
  StripResults results;
};
struct PostedWaves {
  std::uint64_t media = 0;
  std::int32_t level = 0;
  StripResults results;
};
struct PostedForget {
  std::uint64_t media = 0;
};
struct PostedThumb {
  std::uint64_t media = 0;
  core::RgbaImage image;
};
using Posted = std::variant<PostedFrames, PostedWaves, PostedForget, PostedThumb>;

class RecordingPort final : public StripPort, public ThumbPort {
 public:
  worker::PostResult post_frames(std::uint64_t media, StripResults results) override {
    return record(PostedFrames{media, std::move(results)});
  }
  worker::PostResult post_waves(std::uint64_t media, std::int32_t level, StripResults results) override {
    return record(PostedWaves{media, level, std::move(results)});
  }
  worker::PostResult post_forget(std::uint64_t media) override { return record(PostedForget{media}); }
  worker::PostResult post_thumbnail(std::uint64_t media, core::RgbaImage image) override {
    return record(PostedThumb{media, std::move(image)});
  }

  std::vector<Posted> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(posts_, {});
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return posts_.size();
  }

 private:
  worker::PostResult record(Posted post) {
    std::lock_guard lock(mutex_);
    posts_.push_back(std::move(post));
    return {};
  }
  mutable std::mutex mutex_;
  std::vector<Posted> posts_;
};

// A real headless renderer, or a skip when the machine has no GPU adapter.
inline bool gpu_available() {
  static const bool available = render::Renderer::new_headless().has_value();
  return available;
}

// A width x height PNG of one opaque colour.
inline std::filesystem::path write_flat_png(const test_support::TempDir& dir, const std::string& name,
                                            std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                                            std::uint8_t b) {
  core::RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
    image.pixels[i + 3] = 255;
  }
  auto png = render::encode_png(image);
  if (!png) throw std::runtime_error("png encoding failed");
  return dir.write(name, std::span<const std::uint8_t>(png->data(), png->size()));
}

inline std::array<std::uint8_t, 4> pixel_at(const core::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * image.width + x) * 4;
  return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

inline std::array<std::uint8_t, 4> centre_pixel(const core::RgbaImage& image) {
  return pixel_at(image, image.width / 2, image.height / 2);
}

}  // namespace velmora::media::testing
