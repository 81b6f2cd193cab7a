#include "media/wave_tile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velmora::media {
namespace {

constexpr std::uint32_t kW = kWaveTileWidth;
constexpr std::uint32_t kH = kWaveTileHeight;

bool is_bar(const std::vector<std::uint8_t>& px, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * width + x) * 4;
  return px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255 && px[i + 3] == 216;
}
bool is_clear(const std::vector<std::uint8_t>& px, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * width + x) * 4;
  return px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 0 && px[i + 3] == 0;
}
// The bar rows of column i, as [first, last]; {-1, -1} when it has none.
std::pair<int, int> bar_rows(const std::vector<std::uint8_t>& px, std::uint32_t i) {
  int first = -1;
  int last = -1;
  for (std::uint32_t y = 0; y < kH; ++y) {
    if (is_bar(px, kW, 4 * i, y)) {
      if (first < 0) first = static_cast<int>(y);
      last = static_cast<int>(y);
    }
  }
  return {first, last};
}

TEST(WaveTile, DegenerateInputsGiveATransparentTile) {
  const std::vector<float> some(1000, 0.5F);
  struct Case {
    const char* name;
    std::vector<float> values;
    std::uint32_t width;
    double per_second;
    double duration;
  };
  const Case cases[] = {
      {"no values", {}, kW, 100.0, 1.0},
      {"no rate", some, kW, 0.0, 1.0},
      {"negative rate", some, kW, -5.0, 1.0},
      {"no duration", some, kW, 100.0, 0.0},
      {"NaN duration", some, kW, 100.0, std::nan("")},
      {"narrower than one column", some, 3, 100.0, 1.0},
  };
  for (const Case& c : cases) {
    const auto px = render_wave_tile(c.values, c.width, kH, c.per_second, 0.0, c.duration);
    ASSERT_EQ(px.size(), std::size_t{c.width} * kH * 4) << c.name;
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint8_t b) { return b == 0; })) << c.name;
  }
}

TEST(WaveTile, BarHeightsFollowThePeak) {
  struct Case {
    float value;
    std::pair<int, int> rows;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0.0F, {55, 56}},   // silence still shows the 2-row minimum
      {-3.0F, {55, 56}},  // negative never lengthens a bar
      {nan, {55, 56}},    // NaN skipped
      {0.5F, {29, 82}},   // h = 27
      {1.0F, {2, 109}},   // full scale
      {7.0F, {2, 109}},   // above 1 counts as 1
  };
  for (const Case& c : cases) {
    const std::vector<float> values(1000, c.value);
    const auto px = render_wave_tile(values, kW, kH, 100.0, 0.0, 6.4);
    for (std::uint32_t i = 0; i < kW / 4; ++i) {
      ASSERT_EQ(bar_rows(px, i), c.rows) << "value " << c.value << " column " << i;
      // 3 pixels wide, then a 1-pixel gap.
      EXPECT_TRUE(is_bar(px, kW, 4 * i + 2, kH / 2));
      EXPECT_TRUE(is_clear(px, kW, 4 * i + 3, kH / 2));
    }
  }
}

TEST(WaveTile, EachColumnTakesTheLargestValueOfItsOwnSpan) {
  // 100 values per second, 6.4 s: each column covers exactly 10 values.
  std::vector<float> values(640, 0.0F);
  values[10 * 5 + 9] = 1.0F;  // last value of column 5
  values[10 * 6] = 0.5F;      // first value of column 6
  const auto px = render_wave_tile(values, kW, kH, 100.0, 0.0, 6.4);
  EXPECT_EQ(bar_rows(px, 4), (std::pair{55, 56}));
  EXPECT_EQ(bar_rows(px, 5), (std::pair{2, 109}));
  EXPECT_EQ(bar_rows(px, 6), (std::pair{29, 82}));
  EXPECT_EQ(bar_rows(px, 7), (std::pair{55, 56}));
}

TEST(WaveTile, AudioEndingInsideTheTileStopsTheBars) {
  const std::vector<float> values(100, 0.5F);  // one second of audio
  // Columns of 0.1 s from 0.5 s: columns 0..4 start inside the audio.
  const auto inside = render_wave_tile(values, kW, kH, 100.0, 0.5, 6.4);
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(bar_rows(inside, i), (std::pair{29, 82})) << i;
  for (std::uint32_t i = 5; i < 64; ++i) EXPECT_EQ(bar_rows(inside, i), (std::pair{-1, -1})) << i;

  const auto after = render_wave_tile(values, kW, kH, 100.0, 2.0, 6.4);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(WaveTile, HugeStartsSaturateInsteadOfWrapping) {
  const std::vector<float> values(100, 1.0F);
  const auto px = render_wave_tile(values, kW, kH, 100.0, 1e30, 6.4);
  EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint8_t b) { return b == 0; }));
  // A negative start reads from the first value.
  const auto early = render_wave_tile(values, kW, kH, 100.0, -50.0, 6.4);
  EXPECT_EQ(bar_rows(early, 0), (std::pair{2, 109}));
}

}  // namespace
}  // namespace velmora::media
