#include "json/clip_json.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "json/param_json.hpp"
#include "json/param_json_test_support.hpp"
#include "model_test_support.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

using json_test::parse;
using json_test::write_text;

core::TimeRange range_at(std::int64_t start, std::int64_t duration, std::int32_t rate) {
  return {{start, {rate, 1}}, {duration, {rate, 1}}};
}

Clip sample_media_clip() {
  return Clip(ClipId(7), ClipSource::Media{MediaId(2), range_at(0, 48, 24)}, range_at(30, 60, 30));
}

Clip sample_text_clip() {
  Clip c(ClipId(8), ClipSource::Generated{Generator(Generator::Text{"Hi", TextStyle{}})}, range_at(30, 60, 30));
  c.link = LinkId(4);
  c.text_editable = true;
  return c;
}

// Every field away from its default, keyframes and legacy-free forms included.
Clip full_clip() {
  Clip c = sample_media_clip();
  c.freeze_frame = true;
  c.link = LinkId(9);
  c.transform.position = Param<Vec2>::keyframed({
      {0, {0.0F, 0.0F}, Easing::bezier(0.25F, 0.1F, 0.25F, 1.0F), SpatialTangents{{0.5F, 0.0F}, {0.0F, -0.5F}}},
      {24, {100.0F, -50.0F}, Easing::hold(), std::nullopt},
  });
  c.transform.anchor_point = Param<Vec2>::constant({0.25F, 0.75F});
  c.transform.scale = Param<Scale2>::constant({1.0F, 2.0F});
  c.transform.rotation = Param<float>::constant(15.0F);
  c.transform.opacity = Param<float>::constant(0.5F);
  c.blend_mode = BlendMode::Screen;
  c.motion_blur = MotionBlur{true, 90.0F, 16};
  c.styles.shadow = LayerShadow{Param<Rgba>::constant({0, 0, 0, 128}), Param<Vec2>::constant({2.0F, 3.0F}),
                                Param<float>::constant(4.0F)};
  c.styles.outline = LayerOutline{Param<Rgba>::constant({255, 0, 0, 255}), Param<float>::constant(2.0F)};
  c.speed = {3, 2};
  c.reversed = true;
  c.speed_curve = Param<float>::keyframed({kf(0, 1.0F), kf(1000, 2.0F, Easing::ease_in())});
  c.preserve_pitch = false;
  c.volume = Param<float>::constant(0.5F);
  c.pan = Param<float>::constant(-0.25F);
  c.fade_in = 5;
  c.fade_out = -6;
  c.denoise = true;
  c.crop = Param<CropRect>::constant({0.1F, 0.1F, 0.8F, 0.8F});
  c.flip_h = true;
  c.flip_v = true;
  EffectInstance blur;
  blur.effect_id = "blur";
  blur.params.emplace("radius", Param<float>::constant(3.0F));
  EffectInstance glitch;
  glitch.effect_id = "glitch";
  glitch.vec2_params.emplace("shift", Param<Vec2>::constant({1.0F, 0.0F}));
  c.effects = {blur, glitch};
  c.beats = {12, 3, -4, 3};
  c.mask = Mask(MaskKind::Circle);
  c.mask->invert = true;
  c.chroma_key = ChromaKey({0, 255, 0});
  c.stabilize = StabilizeLevel::MaxSmooth;
  c.filter = Filter{"vivid", Param<float>::constant(0.5F)};
  c.lut = Lut{"/luts/teal.cube", Param<float>::constant(1.0F)};
  c.adjust.contrast = Param<float>::constant(0.2F);
  c.animation_in = AnimationRef{"fade_in", 2.0F, 1.0F, 1.0F};
  c.animation_out = AnimationRef{"slide_out", 1.0F, 0.5F, 1.0F};
  c.animation_combo = AnimationRef{"spin", 1.0F, 1.0F, 3.0F};
  c.audio_role = AudioRole::Voiceover;
  c.replaceable = Replaceable{3, SlotMedia::VideoOnly, "Hero shot"};
  c.text_editable = true;
  return c;
}

std::string pretty_clip(const Clip& c) { return write_text(c, write_clip, core::json::Layout::Pretty); }

// The members both clips below share, at the clip's member indentation.
std::string timeline_to_transform(std::string_view link) {
  return std::string(R"(  "timeline": {
    "start": {
      "value": 30,
      "rate": {
        "num": 30,
        "den": 1
      }
    },
    "duration": {
      "value": 60,
      "rate": {
        "num": 30,
        "den": 1
      }
    }
  },
  "link": )") +
         std::string(link) + R"(,
  "transform": {
    "position": [
      0.0,
      0.0
    ],
    "scale": 1.0,
    "rotation": 0.0,
    "opacity": 1.0
  })";
}

TEST(ClipJson, DefaultMediaClipLayout) {
  EXPECT_EQ(pretty_clip(sample_media_clip()), R"({
  "id": 7,
  "content": {
    "Media": {
      "media": 2,
      "source": {
        "start": {
          "value": 0,
          "rate": {
            "num": 24,
            "den": 1
          }
        },
        "duration": {
          "value": 48,
          "rate": {
            "num": 24,
            "den": 1
          }
        }
      }
    }
  },
)" + timeline_to_transform("null") + "\n}");
}

TEST(ClipJson, TextClipLayout) {
  EXPECT_EQ(pretty_clip(sample_text_clip()), R"({
  "id": 8,
  "content": {
    "Generated": {
      "Text": {
        "content": "Hi",
        "style": {
          "font": "",
          "size": 90.0,
          "bold": false,
          "italic": false,
          "underline": false,
          "case": "Normal",
          "fill": [
            255,
            255,
            255,
            255
          ],
          "letter_spacing": 0.0,
          "line_spacing": 1.2,
          "align_h": "Center",
          "align_v": "Middle",
          "wrap": true,
          "stroke": null,
          "background": null,
          "shadow": null
        }
      }
    }
  },
)" + timeline_to_transform("4") + R"(,
  "text_editable": true
})");
}

TEST(ClipJson, RoundTrips) {
  json_test::expect_round_trip(sample_media_clip(), read_clip, write_clip);
  json_test::expect_round_trip(sample_text_clip(), read_clip, write_clip);
  json_test::expect_round_trip(full_clip(), read_clip, write_clip);
}

TEST(ClipJson, FullClipWritesEveryMemberInFieldOrder) {
  const std::string text = pretty_clip(full_clip());
  std::size_t at = 0;
  for (const std::string_view key : kClipKeys) {
    const std::string member = fmt::format("\n  \"{}\": ", key);
    const std::size_t found = text.find(member);
    ASSERT_NE(found, std::string::npos) << key;
    EXPECT_GT(found, at) << key;
    EXPECT_EQ(text.find(member, found + 1), std::string::npos) << key;
    at = found;
  }
}

// When a member is written: the member's compact value after one change to
// the default media clip, or "" when the member stays out.
TEST(ClipJson, MembersLeftOutAtTheirDefaults) {
  struct Case {
    const char* what;
    std::function<void(Clip&)> change;
    std::string_view key;
    std::string written;
  };
  const Case cases[] = {
      {"speed n/n",
       [](Clip& c) {
         c.speed = {2, 2};
       },
       "speed", ""},
      {"speed 0/0",
       [](Clip& c) {
         c.speed = {0, 0};
       },
       "speed", ""},
      {"speed 3/2",
       [](Clip& c) {
         c.speed = {3, 2};
       },
       "speed", R"({"num":3,"den":2})"},
      {"speed 1/0",
       [](Clip& c) {
         c.speed = {1, 0};
       },
       "speed", R"({"num":1,"den":0})"},
      {"pan -0", [](Clip& c) { c.pan = Param<float>::constant(-0.0F); }, "pan", ""},
      {"volume 1", [](Clip& c) { c.volume = Param<float>::constant(1.0F); }, "volume", ""},
      {"volume keyframed at 1", [](Clip& c) { c.volume = Param<float>::keyframed({kf(0, 1.0F)}); }, "volume",
       R"({"kf":[{"t":0,"v":1.0}]})"},
      {"empty keyframe list", [](Clip& c) { c.speed_curve = Param<float>::keyframed({}); }, "speed_curve",
       R"({"kf":[]})"},
      {"preserve_pitch true", [](Clip& c) { c.preserve_pitch = true; }, "preserve_pitch", ""},
      {"preserve_pitch false", [](Clip& c) { c.preserve_pitch = false; }, "preserve_pitch", "false"},
      {"motion blur samples", [](Clip& c) { c.motion_blur.samples = 16; }, "motion_blur",
       R"({"enabled":false,"shutter_deg":180.0,"samples":16})"},
      {"motion blur enabled", [](Clip& c) { c.motion_blur.enabled = true; }, "motion_blur",
       R"({"enabled":true,"shutter_deg":180.0,"samples":8})"},
      {"crop -0",
       [](Clip& c) {
         c.crop = Param<CropRect>::constant({-0.0F, 0.0F, 1.0F, 1.0F});
       },
       "crop", ""},
      {"crop",
       [](Clip& c) {
         c.crop = Param<CropRect>::constant({0.0F, 0.0F, 1.0F, 0.5F});
       },
       "crop", R"({"x":0.0,"y":0.0,"w":1.0,"h":0.5})"},
      {"adjust -0", [](Clip& c) { c.adjust.hue = Param<float>::constant(-0.0F); }, "adjust", ""},
      {"adjust keyframed at 0", [](Clip& c) { c.adjust.hue = Param<float>::keyframed({kf(0, 0.0F)}); }, "adjust",
       R"({"hue":{"kf":[{"t":0,"v":0.0}]}})"},
      {"blend normal", [](Clip& c) { c.blend_mode = BlendMode::Normal; }, "blend_mode", ""},
      {"blend multiply", [](Clip& c) { c.blend_mode = BlendMode::Multiply; }, "blend_mode", R"("multiply")"},
      {"one style block",
       [](Clip& c) {
         c.styles.outline = LayerOutline{Param<Rgba>::constant({1, 2, 3, 4}), Param<float>::constant(1.0F)};
       },
       "styles", R"({"outline":{"rgba":[1,2,3,4],"width":1.0}})"},
      {"no fade", [](Clip& c) { c.fade_out = 0; }, "fade_out", ""},
      {"negative fade", [](Clip& c) { c.fade_out = -1; }, "fade_out", "-1"},
      {"empty beats", [](Clip& c) { c.beats = {}; }, "beats", ""},
      {"beats",
       [](Clip& c) {
         c.beats = {INT64_MIN, 0};
       },
       "beats", "[-9223372036854775808,0]"},
      {"no effects", [](Clip& c) { c.effects = {}; }, "effects", ""},
      {"no link", [](Clip& c) { c.link.reset(); }, "link", "null"},
      {"link", [](Clip& c) { c.link = LinkId(12); }, "link", "12"},
      {"freeze", [](Clip& c) { c.freeze_frame = true; }, "freeze_frame", "true"},
      {"stabilize", [](Clip& c) { c.stabilize = StabilizeLevel::Smooth; }, "stabilize", R"("smooth")"},
      {"slot without label", [](Clip& c) { c.replaceable = Replaceable{}; }, "replaceable",
       R"({"order":0,"accepts":"any"})"},
      {"audio role", [](Clip& c) { c.audio_role = AudioRole::Sfx; }, "audio_role", R"("sfx")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clip clip = sample_media_clip();
    c.change(clip);
    const core::json::Value written = parse(write_text(clip, write_clip));
    const core::json::Value* member = written.find(c.key);
    // Compared as trees: the member's own layout is its writer's business.
    if (c.written.empty()) {
      EXPECT_EQ(member, nullptr);
    } else {
      ASSERT_NE(member, nullptr);
      EXPECT_EQ(*member, parse(c.written));
    }
    // Everything reads back to the clip written, up to a speed of n/n.
    if (clip.speed.num == clip.speed.den) clip.speed = {1, 1};
    auto back = read_clip(written);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_TRUE(*back == clip);
  }
}

TEST(ClipJson, EquivalentDefaultsReadBackAsTheDefault) {
  Clip clip = sample_media_clip();
  clip.speed = {0, 0};
  clip.pan = Param<float>::constant(-0.0F);
  auto back = read_clip(parse(write_text(clip, write_clip)));
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back->speed, (core::Rational{1, 1}));
  const float* pan = back->pan.constant_value();
  ASSERT_NE(pan, nullptr);
  EXPECT_FALSE(std::signbit(*pan));
  EXPECT_TRUE(*back == sample_media_clip());
}

TEST(ClipJson, NonFiniteNumbersFailTheWrite) {
  Clip clip = sample_media_clip();
  clip.volume = Param<float>::constant(std::numeric_limits<float>::quiet_NaN());
  std::string out;
  core::json::Writer w(out);
  write_clip(w, clip);
  ASSERT_FALSE(w.status());
  EXPECT_EQ(w.status().error().message(), "cannot write the non-finite number NaN as JSON (at $.volume)");

  clip = sample_media_clip();
  clip.motion_blur.shutter_deg = std::numeric_limits<float>::infinity();
  EXPECT_EQ(write_text(clip, write_clip),
            "write failed: cannot write the non-finite number inf as JSON (at "
            "$.motion_blur.shutter_deg)");
}

constexpr std::string_view kContent = R"({"Media": {"media": 2, "source": {"start": {"value": 0, "rate":
  {"num": 24, "den": 1}}, "duration": {"value": 48, "rate": {"num": 24, "den": 1}}}}})";
constexpr std::string_view kClipTimeline = R"({"start": {"value": 30, "rate": {"num": 30, "den": 1}},
  "duration": {"value": 60, "rate": {"num": 30, "den": 1}}})";

// A clip object with the three required members and `members` after them.
std::string clip_text(std::string_view members) {
  return fmt::format(R"({{"id": 7, "content": {}, "timeline": {}{}{}}})", kContent, kClipTimeline,
                     members.empty() ? "" : ", ", members);
}

TEST(ClipJson, ReadsEveryAcceptedForm) {
  struct Case {
    std::string text;
    std::function<void(Clip&)> expect;  // applied to the default media clip
  };
  const auto no_change = [](Clip&) {};
  const Case cases[] = {
      {clip_text(""), no_change},
      {clip_text(R"("link": null, "mask": null, "lut": null, "audio_role": null, "replaceable": null)"), no_change},
      {clip_text(R"("preserve_pitch": true, "effects": [], "beats": [], "transform": {}, "adjust": {})"), no_change},
      {clip_text(R"("styles": {}, "styles_extra": 1, "Speed": {"num": 2, "den": 1}, "notes": [null, {}])"), no_change},
      {clip_text(R"("link": 12, "fade_in": -3)"),
       [](Clip& c) {
         c.link = LinkId(12);
         c.fade_in = -3;
       }},
      // A key repeated in the text keeps its last value.
      {clip_text(R"("fade_out": 1, "fade_out": 2)"), [](Clip& c) { c.fade_out = 2; }},
      // Values no edit would make are read as they stand.
      {clip_text(R"("speed": {"num": 2, "den": 2})"),
       [](Clip& c) {
         c.speed = {2, 2};
       }},
      {clip_text(R"("speed": {"num": -1, "den": 0})"),
       [](Clip& c) {
         c.speed = {-1, 0};
       }},
      {clip_text(R"("volume": {"kf": []}, "pan": 7.5)"),
       [](Clip& c) {
         c.volume = Param<float>::keyframed({});
         c.pan = Param<float>::constant(7.5F);
       }},
      {clip_text(R"("speed_curve": {"kf": [[1000, 2], [0, 1], [0, 3]]})"),
       [](Clip& c) {
         c.speed_curve = Param<float>::keyframed({kf(1000, 2.0F), kf(0, 1.0F), kf(0, 3.0F)});
       }},
      {clip_text(R"("beats": [9, -2, 9], "timeline": {"start": {"value": 0, "rate": {"num": 0, "den": 0}},
         "duration": {"value": -5, "rate": {"num": 0, "den": 0}}})"),
       [](Clip& c) {
         c.beats = {9, -2, 9};
         c.timeline = {{0, {0, 0}}, {-5, {0, 0}}};
       }},
      // Alternative forms of the members' own records.
      {clip_text(R"("blend_mode": {"multiply": null}, "stabilize": {"smooth": null}, "audio_role": "music")"),
       [](Clip& c) {
         c.blend_mode = BlendMode::Multiply;
         c.stabilize = StabilizeLevel::Smooth;
         c.audio_role = AudioRole::Music;
       }},
      {clip_text(R"("crop": [0.1, 0.1, 0.8, 0.8], "transform": {"scale": 2})"),
       [](Clip& c) {
         c.crop = Param<CropRect>::constant({0.1F, 0.1F, 0.8F, 0.8F});
         c.transform.scale = Param<Scale2>::constant({2.0F, 2.0F});
       }},
      {clip_text(R"("replaceable": {"order": 3}, "motion_blur": [true])"),
       [](Clip& c) {
         c.replaceable = Replaceable{3, SlotMedia::Any, std::nullopt};
         c.motion_blur.enabled = true;
       }},
      {clip_text(R"("content": {"Generated": "Effect"})"),
       [](Clip& c) { c.content = ClipSource::Generated{Generator(Generator::Effect{})}; }},
      // The positional form.
      {fmt::format("[7, {}, {}]", kContent, kClipTimeline), no_change},
      {fmt::format("[7, {}, {}, true, 12, {{}}]", kContent, kClipTimeline),
       [](Clip& c) {
         c.freeze_frame = true;
         c.link = LinkId(12);
       }},
      {fmt::format(R"([7, {}, {}, false, null, {{}}, "add", {{}}, {{}}, {{"num": 1, "den": 3}}, true, 1, false,
         0.5, 0, 2, 3, true, [0, 0, 1, 1], true, false, [], [1], null, null, "smooth", null, null, {{}}, null,
         null, null, "sfx", null, true])",
                   kContent, kClipTimeline),
       [](Clip& c) {
         c.blend_mode = BlendMode::Add;
         c.speed = {1, 3};
         c.reversed = true;
         c.preserve_pitch = false;
         c.volume = Param<float>::constant(0.5F);
         c.fade_in = 2;
         c.fade_out = 3;
         c.denoise = true;
         c.flip_h = true;
         c.beats = {1};
         c.stabilize = StabilizeLevel::Smooth;
         c.audio_role = AudioRole::Sfx;
         c.text_editable = true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Clip expected = sample_media_clip();
    c.expect(expected);
    auto read = read_clip(parse(c.text));
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_TRUE(*read == expected) << write_text(*read, write_clip);
  }
}

TEST(ClipJson, Refusals) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string positional_defaults = fmt::format(
      R"(7, {}, {}, false, null, {{}}, "normal", {{}}, {{}}, {{"num": 1, "den": 1}}, false, 1, true, 1, 0, 0, 0,
      false, [0, 0, 1, 1], false, false, [], [], null, null, null, null, null, {{}}, null, null, null, null, null,
      false)",
      kContent, kClipTimeline);
  const Case cases[] = {
      {"{}", "missing field `id`"},
      {R"({"timeline": 1, "id": 1, "content": null, "zzz": 0})", "invalid type: null, expected string or map"},
      {fmt::format(R"({{"content": {}, "timeline": {}}})", kContent, kClipTimeline), "missing field `id`"},
      {fmt::format(R"({{"id": 7, "timeline": {}}})", kClipTimeline), "missing field `content`"},
      {fmt::format(R"({{"id": 7, "content": {}}})", kContent), "missing field `timeline`"},
      {fmt::format("[7, {}]", kContent), "invalid length 2, expected struct Clip with 35 elements"},
      {"[]", "invalid length 0, expected struct Clip with 35 elements"},
      {fmt::format("[{}]", positional_defaults), ""},
      {fmt::format("[{}, false]", positional_defaults), "invalid length 36, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct Clip"},
      {R"("clip")", R"(invalid type: string "clip", expected struct Clip)"},
      {"12", "invalid type: integer `12`, expected struct Clip"},
      {clip_text(R"("freeze_frame": 1)"), "invalid type: integer `1`, expected a boolean"},
      {clip_text(R"("preserve_pitch": null)"), "invalid type: null, expected a boolean"},
      {clip_text(R"("fade_in": 2.5)"), "invalid type: floating point `2.5`, expected i64"},
      {clip_text(R"("fade_in": 9223372036854775808)"), "invalid value: integer `9223372036854775808`, expected i64"},
      {clip_text(R"("fade_out": -9223372036854775809)"),
       "invalid type: floating point `-9.223372036854776e+18`, expected i64"},
      {R"({"id": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"id": 7.0})", "invalid type: floating point `7.0`, expected u64"},
      {clip_text(R"("link": -3)"), "invalid value: integer `-3`, expected u64"},
      {clip_text(R"("link": "12")"), R"(invalid type: string "12", expected u64)"},
      {clip_text(R"("transform": null)"), "invalid type: null, expected struct AnimatedTransform"},
      {clip_text(R"("adjust": null)"), "invalid type: null, expected struct ColorAdjustments"},
      {clip_text(R"("speed": {"num": 1})"), "missing field `den`"},
      {clip_text(R"("speed": {"num": 1, "den": 2147483648})"), "invalid value: integer `2147483648`, expected i32"},
      {clip_text(R"("volume": null)"), std::string(kParamMismatch)},
      {clip_text(R"("crop": [0, 0, 1])"), std::string(kParamMismatch)},
      {clip_text(R"("effects": {})"), "invalid type: map, expected a sequence"},
      {clip_text(R"("beats": [1, 2.5])"), "invalid type: floating point `2.5`, expected i64"},
      {clip_text(R"("beats": null)"), "invalid type: null, expected a sequence"},
      {clip_text(R"("blend_mode": "Normal")"),
       "unknown variant `Normal`, expected one of `normal`, `darken`, `multiply`, `color_burn`, `lighten`, "
       "`screen`, `color_dodge`, `add`, `overlay`, `soft_light`, `hard_light`, `difference`, `exclusion`"},
      {clip_text(R"("stabilize": {"smooth": null, "max_smooth": null})"),
       "invalid value: map, expected map with a single key"},
      {clip_text(R"("audio_role": 1)"), "invalid type: integer `1`, expected string or map"},
      {clip_text(R"("replaceable": {"accepts": "any"})"), "missing field `order`"},
      {clip_text(R"("mask": {"invert": true})"), "missing field `kind`"},
      // Members are visited in ascending key order: "beats" before "blend_mode",
      // "pan" before "volume".
      {clip_text(R"("blend_mode": "x", "beats": "x")"), R"(invalid type: string "x", expected a sequence)"},
      {clip_text(R"("volume": "loud", "pan": true, "text_editable": 0)"), std::string(kParamMismatch)},
      {clip_text(R"("volume": 1, "pan": 0, "text_editable": 0)"), "invalid type: integer `0`, expected a boolean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_clip(parse(c.text));
    if (c.message.empty()) {
      EXPECT_TRUE(read && *read == sample_media_clip());
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message(), c.message);
    }
  }
}

// Puts a process-wide counter at a known value for one test and gives back
// the value it had, which other tests may have pushed anywhere (to the top).
class CounterAt {
 public:
  CounterAt(std::atomic<std::uint64_t>& counter, std::uint64_t value) : counter_(counter), saved_(counter.load()) {
    counter_.store(value);
  }
  CounterAt(const CounterAt&) = delete;
  CounterAt& operator=(const CounterAt&) = delete;
  ~CounterAt() { counter_.store(std::max(saved_, counter_.load())); }

 private:
  std::atomic<std::uint64_t>& counter_;
  std::uint64_t saved_;
};

TEST(ClipJson, ReadingRaisesTheIdCounters) {
  const std::uint64_t clip_base = 1'000'000;
  const std::uint64_t link_base = 2'000'000;
  const CounterAt clips(ClipId::counter(), clip_base - 1000);
  const CounterAt links(LinkId::counter(), link_base - 1000);
  auto clip = [&](std::uint64_t id, std::string_view members) {
    return read_clip(parse(fmt::format(R"({{"id": {}, "content": {}, "timeline": {}{}{}}})", id, kContent,
                                       kClipTimeline, members.empty() ? "" : ", ", members)));
  };

  ASSERT_TRUE(clip(clip_base, fmt::format(R"("link": {})", link_base)));
  EXPECT_EQ(ClipId::counter().load(), clip_base + 1);
  EXPECT_EQ(LinkId::counter().load(), link_base + 1);

  // A lower id leaves the counters alone; null raises nothing.
  ASSERT_TRUE(clip(clip_base - 10, R"("link": null)"));
  EXPECT_EQ(ClipId::counter().load(), clip_base + 1);
  EXPECT_EQ(LinkId::counter().load(), link_base + 1);

  // "id" sorts before "transform": the raise is made, and stays, although the
  // clip fails.
  EXPECT_FALSE(clip(clip_base + 5, R"("transform": null)"));
  EXPECT_EQ(ClipId::counter().load(), clip_base + 6);
  // "content" sorts before "id": the clip fails before its id is read.
  EXPECT_FALSE(
      read_clip(parse(fmt::format(R"({{"id": {}, "content": 1, "timeline": {}}})", clip_base + 50, kClipTimeline))));
  EXPECT_EQ(ClipId::counter().load(), clip_base + 6);

  // The positional form raises both as it reads them.
  EXPECT_FALSE(read_clip(
      parse(fmt::format("[{}, {}, {}, false, {}, null]", clip_base + 20, kContent, kClipTimeline, link_base + 20))));
  EXPECT_EQ(ClipId::counter().load(), clip_base + 21);
  EXPECT_EQ(LinkId::counter().load(), link_base + 21);
}

}  // namespace
}  // namespace velmora::models
