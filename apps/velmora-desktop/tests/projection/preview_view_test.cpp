#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "projection/preview_view.hpp"
#include "velmora/testing/non_finite.hpp"

namespace velmora::projection {
namespace {

using test_support::kInf;
using test_support::kNaN;

// A 1920 x 1080 canvas in a 960 x 540 viewport: fit 0.5, so the frame fills
// the viewport exactly at zoom 1 and overhangs by 480 x 270 each way at zoom 2.
constexpr PreviewFrame kHalf{
    .content_width = 1920, .content_height = 1080, .viewport_width = 960, .viewport_height = 540};

TEST(PreviewView, ZoomIsClampedAndNonFiniteZoomIsOne) {
  struct Row {
    float zoom;
    float expected;
  };
  const std::vector<Row> rows{{20.0F, 8.0F}, {0.01F, 0.1F}, {kInf, 1.0F}, {-kInf, 1.0F},
                              {kNaN, 1.0F},  {-3.0F, 0.1F}, {2.5F, 2.5F}, {8.0F, 8.0F}};
  for (const Row& row : rows) {
    EXPECT_FLOAT_EQ(clamp_view(kHalf, row.zoom, 0, 0).zoom, row.expected) << row.zoom;
  }
}

TEST(PreviewView, PanStaysWithinTheFramesOverhang) {
  struct Row {
    std::string name;
    PreviewFrame frame;
    float zoom, pan_x, pan_y;
    PreviewView expected;
  };
  const std::vector<Row> rows{
      {"fitted frame cannot move", kHalf, 1, 100, 50, {0, 0, 1}},
      {"zoom 2 limits 480 and 270", kHalf, 2, 600, -300, {480, -270, 2}},
      {"inside the limits kept", kHalf, 2, -100, 20, {-100, 20, 2}},
      {"zoomed out frame stays centred", kHalf, 0.5F, 30, 30, {0, 0, 0.5F}},
      // Fit 1: the whole 1920 px frame overhangs a zero-width viewport by 960.
      {"zero viewport width fits 1", {1920, 1080, 0, 540}, 1, 900, 900, {900, 270, 1}},
      {"negative content fits 1", {-1, 1080, 960, 540}, 1, 900, 900, {0, 270, 1}},
      {"nan pan becomes 0", kHalf, 2, kNaN, kNaN, {0, 0, 2}},
      {"infinite pan stops at the limit", kHalf, 2, kInf, -kInf, {480, -270, 2}},
      // Fit 1: no room across (NaN limit), 810 down.
      {"nan content width gives no room across", {kNaN, 1080, 960, 540}, 2, 50, 50, {0, 50, 2}},
  };
  for (const Row& row : rows) {
    const PreviewView view = clamp_view(row.frame, row.zoom, row.pan_x, row.pan_y);
    EXPECT_EQ(view, row.expected) << row.name << ": " << view.pan_x << ", " << view.pan_y << " @ " << view.zoom;
  }
}

TEST(PreviewView, PanViewMovesByTheDelta) {
  EXPECT_EQ(pan_view(kHalf, 2, 10, 10, 25, -5), (PreviewView{35, 5, 2}));
  EXPECT_EQ(pan_view(kHalf, 2, 470, 0, 25, 0), (PreviewView{480, 0, 2}));
  EXPECT_EQ(pan_view(kHalf, 1, 0, 0, 25, 25), (PreviewView{0, 0, 1}));
  EXPECT_EQ(pan_view(kHalf, 2, 10, 10, kNaN, 5), (PreviewView{0, 15, 2}));
}

TEST(PreviewView, ZoomToKeepsTheContentUnderTheFocus) {
  struct Row {
    std::string name;
    float zoom, pan_x, pan_y, focus_x, focus_y, requested;
    PreviewView expected;
  };
  const std::vector<Row> rows{
      {"centre focus doubles the pan", 1, 10, -10, 480, 270, 2, {20, -20, 2}},
      {"doubled pan is clamped", 1, 300, 200, 480, 270, 2, {480, 270, 2}},
      // Focus 100 px right of the centre: o = 100, new pan = 100 - 2 (100 - 0) = -100.
      {"off-centre focus", 1, 0, 0, 580, 270, 2, {-100, 0, 2}},
      {"zero current zoom keeps the pan", 0, 50, 40, 0, 0, 2, {50, 40, 2}},
      {"requested zoom clamped to 8", 4, 0, 0, 480, 270, 100, {0, 0, 8}},
      {"nan requested zoom is 1", 2, 100, 0, 480, 270, kNaN, {0, 0, 1}},
      {"nan focus leaves no nan pan", 1, 10, 10, kNaN, 270, 2, {0, 20, 2}},
  };
  for (const Row& row : rows) {
    const PreviewView view = zoom_to(kHalf, row.zoom, row.pan_x, row.pan_y, row.focus_x, row.focus_y, row.requested);
    EXPECT_EQ(view, row.expected) << row.name << ": " << view.pan_x << ", " << view.pan_y << " @ " << view.zoom;
  }
}

}  // namespace
}  // namespace velmora::projection
