// Plan replay rewrites the ids a plan created; texts for people and for
// validation messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_test_support.hpp"
#include "velmora/ai/tools/names.hpp"
#include "velmora/core/json_write.hpp"
#include "wire_text.hpp"

namespace velmora::ai::wire {
namespace {

using testing::call;

struct Remap {
  std::string_view tool;
  std::string_view arguments;
  std::string_view expected;  // the same tool's arguments after remapping
};

TEST(EditToolRemap, RewritesOnlyTheIdsOfTheirOwnKind) {
  // Clip 7, track 3 and marker 5 were created by the plan; 2 is in every map
  // under another kind, so a field reading the wrong map would change.
  const IdMap clips{{7, 70}, {2, 200}};
  const IdMap tracks{{3, 30}, {5, 500}};
  const IdMap markers{{5, 50}, {7, 700}, {3, 300}};
  const std::vector<Remap> cases = {
      {"move_clip", R"({"clip": 7, "to_track": 9, "start": 1})", R"({"clip": 70, "to_track": 9, "start": 1})"},
      {"move_clip", R"({"clip": 1, "to_track": 3, "start": 1})", R"({"clip": 1, "to_track": 30, "start": 1})"},
      {"duplicate_clip", R"({"clip": 7, "to_track": 3, "start": 0})", R"({"clip": 70, "to_track": 30, "start": 0})"},
      {"extract_audio", R"({"clip": 7, "track": 3})", R"({"clip": 70, "track": 30})"},
      {"add_clip", R"({"track": 3, "media": 7, "source_start": 0, "source_duration": 1, "start": 0})",
       R"({"track": 30, "media": 7, "source_start": 0, "source_duration": 1, "start": 0})"},
      {"ripple_insert", R"({"track": 3, "media": 3, "source_start": 0, "source_duration": 1, "at": 0})",
       R"({"track": 30, "media": 3, "source_start": 0, "source_duration": 1, "at": 0})"},
      {"add_generated", R"({"track": 5, "generator": {"type": "text", "content": "7"}, "start": 7, "duration": 7})",
       R"({"track": 500, "generator": {"type": "text", "content": "7"}, "start": 7, "duration": 7})"},
      {"set_track_locked", R"({"track": 3, "locked": true})", R"({"track": 30, "locked": true})"},
      {"shift_clips", R"({"track": 7, "from": 3, "delta": 5})", R"({"track": 7, "from": 3, "delta": 5})"},
      {"link_clips", R"({"clips": [1, 7, 2, 7]})", R"({"clips": [1, 70, 200, 70]})"},
      {"unlink_clips", R"({"clips": [3]})", R"({"clips": [3]})"},
      {"set_marker", R"({"marker": 5, "at": 7})", R"({"marker": 50, "at": 7})"},
      {"remove_marker", R"({"marker": 3})", R"({"marker": 300})"},
      {"add_marker", R"({"at": 7})", R"({"at": 7})"},
      {"add_track", R"({"kind": "video", "name": "V", "index": 3})", R"({"kind": "video", "name": "V", "index": 3})"},
      {"set_canvas", R"({"background": [7, 3, 5]})", R"({"background": [7, 3, 5]})"},
      {"set_param_keyframe", R"({"clip": 2, "param": {"effect": {"index": 7, "param": "radius"}}, "at": 7})",
       R"({"clip": 200, "param": {"effect": {"index": 7, "param": "radius"}}, "at": 7})"},
      {"set_layer_styles", R"({"clip": 7, "styles": {}})", R"({"clip": 70, "styles": {}})"},
      {"set_generator", R"({"clip": 7, "generator": {"type": "solid", "rgba": [7, 7, 7, 7]}})",
       R"({"clip": 70, "generator": {"type": "solid", "rgba": [7, 7, 7, 7]}})"},
      {"split_clip", R"({"clip": 3, "at": 1})", R"({"clip": 3, "at": 1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    auto command = call(c.tool, c.arguments);
    ASSERT_TRUE(command.has_value()) << command.error();
    auto unchanged = *command;
    unchanged.remap_ids({}, {}, {});
    EXPECT_EQ(unchanged, *command);
    command->remap_ids(clips, tracks, markers);
    const auto expected = call(c.tool, c.expected);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(*command, *expected);
  }
}

TEST(EditToolTexts, FloatsInTheirShortestForm) {
  struct Case {
    double value;
    std::string_view text;
  };
  for (const Case& c : std::vector<Case>{{5.0, "5.0"},
                                         {1000.0, "1000.0"},
                                         {0.00025, "0.00025"},
                                         {0.5, "0.5"},
                                         {1e-5, "0.00001"},
                                         {9.5e-6, "9.5e-6"},
                                         {1e16, "1e+16"},
                                         {1.5e16, "1.5e+16"},
                                         {9999999999999998.0, "9999999999999998.0"},
                                         {1e-7, "1e-7"},
                                         {2.5e-6, "2.5e-6"},
                                         {0.0, "0.0"},
                                         {-2.5, "-2.5"},
                                         {-1e300, "-1e+300"},
                                         {0.1, "0.1"}}) {
    std::string out;
    append_float_text(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

TEST(EditToolTexts, StringsEscapeWhatCannotBeShown) {
  struct Case {
    std::string_view raw;
    std::string_view quoted;
  };
  using namespace std::string_view_literals;
  for (const Case& c : std::vector<Case>{
           {"plain", R"("plain")"},
           {"a\"b\\c", R"("a\"b\\c")"},
           {"t\tr\rn\n", R"("t\tr\rn\n")"},
           {"nul\0!"sv, R"("nul\0!")"},
           {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
           {"caf\u00e9 \u00fc\u00df \u4e2d", "\"caf\u00e9 \u00fc\u00df \u4e2d\""},  // letters stay
           {"e\u0301", R"("e\u{301}")"},                                            // combining acute (Mn)
           {"\u20dd", R"("\u{20dd}")"},                                             // enclosing circle (Me)
           {"zero\u200bwidth", R"("zero\u{200b}width")"},                           // format (Cf)
           {"a\u2028b\u2029", R"("a\u{2028}b\u{2029}")"},                           // Zl, Zp
           {"\ue000", R"("\u{e000}")"},                                             // private use
           {"\U0001F600 \u00a0", "\"\U0001F600 \u00a0\""},                         // emoji and no-break space
       }) {
    std::string out;
    append_quoted_text(out, c.raw);
    EXPECT_EQ(out, c.quoted);
  }
  // Through a reader, as the model sees it.
  const auto got = call("split_clip", R"({"clip": "e\u0301\n", "at": 1})");
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), R"(invalid arguments for split_clip: invalid type: string "e\u{301}\n", expected u64)");
}

TEST(EditToolTexts, NamesForPeopleAndMessages) {
  EXPECT_EQ(debug_text(WireClipParam{WireClipParam::Unit::AnchorPoint}), "AnchorPoint");
  EXPECT_EQ(debug_text(WireClipParam{WireClipParam::Effect{2, "radius"}}), R"(Effect { index: 2, param: "radius" })");
  EXPECT_EQ(debug_text(WireClipParam{WireClipParam::Effect{0, "a\"b"}}), R"(Effect { index: 0, param: "a\"b" })");
  EXPECT_EQ(debug_text(WireClipParam{WireClipParam::Look{WireLookParam::AdjustContrast}}),
            "Look { param: AdjustContrast }");
  EXPECT_EQ(debug_text(WireClipParam{WireClipParam::Shape{WireShapeParam::CornerRadius}}),
            "Shape { param: CornerRadius }");
  EXPECT_EQ(debug_text(WireClipParam{WireClipParam::Style{WireStyleParam::ShadowOffset}}),
            "Style { param: ShadowOffset }");
  EXPECT_EQ(debug_text(WireClipParam{WireClipParam::Text{WireTextParam::BackgroundRadius}}),
            "Text { param: BackgroundRadius }");
  EXPECT_EQ(display_name(WireTrackKind::Sticker), "Sticker");
  EXPECT_EQ(display_name(timeline::WireMarkerColor::Purple), "Purple");
  EXPECT_EQ(wire_name(timeline::WireCanvasAspect::Cinema21x9), "21:9");
  EXPECT_EQ(wire_name(look::WireBlendMode::ColorDodge), "color_dodge");
  EXPECT_EQ(core::json::to_compact(write_scale(WireScale{WireScale::Uniform{1.5}})).value(), "1.5");
  EXPECT_EQ(core::json::to_compact(write_scale(WireScale{WireScale::Axes{1.2, 0.8}})).value(), "[1.2,0.8]");
}

}  // namespace
}  // namespace velmora::ai::wire
