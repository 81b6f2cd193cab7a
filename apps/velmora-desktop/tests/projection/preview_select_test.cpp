#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preview_fixture.hpp"
#include "projection/preview_select.hpp"
#include "velmora/testing/non_finite.hpp"

namespace velmora::projection {
namespace {

using testing::key_row;
using testing::kViewH;
using testing::kViewW;
using testing::preview_clip;
using testing::preview_sequence;
using testing::preview_track;

using test_support::kNaN;

// Track "t1" (top) holds "a", half the canvas at its centre; track "t2" holds
// "b", the whole canvas. Both span ticks 0..99.
Sequence two_layers() {
  Clip a = preview_clip("a");
  a.transform_scale_x = 0.5F;
  a.transform_scale_y = 0.5F;
  return preview_sequence({preview_track("t1", {a}), preview_track("t2", {preview_clip("b")})});
}

Clip& top_clip(Sequence& s) { return const_cast<Clip&>(s.tracks[0].clips[0]); }
Track& top_track(Sequence& s) { return const_cast<Track&>(s.tracks[0]); }

TEST(PreviewMapping, FitsZoomsAndPansTheCanvas) {
  struct Case {
    const char* what;
    float canvas_w, canvas_h, view_w, view_h, zoom, pan_x, pan_y;
    std::uint32_t cw, ch;
    float scale, origin_x, origin_y;
  };
  const Case cases[] = {
      {"fitted at half size", 1920, 1080, 960, 540, 1, 0, 0, 1920, 1080, 0.5F, 0, 0},
      {"letterboxed and panned", 1920, 1080, 960, 740, 1, 5, -5, 1920, 1080, 0.5F, 5, 95},
      {"zoom 0 acts as 0.01", 1920, 1080, 960, 540, 0, 0, 0, 1920, 1080, 0.005F, 475.2F, 267.3F},
      {"NaN zoom acts as 1", 1920, 1080, 960, 540, kNaN, 0, 0, 1920, 1080, 0.5F, 0, 0},
      {"empty viewport: zoom alone", 100, 50, 0, 540, 2, 0, 0, 100, 50, 2.0F, -100, 220},
      {"NaN viewport width: the height decides", 100, 100, kNaN, 50, 1, 0, 0, 100, 100, 0.5F, kNaN, 0},
      {"canvas rounded half away from zero", 99.5F, 0.2F, 100, 100, 1, 0, 0, 100, 1, 1.0F, 0, 49.5F},
      {"NaN canvas is one pixel", kNaN, 10, 10, 10, 1, 0, 0, 1, 10, 1.0F, 4.5F, 0},
      {"huge canvas saturates", 1e12F, 10, 10, 10, 1, 0, 0, 4294967295U, 10, 2.3283064e-9F, 0, 5},
  };
  for (const Case& c : cases) {
    const PreviewMapping m = preview_mapping(c.canvas_w, c.canvas_h, c.view_w, c.view_h, c.zoom, c.pan_x, c.pan_y);
    EXPECT_EQ(m.canvas_width, c.cw) << c.what;
    EXPECT_EQ(m.canvas_height, c.ch) << c.what;
    EXPECT_FLOAT_EQ(m.scale, c.scale) << c.what;
    if (std::isnan(c.origin_x)) {
      EXPECT_TRUE(std::isnan(m.origin_x)) << c.what;
    } else {
      EXPECT_NEAR(m.origin_x, c.origin_x, 1e-3) << c.what;
    }
    EXPECT_NEAR(m.origin_y, c.origin_y, 1e-3) << c.what;
  }
}

TEST(PreviewHitTest, FindsTheTopVisibleClipUnderThePointer) {
  const auto none = [](Sequence&) {};
  struct Case {
    const char* what;
    std::function<void(Sequence&)> change;
    std::int32_t tick;
    float x, y, zoom;
    const char* clip;
    const char* track;
  };
  const Case cases[] = {
      {"top layer wins where both lie", none, 10, 480, 270, 1, "a", "t1"},
      {"outside the top clip", none, 10, 100, 100, 1, "b", "t2"},
      {"a box edge counts as inside", none, 10, 240, 270, 1, "a", "t1"},
      {"the canvas border is inside", none, 10, 960, 270, 1, "b", "t2"},
      {"beyond the canvas nothing is hit", none, 10, 961, 270, 1, "", ""},
      {"left of the canvas", none, 10, -1, 270, 1, "", ""},
      {"NaN pointer", none, 10, kNaN, 270, 1, "", ""},
      {"tick at the end is outside", none, 100, 480, 270, 1, "", ""},
      {"zoomed out to 0.01, the centre still hits", none, 10, 480, 270, 0, "a", "t1"},
      {"zoomed out, off the tiny canvas", none, 10, 100, 100, -3, "", ""},
      {"locked track is passed over", [](Sequence& s) { top_track(s).locked = true; }, 10, 480, 270, 1, "b", "t2"},
      {"disabled track is passed over", [](Sequence& s) { top_track(s).enabled = false; }, 10, 480, 270, 1, "b", "t2"},
      {"audio track is passed over", [](Sequence& s) { top_track(s).kind = TrackKind::Audio; }, 10, 480, 270, 1, "b",
       "t2"},
      {"an effect clip draws nothing",
       [](Sequence& s) {
         top_clip(s).media_id = "";
         top_clip(s).generator = "effect";
       },
       10, 480, 270, 1, "b", "t2"},
      {"a text clip is hit",
       [](Sequence& s) {
         top_clip(s).media_id = "";
         top_clip(s).generator = "text";
         top_clip(s).text_style.align_h = 1;
         top_clip(s).text_style.align_v = 1;
       },
       10, 480, 270, 1, "a", "t1"},
      {"opacity keyframed to 0 still takes the hit", [](Sequence& s) { top_clip(s).kf_opacity = {key_row(0, 0.0F)}; },
       10, 480, 270, 1, "a", "t1"},
      {"scale 0 leaves nothing of the top clip to hit", [](Sequence& s) { top_clip(s).transform_scale_x = 0.0F; }, 10,
       300, 200, 1, "b", "t2"},
      {"rotated by 45 degrees, a box corner turns away", [](Sequence& s) { top_clip(s).transform_rotation = 45.0F; },
       10, 250, 140, 1, "b", "t2"},
      {"rotated by 45 degrees, the pointer above the centre is inside",
       [](Sequence& s) { top_clip(s).transform_rotation = 45.0F; }, 10, 480, 90, 1, "a", "t1"},
      {"keyframed position moves the box away at tick 0",
       [](Sequence& s) {
         top_clip(s).kf_position = {key_row(0, 0.0F), key_row(100, 0.5F)};
       },
       0, 800, 270, 1, "b", "t2"},
      {"keyframed position brings the box under the pointer at tick 50",
       [](Sequence& s) {
         top_clip(s).kf_position = {key_row(0, 0.0F), key_row(100, 0.5F)};
       },
       50, 800, 270, 1, "a", "t1"},
  };
  for (const Case& c : cases) {
    Sequence s = two_layers();
    c.change(s);
    const PreviewHit hit = hit_test_in_viewport(s, c.tick, c.x, c.y, kViewW, kViewH, c.zoom, 0, 0);
    EXPECT_EQ(hit.clip_id.str(), c.clip) << c.what;
    EXPECT_EQ(hit.track_id.str(), c.track) << c.what;
  }
}

TEST(PreviewHitTest, FindsTheClipShowingAtTheTickAnywhereInItsRow) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Span {
    const char* id;
    std::int32_t start, duration;
  };
  struct Case {
    const char* what;
    std::vector<Span> row;
    std::int32_t tick;
    const char* clip;
  };
  const Case cases[] = {
      {"in start order", {{"a", 0, 100}, {"b", 100, 100}, {"c", 200, 100}}, 150, "b"},
      {"a clip's end is the next one's start", {{"a", 0, 100}, {"b", 100, 100}, {"c", 200, 100}}, 200, "c"},
      {"before every clip", {{"a", 100, 100}}, 50, ""},
      {"negative tick", {{"a", 0, 100}}, -1, ""},
      {"a long clip reaches past later starts", {{"a", 0, 1000}, {"b", 100, 50}, {"c", 300, 50}}, 500, "a"},
      {"overlapping clips: the first in the row", {{"a", 0, 1000}, {"b", 100, 50}}, 120, "a"},
      {"an earlier short clip has ended", {{"a", 0, 20}, {"b", 10, 1000}, {"c", 30, 10}}, 35, "b"},
      {"out of start order", {{"c", 200, 100}, {"a", 0, 100}, {"b", 100, 100}}, 50, "a"},
      {"out of start order, overlapping: row order", {{"b", 100, 100}, {"a", 0, 1000}}, 150, "b"},
      {"zero length shows nothing", {{"a", 50, 0}}, 50, ""},
      {"negative length shows nothing", {{"a", 50, -10}, {"b", 0, 40}}, 45, ""},
      {"ending at the 32-bit limit", {{"a", kMax - 10, 10}}, kMax - 1, "a"},
      {"reaching past the 32-bit limit", {{"a", 0, 10}, {"b", kMax - 5, kMax}}, kMax, "b"},
  };
  for (const Case& c : cases) {
    std::vector<Clip> clips;
    for (const Span& span : c.row) clips.push_back(preview_clip(span.id, span.start, span.duration));
    const Sequence s = preview_sequence({preview_track("t", std::move(clips))});
    const PreviewHit hit = hit_test_in_viewport(s, c.tick, 480, 270, kViewW, kViewH, 1, 0, 0);
    EXPECT_EQ(hit.clip_id.str(), c.clip) << c.what;
  }
}

TEST(PreviewHitTest, ContainsTestLooksOnlyAtTheNamedClip) {
  struct Case {
    const char* what;
    const char* id;
    bool lock_top;
    std::int32_t tick;
    float x, y;
    bool inside;
  };
  const Case cases[] = {
      {"inside the selected clip", "a", false, 10, 300, 200, true},
      {"outside it, though on another clip", "a", false, 10, 100, 100, false},
      {"outside the canvas on a clip sticking out", "b", false, 10, 960, 0, true},
      {"no bounds check against the canvas", "a", false, 10, 2000, 2000, false},
      {"locked track: never", "a", true, 10, 300, 200, false},
      {"not visible at the tick", "a", false, 150, 300, 200, false},
      {"empty id", "", false, 10, 300, 200, false},
      {"unknown id", "zz", false, 10, 300, 200, false},
      {"NaN point", "a", false, 10, kNaN, 200, false},
  };
  for (const Case& c : cases) {
    Sequence s = two_layers();
    top_track(s).locked = c.lock_top;
    EXPECT_EQ(selected_clip_contains_in_viewport(s, c.id, c.tick, c.x, c.y, kViewW, kViewH, 1, 0, 0), c.inside)
        << c.what;
  }
}

TEST(PreviewSelectionBox, CornersAnchorAndRotateHandleInViewportPixels) {
  struct Case {
    const char* what;
    float rotation;
    std::optional<PreviewDragResolution> live;
    float x0, y0, x2, y2, anchor_x, anchor_y, handle_x, handle_y;
  };
  PreviewDragResolution moved{.anchor_x = 0.5F,
                              .anchor_y = 0.5F,
                              .position_x = 0.25F,
                              .rotation = 0.0F,
                              .scale_x = 0.5F,
                              .scale_y = 0.5F,
                              .valid = true};
  const Case cases[] = {
      {"unrotated: handle 26 px below the bottom edge", 0, std::nullopt, 240, 135, 720, 405, 480, 270, 480, 431},
      {"quarter turn: handle left of the box", 90, std::nullopt, 615, 30, 345, 510, 480, 270, 319, 270},
      {"live override replaces the sampled transform", 45, moved, 480, 135, 960, 405, 720, 270, 720, 431},
  };
  for (const Case& c : cases) {
    Sequence s = two_layers();
    top_clip(s).transform_rotation = c.rotation;
    const PreviewSelectionBox box = selection_box_in_viewport(s, "a", 10, kViewW, kViewH, 1, 0, 0, c.live);
    ASSERT_TRUE(box.visible) << c.what;
    EXPECT_NEAR(box.x0, c.x0, 1e-3) << c.what;
    EXPECT_NEAR(box.y0, c.y0, 1e-3) << c.what;
    EXPECT_NEAR(box.x2, c.x2, 1e-3) << c.what;
    EXPECT_NEAR(box.y2, c.y2, 1e-3) << c.what;
    EXPECT_NEAR(box.anchor_x, c.anchor_x, 1e-3) << c.what;
    EXPECT_NEAR(box.anchor_y, c.anchor_y, 1e-3) << c.what;
    EXPECT_NEAR(box.handle_x, c.handle_x, 1e-3) << c.what;
    EXPECT_NEAR(box.handle_y, c.handle_y, 1e-3) << c.what;
  }
}

TEST(PreviewSelectionBox, WhichClipsGetABox) {
  struct Case {
    const char* what;
    std::function<void(Sequence&)> change;
    const char* id;
    std::int32_t tick;
    bool visible;
  };
  const Case cases[] = {
      {"a locked track still shows its box", [](Sequence& s) { top_track(s).locked = true; }, "a", 10, true},
      {"a disabled track shows none", [](Sequence& s) { top_track(s).enabled = false; }, "a", 10, false},
      {"an adjustment clip gets no box",
       [](Sequence& s) {
         top_clip(s).media_id = "";
         top_clip(s).generator = "adjustment";
       },
       "a", 10, false},
      {"not visible at the tick", [](Sequence&) {}, "a", 100, false},
      {"empty id", [](Sequence&) {}, "", 10, false},
      {"the first row with the id decides", [](Sequence& s) { top_clip(s).id = "b"; }, "b", 10, true},
      {"a disabled row with the id gives way to the next",
       [](Sequence& s) {
         top_clip(s).id = "b";
         top_clip(s).span.start.value = 500;
         top_track(s).enabled = false;
       },
       "b", 10, true},
      {"no tracks", [](Sequence& s) { s.tracks = {}; }, "a", 10, false},
  };
  for (const Case& c : cases) {
    Sequence s = two_layers();
    c.change(s);
    const PreviewSelectionBox box = selection_box_in_viewport(s, c.id, c.tick, kViewW, kViewH, 1, 0, 0, std::nullopt);
    EXPECT_EQ(box.visible, c.visible) << c.what;
    if (!c.visible) {
      EXPECT_EQ(box, PreviewSelectionBox{}) << c.what;
    }
  }
}

TEST(PreviewSelectionBox, EdgeCasesOfSizeAndNaN) {
  // Landscape media on a portrait canvas fits its width: 1080 x 607.5.
  Sequence portrait = preview_sequence({preview_track("t", {preview_clip("m")})}, 1080, 1920);
  const PreviewSelectionBox fitted = selection_box_in_viewport(portrait, "m", 0, 1080, 1920, 1, 0, 0, std::nullopt);
  EXPECT_NEAR(fitted.x1 - fitted.x0, 1080.0F, 1e-3);
  EXPECT_NEAR(fitted.y3 - fitted.y0, 607.5F, 1e-3);

  Sequence s = two_layers();
  top_clip(s).transform_rotation = kNaN;
  const PreviewSelectionBox box = selection_box_in_viewport(s, "a", 10, kViewW, kViewH, 1, 0, 0, std::nullopt);
  EXPECT_TRUE(box.visible);
  EXPECT_TRUE(std::isnan(box.x0));
  EXPECT_TRUE(std::isnan(box.handle_x));
}

TEST(PreviewSpritePlacement, MovesTheNeutralImageToTheLiveTransform) {
  struct Case {
    const char* what;
    float zoom, pan_x, pan_y;
    std::optional<PreviewDragResolution> live;
    PreviewSpritePlacement expected;
  };
  const PreviewDragResolution back_to_neutral{
      .anchor_x = 0.5F, .anchor_y = 0.5F, .opacity = 0.5F, .scale_x = 1.0F, .scale_y = 1.0F, .valid = true};
  PreviewDragResolution ignored = back_to_neutral;
  ignored.valid = false;
  const Case cases[] = {
      {"sampled transform", 1, 0, 0, std::nullopt, {540, 1, 480, 270, 30, 2, 960, 240, 0, true}},
      {"a valid live resolution wins, opacity too",
       1,
       0,
       0,
       back_to_neutral,
       {540, 0.5F, 480, 270, 0, 1, 960, 0, 0, true}},
      {"an invalid live resolution is ignored", 1, 0, 0, ignored, {540, 1, 480, 270, 30, 2, 960, 240, 0, true}},
      {"zoomed and panned", 2, 10, -10, std::nullopt, {1080, 1, 960, 540, 30, 2, 1920, 10, -280, true}},
      {"NaN pan", 1, kNaN, 0, std::nullopt, {540, 1, kNaN, 270, 30, 2, 960, kNaN, 0, true}},
  };
  for (const Case& c : cases) {
    Sequence s = two_layers();
    Clip& clip = top_clip(s);
    clip.transform_position_x = 0.25F;
    clip.transform_scale_x = 2.0F;
    clip.transform_scale_y = 2.0F;
    clip.transform_rotation = 30.0F;
    const PreviewSpritePlacement p =
        sprite_placement_in_viewport(s, "a", 10, kViewW, kViewH, c.zoom, c.pan_x, c.pan_y, c.live);
    const PreviewSpritePlacement& e = c.expected;
    const auto near = [](float got, float want) {
      return std::isnan(want) ? std::isnan(got) : std::fabs(got - want) < 1e-3F;
    };
    EXPECT_TRUE(p.visible) << c.what;
    EXPECT_TRUE(near(p.height, e.height)) << c.what << " height " << p.height;
    EXPECT_TRUE(near(p.opacity, e.opacity)) << c.what << " opacity " << p.opacity;
    EXPECT_TRUE(near(p.pivot_x, e.pivot_x)) << c.what << " pivot_x " << p.pivot_x;
    EXPECT_TRUE(near(p.pivot_y, e.pivot_y)) << c.what << " pivot_y " << p.pivot_y;
    EXPECT_TRUE(near(p.rotation, e.rotation)) << c.what << " rotation " << p.rotation;
    EXPECT_TRUE(near(p.scale, e.scale)) << c.what << " scale " << p.scale;
    EXPECT_TRUE(near(p.width, e.width)) << c.what << " width " << p.width;
    EXPECT_TRUE(near(p.x, e.x)) << c.what << " x " << p.x;
    EXPECT_TRUE(near(p.y, e.y)) << c.what << " y " << p.y;
  }
}

TEST(PreviewSpritePlacement, MissesGiveTheEmptyRecord) {
  Sequence s = two_layers();
  EXPECT_EQ(sprite_placement_in_viewport(s, "", 10, kViewW, kViewH, 1, 0, 0, std::nullopt), PreviewSpritePlacement{});
  EXPECT_EQ(sprite_placement_in_viewport(s, "zz", 10, kViewW, kViewH, 1, 0, 0, std::nullopt), PreviewSpritePlacement{});
  EXPECT_EQ(sprite_placement_in_viewport(s, "a", 100, kViewW, kViewH, 1, 0, 0, std::nullopt), PreviewSpritePlacement{});
  EXPECT_EQ(sprite_placement_in_viewport(s, "a", 10, kNaN, kNaN, 1, 0, 0, std::nullopt), PreviewSpritePlacement{});
  top_track(s).locked = true;
  EXPECT_TRUE(sprite_placement_in_viewport(s, "a", 10, kViewW, kViewH, 1, 0, 0, std::nullopt).visible);
}

TEST(PreviewSelect, CompositedKinds) {
  struct Case {
    const char* kind;
    const char* media;
    bool composited;
  };
  const Case cases[] = {{"", "4", true},           {"text", "", true},    {"rect", "", true},    {"solid", "", true},
                        {"ellipse", "", true},     {"sticker", "", true}, {"effect", "", false}, {"filter", "", false},
                        {"adjustment", "", false}, {"", "", false},       {"effect", "9", true}};
  for (const Case& c : cases) EXPECT_EQ(is_composited(c.kind, c.media), c.composited) << c.kind << "/" << c.media;
}

}  // namespace
}  // namespace velmora::projection
