#include "json/param_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "json/param_json_test_support.hpp"
#include "model_test_support.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

using json_test::parse;
using json_test::write_text;

constexpr std::int64_t kMinTick = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxTick = std::numeric_limits<std::int64_t>::max();
using json_test::kMismatch;

template <AnimatableValue T>
std::string reread_param(const char* text) {
  return json_test::reread(text, read_param<T>, write_param<T>);
}

template <AnimatableValue T>
void expect_param_round_trip(const Param<T>& p) {
  json_test::expect_round_trip(p, read_param<T>, write_param<T>);
}

struct ParamCase {
  const char* text;
  std::string outcome;  // the compact text written back, or the message
};

template <AnimatableValue T>
void check_cases(std::initializer_list<ParamCase> cases) {
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(reread_param<T>(c.text), c.outcome);
  }
}

TEST(ParamJson, FloatForms) {
  check_cases<float>({
      {"0.5", "0.5"},
      {"2", "2.0"},
      {"-0.0", "-0.0"},
      {"3.4028235e38", "3.4028235e+38"},
      {R"({"kf": [{"t": 0, "v": 1}, {"t": 24, "v": 0, "e": "ease_out"}]})",
       R"({"kf":[{"t":0,"v":1.0},{"t":24,"v":0.0,"e":"ease_out"}]})"},
      {R"({"kf": [[0, 1], [24, 0, "hold"]]})", R"({"kf":[{"t":0,"v":1.0},{"t":24,"v":0.0,"e":"hold"}]})"},
      {R"({"kf": [[0, 1, "linear", null]]})", R"({"kf":[{"t":0,"v":1.0}]})"},
      {R"({"kf": [{"t": 0, "v": 1, "e": {"hold": null}, "note": [1]}], "other": 1})",
       R"({"kf":[{"t":0,"v":1.0,"e":"hold"}]})"},
      {R"({"kf": [{"t": 0, "v": 1, "e": {"bezier": {"points": [0.25, 0.1, 0.25, 1]}}}]})",
       R"({"kf":[{"t":0,"v":1.0,"e":{"bezier":{"points":[0.25,0.1,0.25,1.0]}}}]})"},
      // Read as the file gives them: empty, unsorted, repeated and extreme ticks.
      {R"({"kf": [], "note": 3})", R"({"kf":[]})"},
      {R"({"kf": [[24, 1], [0, 2], [24, 3]]})", R"({"kf":[{"t":24,"v":1.0},{"t":0,"v":2.0},{"t":24,"v":3.0}]})"},
      {R"({"kf": [[-9223372036854775808, 1], [9223372036854775807, 2]]})",
       R"({"kf":[{"t":-9223372036854775808,"v":1.0},{"t":9223372036854775807,"v":2.0}]})"},
      // Tangents on any kind, in every accepted form.
      {R"({"kf": [{"t": 0, "v": 1, "s": null}]})", R"({"kf":[{"t":0,"v":1.0}]})"},
      {R"({"kf": [{"t": 0, "v": 1, "s": {}}]})", R"({"kf":[{"t":0,"v":1.0,"s":{}}]})"},
      {R"({"kf": [{"t": 0, "v": 1, "s": []}]})", R"({"kf":[{"t":0,"v":1.0,"s":{}}]})"},
      {R"({"kf": [{"t": 0, "v": 1, "s": [[1, 2]]}]})", R"({"kf":[{"t":0,"v":1.0,"s":{"o":[1.0,2.0]}}]})"},
      {R"({"kf": [[0, 1, "linear", [[0, 0], [3, 4]]]]})", R"({"kf":[{"t":0,"v":1.0,"s":{"i":[3.0,4.0]}}]})"},
      {R"({"kf": [{"t": 0, "v": 1, "s": {"i": [-1, 0.5], "x": 9}}]})",
       R"({"kf":[{"t":0,"v":1.0,"s":{"i":[-1.0,0.5]}}]})"},
      // Whatever fails inside, the message is the parameter's own.
      {R"({"kf": [{"t": 0.0, "v": 1}]})", kMismatch},
      {R"({"kf": [{"t": 1e2, "v": 1}]})", kMismatch},
      {R"({"kf": [{"v": 1}]})", kMismatch},
      {R"({"kf": [{"t": 0}]})", kMismatch},
      {R"({"kf": [{"t": 9223372036854775808, "v": 1}]})", kMismatch},
      {R"({"kf": [{"t": 0, "v": 1, "e": null}]})", kMismatch},
      {R"({"kf": [{"t": 0, "v": 1, "e": "snappy"}]})", kMismatch},
      {R"({"kf": [{"t": 0, "v": 1, "s": 5}]})", kMismatch},
      {R"({"kf": [{"t": 0, "v": 1, "s": [[1, 2], [3, 4], [5, 6]]}]})", kMismatch},
      {R"({"kf": [{"t": 0, "v": 1, "s": {"o": [1]}}]})", kMismatch},
      {R"({"kf": [[0]]})", kMismatch},
      {R"({"kf": [[0, 1, "linear", null, 5]]})", kMismatch},
      {R"({"kf": [[0, 1, null]]})", kMismatch},
      {R"({"kf": [0]})", kMismatch},
      {R"({"kf": [{"t": 0, "v": 1}, {"t": 1, "v": "x"}]})", kMismatch},
      {R"({"kf": 5})", kMismatch},
      {R"({"KF": []})", kMismatch},
      {"{}", kMismatch},
      {"null", kMismatch},
      {R"("0.5")", kMismatch},
      {"[0.5]", kMismatch},
      {"true", kMismatch},
      // An infinity no writer could store again is refused.
      {"1e39", kMismatch},
      {R"({"kf": [{"t": 0, "v": -1e39}]})", kMismatch},
  });
}

TEST(ParamJson, Vec2ColourScaleAndCropForms) {
  check_cases<Vec2>({
      {"[0.25, 0.75]", "[0.25,0.75]"},
      {"[1, -2]", "[1.0,-2.0]"},
      {R"({"kf": [[0, [0, 0]], [10, [1, 1], "ease_in", [[0.5, 0]]]]})",
       R"({"kf":[{"t":0,"v":[0.0,0.0]},{"t":10,"v":[1.0,1.0],"e":"ease_in","s":{"o":[0.5,0.0]}}]})"},
      {"[0.25]", kMismatch},
      {"[0.25, 0.75, 1]", kMismatch},
      {R"({"x": 0.25, "y": 0.75})", kMismatch},
      {"0.5", kMismatch},
      {R"({"kf": [[0, 1]]})", kMismatch},
  });
  check_cases<Rgba>({
      {"[255, 0, 0, 255]", "[255,0,0,255]"},
      {R"({"kf": [[0, [0, 0, 0, 0]], [5, [1, 2, 3, 4]]]})", R"({"kf":[{"t":0,"v":[0,0,0,0]},{"t":5,"v":[1,2,3,4]}]})"},
      {"[255, 0, 0]", kMismatch},
      {"[255, 0, 0, 256]", kMismatch},
      {"[255, 0, 0, -1]", kMismatch},
      {"[255.0, 0, 0, 255]", kMismatch},
      {"[255, 0, 0, 255, 0]", kMismatch},
  });
  check_cases<Scale2>({
      {"2", "2.0"},
      {"[1, 2]", "[1.0,2.0]"},
      {"[3, 3]", "3.0"},
      {R"({"kf": [[0, 1], [8, [1, 2]]]})", R"({"kf":[{"t":0,"v":1.0},{"t":8,"v":[1.0,2.0]}]})"},
      {R"({"x": 1, "y": 2})", kMismatch},
      {"[1]", kMismatch},
      {R"("2")", kMismatch},
  });
  check_cases<CropRect>({
      {"[0.1, 0.1, 0.8, 0.8]", R"({"x":0.1,"y":0.1,"w":0.8,"h":0.8})"},
      {R"({"h": 4, "w": 3, "y": 2, "x": 1, "note": null})", R"({"x":1.0,"y":2.0,"w":3.0,"h":4.0})"},
      // The keyframed form wins when "kf" reads; otherwise "kf" is one more
      // ignored member of the rectangle.
      {R"({"x": 0, "y": 0, "w": 1, "h": 1, "kf": [{"t": 0, "v": [0, 0, 1, 1]}]})",
       R"({"kf":[{"t":0,"v":{"x":0.0,"y":0.0,"w":1.0,"h":1.0}}]})"},
      {R"({"x": 0, "y": 0, "w": 1, "h": 1, "kf": 5})", R"({"x":0.0,"y":0.0,"w":1.0,"h":1.0})"},
      {R"({"x": 0, "y": 0, "w": 1, "h": 1, "kf": [{"t": 0}]})", R"({"x":0.0,"y":0.0,"w":1.0,"h":1.0})"},
      {R"({"x": 0, "y": 0, "w": 1})", kMismatch},
      {R"({"x": 0, "y": 0, "w": 1, "h": null})", kMismatch},
      {"[0.1, 0.1, 0.8]", kMismatch},
      {"[0.1, 0.1, 0.8, 0.8, 1]", kMismatch},
  });
}

TEST(ParamJson, ValueReadersOwnMessages) {
  auto msg = [](const auto& r) { return r ? std::string("ok") : r.error().message(); };
  EXPECT_EQ(msg(read_vec2(parse("[1]"))), "invalid length 1, expected an array of length 2");
  EXPECT_EQ(msg(read_vec2(parse("{}"))), "invalid type: map, expected an array of length 2");
  EXPECT_EQ(msg(read_vec2(parse("[1, null]"))), "invalid type: null, expected f32");
  EXPECT_EQ(msg(read_rgba(parse("[1, 2, 3, 256]"))), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(msg(read_rgba(parse("[1, 2, 3, 4.0]"))), "invalid type: floating point `4.0`, expected u8");
  EXPECT_EQ(msg(read_scale2(parse(R"("x")"))),
            R"(invalid type: string "x", expected a number or an array of length 2)");
  EXPECT_EQ(msg(read_scale2(parse("[1, 2, 3]"))), "invalid length 3, expected an array of length 2");
  EXPECT_EQ(msg(read_crop_rect(parse(R"({"x": 0, "y": 0, "w": 1})"))), "missing field `h`");
  EXPECT_EQ(msg(read_crop_rect(parse("[1, 2, 3]"))), "invalid length 3, expected struct CropRect with 4 elements");
  EXPECT_EQ(msg(read_crop_rect(parse("1"))), "invalid type: integer `1`, expected struct CropRect");
  EXPECT_EQ(msg(read_tangents(parse("[[1, 2], [3, 4], [5, 6]]"))),
            "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(msg(read_tangents(parse("null"))), "invalid type: null, expected struct SpatialTangents");
  EXPECT_EQ(msg(read_keyframe<float>(parse("[0]"))), "invalid length 1, expected struct Keyframe with 4 elements");
  EXPECT_EQ(msg(read_keyframe<float>(parse(R"({"v": 1})"))), "missing field `t`");
  EXPECT_EQ(msg(read_keyframe<float>(parse(R"({"t": 1.5, "v": 1})"))),
            "invalid type: floating point `1.5`, expected i64");
  EXPECT_EQ(msg(read_param<float>(parse("[1]"))), kMismatch);
}

TEST(ParamJson, ReadsValuesExactly) {
  auto p = read_param<Vec2>(
      parse(R"({"kf": [[-5, [0.1, -0.0], "hold", {"o": [1, 2], "i": [3, 4]}], [7, [16777217, 1e-45]]]})"));
  ASSERT_TRUE(p);
  const std::vector<Keyframe<Vec2>> ks(p->keyframes().begin(), p->keyframes().end());
  ASSERT_EQ(ks.size(), 2U);
  const Keyframe<Vec2>& a = ks[0];
  EXPECT_EQ(a.tick, -5);
  EXPECT_EQ(a.value, (Vec2{0.1F, -0.0F}));
  EXPECT_TRUE(std::signbit(a.value.y));
  EXPECT_EQ(a.easing, Easing::hold());
  EXPECT_EQ(a.tangents, (SpatialTangents{{1.0F, 2.0F}, {3.0F, 4.0F}}));
  const Keyframe<Vec2>& b = ks[1];
  EXPECT_EQ(b.value, (Vec2{16777216.0F, 1e-45F}));
  EXPECT_EQ(b.easing, Easing::linear());
  EXPECT_FALSE(b.tangents.has_value());

  auto s = read_param<Scale2>(parse("2"));
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, Param<Scale2>::constant({2.0F, 2.0F}));
}

TEST(ParamJson, HostileListsStaySafeToSample) {
  // An empty list and an unsorted one read as they are; sampling them stays
  // within bounds.
  auto empty = read_param<float>(parse(R"({"kf": []})"));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->is_constant());
  EXPECT_EQ(empty->sample(10), 0.0F);
  auto unsorted = read_param<Rgba>(parse(R"({"kf": [[50, [9, 9, 9, 9]], [0, [1, 1, 1, 1]], [50, [2, 2, 2, 2]]]})"));
  ASSERT_TRUE(unsorted);
  for (const std::int64_t tick : {kMinTick, std::int64_t{-1}, std::int64_t{25}, std::int64_t{50}, kMaxTick}) {
    (void)unsorted->sample(tick);
  }
  EXPECT_FALSE(unsorted->validate_shape());
}

TEST(ParamJson, PrettyLayoutOfKeyframes) {
  auto p = Param<Vec2>::keyframed({
      {0, {0.0F, 0.0F}, Easing::linear(), SpatialTangents{{-0.0F, 0.0F}, {0.5F, -1.0F}}},
      {24, {1.0F, 0.5F}, Easing::hold(), std::nullopt},
  });
  EXPECT_EQ(write_text(p, write_param<Vec2>, core::json::Layout::Pretty),
            "{\n"
            "  \"kf\": [\n"
            "    {\n"
            "      \"t\": 0,\n"
            "      \"v\": [\n"
            "        0.0,\n"
            "        0.0\n"
            "      ],\n"
            "      \"s\": {\n"
            "        \"i\": [\n"
            "          0.5,\n"
            "          -1.0\n"
            "        ]\n"
            "      }\n"
            "    },\n"
            "    {\n"
            "      \"t\": 24,\n"
            "      \"v\": [\n"
            "        1.0,\n"
            "        0.5\n"
            "      ],\n"
            "      \"e\": \"hold\"\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(write_text(Param<float>::keyframed({}), write_param<float>, core::json::Layout::Pretty),
            "{\n  \"kf\": []\n}");
  EXPECT_EQ(write_text(Param<CropRect>::constant({0.1F, 0.0F, 0.8F, 1.0F}), write_param<CropRect>,
                       core::json::Layout::Pretty),
            "{\n  \"x\": 0.1,\n  \"y\": 0.0,\n  \"w\": 0.8,\n  \"h\": 1.0\n}");
}

TEST(ParamJson, WrittenForms) {
  struct TangentCase {
    SpatialTangents s;
    const char* text;
  };
  const TangentCase tangents[] = {
      {{{0.0F, 0.0F}, {0.0F, 0.0F}}, "{}"},
      {{{-0.0F, -0.0F}, {0.0F, -0.0F}}, "{}"},
      {{{0.0F, 1.0F}, {0.0F, 0.0F}}, R"({"o":[0.0,1.0]})"},
      {{{0.0F, 0.0F}, {0.5F, -1.0F}}, R"({"i":[0.5,-1.0]})"},
      {{{1.0F, 0.0F}, {0.0F, 2.0F}}, R"({"o":[1.0,0.0],"i":[0.0,2.0]})"},
  };
  for (const TangentCase& c : tangents) EXPECT_EQ(write_text(c.s, write_tangents), c.text);

  struct ScaleCase {
    Scale2 s;
    const char* text;
  };
  const ScaleCase scales[] = {
      {{1.0F, 1.0F}, "1.0"},
      {{0.0F, -0.0F}, "0.0"},  // equal as numbers
      {{1.0F, 2.0F}, "[1.0,2.0]"},
  };
  for (const ScaleCase& c : scales) EXPECT_EQ(write_text(c.s, write_scale2), c.text);

  // Every non-linear easing is written, a straight-line Bezier included.
  EXPECT_EQ(
      write_text(Keyframe<float>{3, 1.0F, Easing::bezier(0.0F, 0.0F, 1.0F, 1.0F), std::nullopt}, write_keyframe<float>),
      R"({"t":3,"v":1.0,"e":{"bezier":{"points":[0.0,0.0,1.0,1.0]}}})");
}

TEST(ParamJson, RoundTrips) {
  expect_param_round_trip(Param<float>::constant(0.1F));
  expect_param_round_trip(Param<float>::constant(-0.0F));
  expect_param_round_trip(Param<float>::constant(1e-45F));
  expect_param_round_trip(Param<float>::constant(3.4028235e38F));
  expect_param_round_trip(Param<float>::keyframed({}));
  expect_param_round_trip(Param<float>::keyframed({
      {kMaxTick, 1.0F, Easing::ease_in(), std::nullopt},
      {kMinTick, 0.33333334F, Easing::bezier(0.34F, 1.56F, 0.64F, 1.0F), SpatialTangents{}},
      {kMaxTick, 2.0F, Easing::linear(), SpatialTangents{{1.0F, 0.0F}, {0.0F, -4.0F}}},
  }));
  expect_param_round_trip(Param<Vec2>::constant({0.5F, -0.25F}));
  expect_param_round_trip(Param<Vec2>::keyframed(
      {{0, {1.0F, 2.0F}, Easing::ease_out(), std::nullopt}, {12, {3.0F, 4.0F}, Easing::hold(), std::nullopt}}));
  expect_param_round_trip(Param<Rgba>::constant({0, 128, 255, 7}));
  expect_param_round_trip(Param<Rgba>::keyframed({{-3, {255, 255, 255, 255}, Easing::ease_in_out(), std::nullopt}}));
  expect_param_round_trip(Param<Scale2>::constant({2.0F, 2.0F}));
  expect_param_round_trip(Param<Scale2>::constant({-1.0F, 1.0F}));
  expect_param_round_trip(Param<Scale2>::keyframed(
      {{0, {1.0F, 1.0F}, Easing::linear(), std::nullopt}, {9, {0.5F, 3.0F}, Easing::linear(), std::nullopt}}));
  expect_param_round_trip(Param<CropRect>::constant({0.1F, 0.2F, 0.7F, 0.6F}));
  expect_param_round_trip(Param<CropRect>::keyframed({{0, {}, Easing::linear(), std::nullopt}}));
}

TEST(ParamJson, NonFiniteNumbersFailTheWrite) {
  struct WriteCase {
    std::string written;
    const char* message;
  };
  const WriteCase cases[] = {
      {write_text(Param<float>::constant(kNaN), write_param<float>),
       "write failed: cannot write the non-finite number NaN as JSON (at $)"},
      {write_text(Param<Vec2>::constant({0.0F, -kInf}), write_param<Vec2>),
       "write failed: cannot write the non-finite number -inf as JSON (at $[1])"},
      {write_text(Param<Scale2>::constant({kInf, kInf}), write_param<Scale2>),
       "write failed: cannot write the non-finite number inf as JSON (at $)"},
      {write_text(Param<float>::keyframed({{0, 1.0F, Easing::linear(), SpatialTangents{{kNaN, 0.0F}, {}}}}),
                  write_param<float>),
       "write failed: cannot write the non-finite number NaN as JSON (at $.kf[0].s.o[0])"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(c.written, c.message);
}

}  // namespace
}  // namespace velmora::models
