#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preview_fixture.hpp"
#include "projection/graph_editor.hpp"
#include "velmora/testing/non_finite.hpp"

namespace velmora::projection {
namespace {

using testing::key_row;
using testing::preview_clip;
using testing::preview_sequence;
using testing::preview_track;

using test_support::kNaN;

models::Param<float> scalar(std::vector<std::pair<std::int64_t, float>> points,
                            models::Easing easing = models::Easing::linear()) {
  std::vector<models::Keyframe<float>> keys;
  for (const auto& [tick, value] : points) keys.push_back({tick, value, easing, std::nullopt});
  return models::Param<float>::keyframed(std::move(keys));
}

std::vector<std::string> channel_labels(const std::vector<GraphChannel>& channels) {
  std::vector<std::string> out;
  for (const GraphChannel& c : channels) out.push_back(c.label.str() + "/" + std::to_string(c.component));
  return out;
}

TEST(GraphEditor, AnimatedChannelsInTableOrder) {
  struct Case {
    const char* what;
    std::function<void(Clip&)> animate;
    std::vector<std::string> labels;
  };
  const List<ParamKeyframe> rows{key_row(0, 1.0F, 2.0F), key_row(10, 3.0F, 4.0F)};
  const Case cases[] = {
      {"position alone gives both components",
       [&](Clip& c) { c.kf_position = rows; },
       {"Position X/0", "Position Y/1"}},
      {"table order, not setting order",
       [&](Clip& c) {
         c.kf_volume = rows;
         c.kf_rotation = rows;
         c.kf_scale = rows;
       },
       {"Scale X/0", "Scale Y/1", "Rotation/0", "Volume/0"}},
      {"looks, masks and styles",
       [&](Clip& c) {
         c.kf_mask_center = rows;
         c.kf_text_size = rows;
         c.kf_style_shadow_offset = rows;
         c.kf_chroma_shadow = rows;
       },
       {"Text Size/0", "Shadow Offset X/0", "Shadow Offset Y/1", "Mask Center X/0", "Mask Center Y/1",
        "Chroma Shadow/0"}},
      {"constant parameters are not listed", [](Clip&) {}, {}},
  };
  for (const Case& c : cases) {
    Clip clip = preview_clip("a");
    c.animate(clip);
    EXPECT_EQ(channel_labels(animated_channels(clip)), c.labels) << c.what;
  }
}

TEST(GraphEditor, KeysOfTheTable) {
  Clip clip = preview_clip("a");
  clip.kf_pan = {key_row(5, -0.5F)};
  EXPECT_EQ(kf_list(clip, "pan"), &clip.kf_pan);
  EXPECT_EQ(kf_list(clip, "look_adjust_tint"), &clip.kf_tint);
  EXPECT_EQ(kf_list(clip, "speed"), nullptr);
  EXPECT_FALSE(channel_param(clip, "speed", 0));
  EXPECT_FALSE(channel_param(clip, "volume", 0));
  const std::optional<models::Param<float>> pan = channel_param(clip, "pan", 0);
  ASSERT_TRUE(pan);
  EXPECT_EQ(pan->keyframes()[0].value, -0.5F);
  clip.kf_position = {key_row(5, 0.25F, 0.75F, 8)};
  const std::optional<models::Param<float>> y = channel_param(clip, "position", 1);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->keyframes()[0].value, 0.75F);
  EXPECT_EQ(y->keyframes()[0].easing, models::Easing::hold());
  const std::pair<const char*, bool> vec2[] = {{"position", true},       {"scale", true},
                                               {"anchor", true},         {"look_mask_center", true},
                                               {"look_mask_size", true}, {"style_shadow_offset", true},
                                               {"rotation", false},      {"", false}};
  for (const auto& [key, two] : vec2) EXPECT_EQ(is_vec2_key(key), two) << key;
}

TEST(GraphEditor, ValueRangeIsPaddedAndIgnoresNaN) {
  struct Case {
    const char* what;
    models::Param<float> param;
    float low, high;
  };
  const Case cases[] = {
      {"a rising curve gets 10 % each side", scalar({{0, 0.0F}, {100, 10.0F}}), -1.0F, 11.0F},
      {"flat at 5", scalar({{0, 5.0F}, {100, 5.0F}}), 4.5F, 5.5F},
      {"flat at 0", scalar({{0, 0.0F}, {100, 0.0F}}), -0.1F, 0.1F},
      {"flat at -20", scalar({{0, -20.0F}}), -22.0F, -18.0F},
      {"a NaN keyframe is left out", scalar({{0, 0.0F}, {50, kNaN}, {100, 10.0F}}), -1.0F, 11.0F},
  };
  for (const Case& c : cases) {
    const GraphGeometry g = build_geometry(c.param, 0, -1, 252, 120);
    ASSERT_TRUE(g.mapping) << c.what;
    EXPECT_NEAR(g.mapping->value_low, c.low, 1e-5) << c.what;
    EXPECT_NEAR(g.mapping->value_high, c.high, 1e-5) << c.what;
  }
}

TEST(GraphEditor, CurveDotsLabelsAndPlayheadInPlotPixels) {
  // Inner plot 200 x 100 from (44, 10); values -1 .. 11 after padding.
  const GraphGeometry g = build_geometry(scalar({{0, 0.0F}, {100, 10.0F}}), 50, 100, 252, 120);
  ASSERT_TRUE(g.mapping);
  EXPECT_EQ(g.mapping->first_tick, 0);
  EXPECT_EQ(g.mapping->last_tick, 100);
  ASSERT_EQ(g.dots.size(), 2U);
  EXPECT_FLOAT_EQ(g.dots[0].plot_x, 44.0F);
  EXPECT_NEAR(g.dots[0].plot_y, 101.6667F, 1e-3);
  EXPECT_FLOAT_EQ(g.dots[1].plot_x, 244.0F);
  EXPECT_NEAR(g.dots[1].plot_y, 18.3333F, 1e-3);
  EXPECT_FALSE(g.dots[0].selected);
  EXPECT_TRUE(g.dots[1].selected);
  EXPECT_EQ(g.dots[1].tick, 100);
  const std::string& path = g.path.str();
  EXPECT_EQ(path.rfind("M 44.00 101.67 L ", 0), 0U) << path.substr(0, 40);
  EXPECT_TRUE(path.ends_with(" L 244.00 18.33")) << path;
  EXPECT_EQ(std::count(path.begin(), path.end(), 'L'), 255);
  EXPECT_EQ(g.label_low.str(), "-1");
  EXPECT_EQ(g.label_mid.str(), "5");
  EXPECT_EQ(g.label_high.str(), "11");
  EXPECT_FLOAT_EQ(g.label_low_y, 110.0F);
  EXPECT_NEAR(g.label_mid_y, 60.0F, 1e-3);
  EXPECT_NEAR(g.label_high_y, 10.0F, 1e-3);
  EXPECT_FLOAT_EQ(g.playhead_x, 144.0F);
  EXPECT_TRUE(g.playhead_visible);
  EXPECT_FALSE(g.segment_selected);  // the last keyframe has no segment
  EXPECT_FALSE(g.handles);

  const GraphGeometry outside = build_geometry(scalar({{0, 0.0F}, {100, 10.0F}}), 101, -1, 252, 120);
  EXPECT_FALSE(outside.playhead_visible);
}

TEST(GraphEditor, PlotSizeAndTickSpan) {
  struct Case {
    const char* what;
    models::Param<float> param;
    float width, height;
    bool drawn;
    float last_dot_x;
    std::size_t points;
  };
  const Case cases[] = {
      {"width 53 draws nothing", scalar({{0, 1.0F}, {10, 2.0F}}), 53, 120, false, 0, 0},
      {"height 21 draws nothing", scalar({{0, 1.0F}, {10, 2.0F}}), 252, 21, false, 0, 0},
      {"NaN width draws nothing", scalar({{0, 1.0F}, {10, 2.0F}}), kNaN, 120, false, 0, 0},
      {"no keyframes", models::Param<float>::constant(3.0F), 252, 120, false, 0, 0},
      {"adjacent ticks span 1", scalar({{10, 1.0F}, {11, 2.0F}}), 252, 120, true, 244, 256},
      {"one keyframe: one sample", scalar({{10, 1.0F}}), 252, 120, true, 44, 1},
  };
  for (const Case& c : cases) {
    const GraphGeometry g = build_geometry(c.param, 10, -1, c.width, c.height);
    EXPECT_EQ(g.mapping.has_value(), c.drawn) << c.what;
    if (!c.drawn) {
      EXPECT_TRUE(g.dots.empty() && g.path.empty() && g.label_low.empty()) << c.what;
      continue;
    }
    EXPECT_FLOAT_EQ(g.dots[g.dots.size() - 1].plot_x, c.last_dot_x) << c.what;
    EXPECT_EQ(1 + static_cast<std::size_t>(std::count(g.path.str().begin(), g.path.str().end(), 'L')), c.points)
        << c.what;
  }
}

TEST(GraphEditor, SegmentHandlesFollowTheEasing) {
  struct Case {
    const char* what;
    models::Easing easing;
    std::int32_t selected;
    bool handles, segment_selected;
    float h1x, h1y, h2x, h2y;
  };
  const Case cases[] = {
      {"linear: handles on the end points", models::Easing::linear(), 0, true, true, 44, 101.6667F, 244, 18.3333F},
      {"ease in", models::Easing::ease_in(), 0, true, true, 110.6667F, 101.6667F, 177.3333F, 73.8889F},
      {"bezier uses its own numbers", models::Easing::bezier(0.5F, 0.5F, 0.5F, 0.5F), 0, true, true, 144, 60, 144, 60},
      {"hold has a segment but no handles", models::Easing::hold(), 0, false, true, 0, 0, 0, 0},
      {"the last keyframe has no segment", models::Easing::linear(), 100, false, false, 0, 0, 0, 0},
      {"a tick without keyframe", models::Easing::linear(), 50, false, false, 0, 0, 0, 0},
      {"no selection", models::Easing::linear(), -1, false, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const GraphGeometry g = build_geometry(scalar({{0, 0.0F}, {100, 10.0F}}, c.easing), 0, c.selected, 252, 120);
    EXPECT_EQ(g.handles.has_value(), c.handles) << c.what;
    EXPECT_EQ(g.segment_selected, c.segment_selected) << c.what;
    if (!g.handles) continue;
    EXPECT_NEAR(g.handles->handle1.x, c.h1x, 1e-3) << c.what;
    EXPECT_NEAR(g.handles->handle1.y, c.h1y, 1e-3) << c.what;
    EXPECT_NEAR(g.handles->handle2.x, c.h2x, 1e-3) << c.what;
    EXPECT_NEAR(g.handles->handle2.y, c.h2y, 1e-3) << c.what;
    EXPECT_EQ(g.handles->start_tick, 0) << c.what;
    EXPECT_EQ(g.handles->end_tick, 100) << c.what;
    EXPECT_FLOAT_EQ(g.handles->end_value, 10.0F) << c.what;
  }
}

TEST(GraphEditor, ValueLabels) {
  const std::pair<float, const char*> cases[] = {
      {150.25F, "150.25"}, {2.0004F, "2.0004"}, {0.5F, "0.50"},        {1.5F, "1.50"},      {-100.0F, "-100"},
      {1.0F, "1"},         {0.001F, "0.00"},    {-2.0004F, "-2.0004"}, {99.999F, "100.00"}, {kNaN, "nan"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(graph_value_label(value), text) << value;
}

TEST(GraphEditor, RefreshChoosesAChannelOnAnyTrack) {
  Clip voice = preview_clip("v");
  voice.media_id = "9";
  voice.kf_volume = {key_row(0, 1.0F), key_row(30, 0.25F)};
  voice.kf_pan = {key_row(0, -1.0F), key_row(30, 1.0F)};
  Clip picture = preview_clip("p");
  picture.kf_position = {key_row(0, 0.0F, 0.0F), key_row(30, 0.5F, 0.25F)};
  const Sequence s = preview_sequence({preview_track("t1", {picture}), preview_track("t2", {voice}, TrackKind::Audio)});
  struct Case {
    const char* what;
    const char* id;
    const char* key;
    std::int32_t component;
    std::int32_t index;
    const char* chosen;
    std::int32_t chosen_component;
    std::size_t channels;
  };
  const Case cases[] = {
      {"an audio clip's pan", "v", "pan", 0, 1, "pan", 0, 2},
      {"position y", "p", "position", 1, 1, "position", 1, 2},
      {"a channel that is gone falls back to the first", "p", "rotation", 0, 0, "position", 0, 2},
      {"a component that is not there falls back", "v", "volume", 1, 0, "volume", 0, 2},
      {"unknown clip", "x", "position", 0, 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    const GraphRefresh r = refresh_graph(s, c.id, c.key, 10, 252, 120, c.component, -1);
    EXPECT_EQ(r.index, c.index) << c.what;
    EXPECT_EQ(r.key.str(), c.chosen) << c.what;
    EXPECT_EQ(r.component, c.chosen_component) << c.what;
    EXPECT_EQ(r.channels.size(), c.channels) << c.what;
    EXPECT_EQ(r.labels.size(), c.channels) << c.what;
    EXPECT_EQ(r.geometry.mapping.has_value(), c.channels > 0) << c.what;
  }
  const GraphRefresh pan = refresh_graph(s, "v", "pan", 10, 252, 120, 0, -1);
  ASSERT_EQ(pan.geometry.dots.size(), 2U);
  EXPECT_EQ(pan.geometry.dots[0].value, -1.0F);
  EXPECT_EQ(pan.labels[0].str(), "Volume");
}

}  // namespace
}  // namespace velmora::projection
