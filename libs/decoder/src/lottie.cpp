#include "velmora/decoder/lottie.hpp"

#include <fmt/format.h>
#include <rlottie.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json_scan.hpp"
#include "velmora/core/time.hpp"
#include "velmora/decoder/image.hpp"

// The player is rlottie, which both evaluates the composition and rasterises
// it, so there is no separate drawing adapter here. Its limits shape this file:
// - it reports no parse message (a refused file is just a null animation), so
//   JSON syntax is checked here first for a precise message, and a file that
//   is valid JSON yet refused gets a generic one;
// - it renders whole frames only; the one fractional Lottie time per frame is
//   rounded to the nearest frame, half away from zero, and nothing else is;
// - its frame numbers count from the in point, truncated to an integer;
// - it refuses an out point before the in point, so such files fail to open
//   rather than playing as a single frame;
// - it does not throw for bad content, and a crash inside it cannot be caught;
//   exceptions (allocation failures) are caught and reported as below.

namespace velmora::decoder {

using core::DecodeError;
using core::RgbaImage;

struct LottieAnimation::Player {
  std::string json;
  std::string resource_dir;
  std::unique_ptr<rlottie::Animation> animation;

  bool reload() {
    animation = rlottie::Animation::loadFromData(json, std::string{}, resource_dir, false);
    return animation != nullptr;
  }
};

namespace {

std::uint64_t saturating_u64(double value) {
  if (!(value > 0)) return 0;  // negative and NaN
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

std::int64_t truncate_i64(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int64_t>(std::clamp(value, -9.2e18, 9.2e18));
}

std::uint32_t dimension(const detail::JsonTopLevel& top, std::string_view key) {
  const auto it = top.numbers.find(key);
  if (it == top.numbers.end() || !(it->second > 0)) return 0;
  return static_cast<std::uint32_t>(std::min(std::floor(it->second), 4294967295.0));
}

double number_or_nan(const detail::JsonTopLevel& top, std::string_view key) {
  const auto it = top.numbers.find(key);
  return it == top.numbers.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
}

std::uint32_t scaled_side(std::uint32_t side, double scale) {
  const std::int64_t rounded = core::round_to_i64(static_cast<double>(side) * scale);
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(rounded, 1, 4294967295LL));
}

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1FU;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0FU;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07U;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3FU);
    }
    static constexpr std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

LottieAnimation::LottieAnimation(LottieAnimation&&) noexcept = default;
LottieAnimation& LottieAnimation::operator=(LottieAnimation&&) noexcept = default;
LottieAnimation::~LottieAnimation() = default;

std::expected<LottieAnimation, DecodeError> LottieAnimation::load(const std::filesystem::path& path) {
  auto file = portable::open(path);
  if (!file) return std::unexpected(file.error());
  auto bytes = file->read_to_end();
  if (!bytes) return std::unexpected(DecodeError::io(fmt::format("{}: {}", path.string(), bytes.error().message())));
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // some editors write a byte order mark
  if (!valid_utf8(text)) {
    return std::unexpected(DecodeError::io(fmt::format("{}: file is not valid UTF-8 text", path.string())));
  }
  // Image assets named by the file are looked up beside it.
  std::string dir = path.parent_path().string();
  if (!dir.empty()) dir.push_back('/');
  return from_text(text, dir);
}

std::expected<LottieAnimation, DecodeError> LottieAnimation::parse(std::string_view json) {
  return from_text(json, std::string{});
}

std::expected<LottieAnimation, DecodeError> LottieAnimation::from_text(std::string_view json,
                                                                       const std::string& resource_dir) {
  auto top = detail::scan_json(json);
  if (!top) return std::unexpected(DecodeError::open(fmt::format("lottie: {}", top.error())));
  if (!top->is_object) return std::unexpected(DecodeError::open("lottie: the animation is not a JSON object"));
  for (const std::string_view key : {"w", "h", "fr", "ip", "op"}) {
    if (top->present.contains(key) && !top->numbers.contains(key)) {
      return std::unexpected(DecodeError::open(fmt::format("lottie: member \"{}\" is not a number", key)));
    }
  }

  LottieAnimation out;
  out.player_ = std::make_unique<Player>();
  out.player_->json.assign(json);
  out.player_->resource_dir = resource_dir;
  try {
    if (!out.player_->reload()) {
      return std::unexpected(DecodeError::open("lottie: the player could not read this composition"));
    }
  } catch (...) {
    return std::unexpected(DecodeError::decode("lottie: file uses an unsupported feature"));
  }

  out.composition_width_ = dimension(*top, "w");
  out.composition_height_ = dimension(*top, "h");
  out.frame_rate_ = number_or_nan(*top, "fr");
  out.in_point_ = number_or_nan(*top, "ip");
  out.out_point_ = number_or_nan(*top, "op");
  if (out.composition_width_ == 0 || out.composition_height_ == 0) {
    return std::unexpected(DecodeError::decode("lottie: composition has zero dimensions"));
  }

  const std::uint32_t longer = std::max(out.composition_width_, out.composition_height_);
  if (longer <= kLottieMaxSide) {
    out.width_ = out.composition_width_;
    out.height_ = out.composition_height_;
  } else {
    const double s = static_cast<double>(kLottieMaxSide) / static_cast<double>(longer);
    out.width_ = scaled_side(out.composition_width_, s);
    out.height_ = scaled_side(out.composition_height_, s);
  }

  const double span = out.out_point_ - out.in_point_;
  if (!std::isfinite(out.frame_rate_) || !(out.frame_rate_ > 0) || !std::isfinite(span)) {
    return std::unexpected(DecodeError::decode("lottie: composition has a degenerate timebase"));
  }
  out.fps_ = std::min(out.frame_rate_, kLottieMaxFps);
  out.duration_s_ = std::max(span / out.frame_rate_, 0.0);
  out.frame_count_ = std::max<std::uint64_t>(saturating_u64(std::ceil(out.fps_ * out.duration_s_)), 1);
  return out;
}

std::uint64_t LottieAnimation::frame_index_at(double seconds) const {
  if (frame_count_ < 2 || !(duration_s_ > 0)) return 0;
  const double t = std::fmod(std::max(seconds, 0.0), duration_s_);
  return std::min(saturating_u64(std::floor(t * fps_)), frame_count_ - 1);
}

double LottieAnimation::lottie_time(std::uint64_t index) const {
  const std::uint64_t i = std::min(index, frame_count_ - 1);
  const double time = static_cast<double>(i) / fps_ * frame_rate_ + in_point_;
  const double capped = std::min(time, out_point_);
  return std::isnan(capped) ? time : capped;
}

std::expected<RgbaImage, DecodeError> LottieAnimation::render_frame(std::uint64_t index) {
  const double time = lottie_time(index);
  // The player numbers frames from its (integer) in point.
  const std::int64_t absolute = core::round_to_i64(time);
  const std::int64_t relative = std::max<std::int64_t>(absolute - truncate_i64(in_point_), 0);

  std::vector<std::uint32_t> argb;
  try {
    if (!player_->animation && !player_->reload()) {
      return std::unexpected(DecodeError::decode("lottie: frame uses an unsupported feature"));
    }
    argb.assign(std::size_t{width_} * height_, 0);
    rlottie::Surface surface(argb.data(), width_, height_, std::size_t{width_} * 4);
    player_->animation->renderSync(static_cast<std::size_t>(relative), surface, true);
  } catch (...) {
    player_->animation.reset();  // rebuilt on the next frame
    return std::unexpected(DecodeError::decode("lottie: frame uses an unsupported feature"));
  }

  RgbaImage image;
  image.width = width_;
  image.height = height_;
  image.pixels.resize(argb.size() * 4);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const std::uint32_t p = argb[i];
    const std::uint32_t a = p >> 24;
    std::uint8_t* out = image.pixels.data() + i * 4;
    if (a == 0) continue;
    const auto straight = [a](std::uint32_t c) {
      return static_cast<std::uint8_t>(std::min<std::uint32_t>((c * 255 + a / 2) / a, 255));
    };
    out[0] = straight((p >> 16) & 0xFFU);
    out[1] = straight((p >> 8) & 0xFFU);
    out[2] = straight(p & 0xFFU);
    out[3] = static_cast<std::uint8_t>(a);
  }
  return image;
}

}  // namespace velmora::decoder
