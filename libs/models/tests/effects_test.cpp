#include "velmora/models/effects.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>
#include "model_test_support.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

const Easing kFarBezier = Easing::bezier(2.0F, 0.0F, 0.5F, 1.0F);

TEST(EffectCatalogue, EntriesInListOrder) {
  struct Row {
    const char* id;
    const char* label;
    std::size_t params;
  };
  const Row rows[] = {
      {"gaussian_blur", "Gaussian Blur", 1},
      {"vignette", "Vignette", 1},
      {"sharpen", "Sharpen", 1},
      {"pixelate", "Pixelate", 1},
      {"glitch", "Glitch", 2},
      {"chromatic_aberration", "Chromatic Aberration", 1},
      {"grain", "Film Grain", 2},
      {"glow", "Glow", 2},
      {"zoom_blur", "Zoom Blur", 1},
      {"mirror", "Mirror", 1},
      {"color_overlay", "Color Overlay", 3},
      {"duotone", "Duotone", 3},
  };
  const auto specs = effect_specs();
  ASSERT_EQ(specs.size(), std::size(rows));
  for (std::size_t i = 0; i < specs.size(); ++i) {
    EXPECT_EQ(specs[i].id, rows[i].id);
    EXPECT_EQ(specs[i].label, rows[i].label);
    EXPECT_EQ(specs[i].params.size(), rows[i].params) << rows[i].id;
    EXPECT_EQ(effect_spec(rows[i].id), &specs[i]);
  }
}

TEST(EffectCatalogue, EveryParameterInIndexOrder) {
  using K = EffectParamKind;
  struct Row {
    const char* effect;
    const char* key;
    const char* label;
    K kind;
    float def;
    Vec2 def_vec2;
    Rgba def_color;
    float min;
    float max;
  };
  const Row rows[] = {
      {"gaussian_blur", "radius", "Radius", K::Scalar, 4.0F, {}, {}, 0.0F, 64.0F},
      {"vignette", "amount", "Amount", K::Scalar, 0.6F, {}, {}, 0.0F, 1.0F},
      {"sharpen", "amount", "Amount", K::Scalar, 0.5F, {}, {}, 0.0F, 3.0F},
      {"pixelate", "size", "Cell Size", K::Scalar, 8.0F, {}, {}, 1.0F, 256.0F},
      {"glitch", "amount", "Amount", K::Scalar, 0.5F, {}, {}, 0.0F, 1.0F},
      {"glitch", "seed", "Seed", K::Scalar, 0.0F, {}, {}, 0.0F, 1000.0F},
      {"chromatic_aberration", "amount", "Amount", K::Scalar, 0.4F, {}, {}, 0.0F, 1.0F},
      {"grain", "amount", "Amount", K::Scalar, 0.3F, {}, {}, 0.0F, 1.0F},
      {"grain", "seed", "Seed", K::Scalar, 0.0F, {}, {}, 0.0F, 1000.0F},
      {"glow", "threshold", "Threshold", K::Scalar, 0.7F, {}, {}, 0.0F, 1.0F},
      {"glow", "intensity", "Intensity", K::Scalar, 0.8F, {}, {}, 0.0F, 4.0F},
      {"zoom_blur", "amount", "Amount", K::Scalar, 0.5F, {}, {}, 0.0F, 1.0F},
      {"mirror", "mode", "Mode", K::Scalar, 0.0F, {}, {}, 0.0F, 3.0F},
      {"color_overlay", "color", "Color", K::Color, 0.0F, {}, {255, 0, 0, 255}, 0.0F, 0.0F},
      {"color_overlay", "offset", "Offset", K::Vec2, 0.0F, {0.0F, 0.0F}, {}, -1.0F, 1.0F},
      {"color_overlay", "amount", "Amount", K::Scalar, 0.5F, {}, {}, 0.0F, 1.0F},
      {"duotone", "shadow_color", "Shadow", K::Color, 0.0F, {}, {20, 16, 60, 255}, 0.0F, 0.0F},
      {"duotone", "highlight_color", "Highlight", K::Color, 0.0F, {}, {255, 220, 160, 255}, 0.0F, 0.0F},
      {"duotone", "intensity", "Intensity", K::Scalar, 1.0F, {}, {}, 0.0F, 1.0F},
  };
  std::vector<const EffectParamSpec*> all;
  for (const EffectSpec& s : effect_specs()) {
    for (const EffectParamSpec& p : s.params) all.push_back(&p);
  }
  ASSERT_EQ(all.size(), std::size(rows));
  std::size_t next_index = 0;
  std::string_view last_effect;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Row& r = rows[i];
    const EffectParamSpec& p = *all[i];
    if (last_effect != r.effect) next_index = 0;
    last_effect = r.effect;
    EXPECT_EQ(p.key, r.key);
    EXPECT_EQ(p.label, r.label);
    EXPECT_EQ(p.kind, r.kind) << r.key;
    EXPECT_EQ(p.default_value, r.def) << r.key;
    EXPECT_EQ(p.default_vec2, r.def_vec2) << r.key;
    EXPECT_EQ(p.default_color, r.def_color) << r.key;
    EXPECT_EQ(p.min, r.min) << r.key;
    EXPECT_EQ(p.max, r.max) << r.key;
    EXPECT_EQ(effect_spec(r.effect)->param_index(r.key), next_index) << r.key;
    ++next_index;
  }
}

TEST(EffectCatalogue, LookupIsExact) {
  for (const char* id : {"Glow", " glow", "glow ", "", "gaussian", "gaussian_blur\n"}) {
    EXPECT_EQ(effect_spec(id), nullptr) << '"' << id << '"';
  }
  EXPECT_EQ(effect_spec("glow")->param_index("Intensity"), std::nullopt);
  EXPECT_EQ(debug_name(EffectParamKind::Scalar), "Scalar");
  EXPECT_EQ(debug_name(EffectParamKind::Vec2), "Vec2");
  EXPECT_EQ(debug_name(EffectParamKind::Color), "Color");
}

TEST(EffectInstanceSpec, KnownAndUnknown) {
  EXPECT_EQ(*EffectInstance::make("glow").catalog_entry(), effect_spec("glow"));
  EXPECT_EQ(EffectInstance::make("blur").catalog_entry().error().message(), "invalid parameter: unknown effect 'blur'");
}

TEST(EffectInstanceSample, NewInstanceSamplesCatalogueDefaults) {
  const EffectInstance glow = EffectInstance::make("glow");
  for (const double tick : {-100.0, 0.0, 12.5, 1e9}) {
    EXPECT_EQ(glow.sample_param("threshold", tick), 0.7F);
    EXPECT_EQ(glow.sample_param("intensity", tick), 0.8F);
  }
  const EffectInstance overlay = EffectInstance::make("color_overlay");
  EXPECT_EQ(overlay.sample_color_param("color", 0.0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(overlay.sample_vec2_param("offset", 0.0), (Vec2{0.0F, 0.0F}));
  EXPECT_EQ(overlay.sample_param("amount", 0.0), 0.5F);
  EXPECT_EQ(EffectInstance::make("duotone").sample_color_param("highlight_color", 3.0), (Rgba{255, 220, 160, 255}));
}

TEST(EffectInstanceSample, NothingForUnknownOrOtherKind) {
  const EffectInstance overlay = EffectInstance::make("color_overlay");
  EXPECT_EQ(overlay.sample_param("color", 0.0), std::nullopt);
  EXPECT_EQ(overlay.sample_vec2_param("color", 0.0), std::nullopt);
  EXPECT_EQ(overlay.sample_color_param("offset", 0.0), std::nullopt);
  EXPECT_EQ(overlay.sample_param("offset", 0.0), std::nullopt);
  EXPECT_EQ(overlay.sample_vec2_param("amount", 0.0), std::nullopt);
  EXPECT_EQ(overlay.sample_param("radius", 0.0), std::nullopt);

  // A stored value under a key of the wrong map is never read.
  EffectInstance stray = EffectInstance::make("glow");
  stray.vec2_params["threshold"] = Param<Vec2>::constant({0.1F, 0.1F});
  EXPECT_EQ(stray.sample_vec2_param("threshold", 0.0), std::nullopt);
  EXPECT_EQ(stray.sample_param("threshold", 0.0), 0.7F);

  EffectInstance unknown = EffectInstance::make("bloom");
  unknown.params["amount"] = Param<float>::constant(0.5F);
  EXPECT_EQ(unknown.sample_param("amount", 0.0), std::nullopt);
}

TEST(EffectInstanceSample, StoredValuesAreInterpolated) {
  EffectInstance e = EffectInstance::make("color_overlay");
  e.params["amount"] = Param<float>::keyframed({kf(0, 0.0F), kf(10, 1.0F)});
  e.vec2_params["offset"] = Param<Vec2>::keyframed({kf(0, Vec2{0.0F, -1.0F}), kf(10, Vec2{1.0F, 1.0F})});
  e.color_params["color"] = Param<Rgba>::constant({1, 2, 3, 4});
  EXPECT_EQ(e.sample_param("amount", 2.5), 0.25F);
  EXPECT_EQ(e.sample_vec2_param("offset", 5.0), (Vec2{0.5F, 0.0F}));
  EXPECT_EQ(e.sample_color_param("color", 99.0), (Rgba{1, 2, 3, 4}));
}

// Every refusal leaves the instance exactly as it was.
TEST(EffectInstanceSetters, RefusalsInCheckOrder) {
  struct Case {
    const char* what;
    const char* effect;
    std::function<std::expected<void, ModelError>(EffectInstance&)> edit;
    const char* expected;
  };
  const Case cases[] = {
      {"unknown effect", "bloom", [](EffectInstance& e) { return e.set_param_constant(0, 1.0F); },
       "unknown effect 'bloom'"},
      {"unknown effect before index", "Glow", [](EffectInstance& e) { return e.remove_param_keyframe(9, 0); },
       "unknown effect 'Glow'"},
      {"above max", "gaussian_blur", [](EffectInstance& e) { return e.set_param_constant(0, 70.0F); },
       "radius = 70 out of range [0, 64]"},
      {"below min", "pixelate", [](EffectInstance& e) { return e.set_param_constant(0, 0.5F); },
       "size = 0.5 out of range [1, 256]"},
      {"nan", "gaussian_blur", [](EffectInstance& e) { return e.set_param_constant(0, kNaN); },
       "radius = NaN out of range [0, 64]"},
      {"inf", "glow", [](EffectInstance& e) { return e.set_param_keyframe(1, 0, -kInf, Easing::linear()); },
       "intensity = -inf out of range [0, 4]"},
      {"missing index", "glow", [](EffectInstance& e) { return e.set_param_constant(2, 0.5F); },
       "effect 'glow' has no parameter at index 2"},
      {"huge index", "glow",
       [](EffectInstance& e) { return e.set_param_value_constant(1ULL << 32U, ParamValue::scalar(0.5F)); },
       "effect 'glow' has no parameter at index 4294967296"},
      {"scalar setter on colour", "color_overlay", [](EffectInstance& e) { return e.set_param_constant(0, 0.5F); },
       "effect parameter 'color' is Color, expected Scalar"},
      {"colour setter on vec2", "color_overlay",
       [](EffectInstance& e) { return e.set_color_param_keyframe(1, 0, Rgba{}, kFarBezier); },
       "effect parameter 'offset' is Vec2, expected Color"},
      {"vec2 setter on scalar", "glow", [](EffectInstance& e) { return e.set_vec2_param_constant(0, Vec2{}); },
       "effect parameter 'threshold' is Scalar, expected Vec2"},
      {"vec2 y out of range", "color_overlay",
       [](EffectInstance& e) {
         return e.set_vec2_param_constant(1, Vec2{0.5F, 2.0F});
       },
       "offset[1] = 2 out of range [-1, 1]"},
      {"vec2 x reported first", "color_overlay",
       [](EffectInstance& e) {
         return e.set_vec2_param_constant(1, Vec2{2.0F, 2.0F});
       },
       "offset[0] = 2 out of range [-1, 1]"},
      {"vec2 nan", "color_overlay",
       [](EffectInstance& e) {
         return e.set_vec2_param_keyframe(1, 3, Vec2{0.0F, kNaN}, Easing::linear());
       },
       "offset[1] = NaN out of range [-1, 1]"},
      {"range before easing", "gaussian_blur",
       [](EffectInstance& e) { return e.set_param_keyframe(0, 0, 65.0F, kFarBezier); },
       "radius = 65 out of range [0, 64]"},
      {"bad easing", "gaussian_blur", [](EffectInstance& e) { return e.set_param_keyframe(0, 0, 5.0F, kFarBezier); },
       "bezier easing x control points must be in 0..=1"},
      {"rect on scalar", "gaussian_blur",
       [](EffectInstance& e) { return e.set_param_value_constant(0, ParamValue::rect({})); },
       "expected a scalar value"},
      {"colour value on scalar", "glow",
       [](EffectInstance& e) { return e.set_param_value_keyframe(1, 0, ParamValue::color({}), Easing::linear()); },
       "expected a scalar value"},
      {"scalar value on vec2", "color_overlay",
       [](EffectInstance& e) { return e.set_param_value_constant(1, ParamValue::scalar(0.0F)); },
       "expected a vec2 value"},
      {"vec2 value on colour", "duotone",
       [](EffectInstance& e) { return e.set_param_value_keyframe(0, 0, ParamValue::vec2({}), Easing::linear()); },
       "expected a color value"},
      {"value range via address", "color_overlay",
       [](EffectInstance& e) {
         return e.set_param_value_keyframe(1, 0, ParamValue::vec2({-1.5F, 0.0F}), kFarBezier);
       },
       "offset[0] = -1.5 out of range [-1, 1]"},
      {"missing keyframe on new", "glow", [](EffectInstance& e) { return e.remove_param_keyframe(1, 10); },
       "no keyframe at tick 10 on glow.intensity"},
      {"missing keyframe on constant", "duotone", [](EffectInstance& e) { return e.remove_param_keyframe(0, -3); },
       "no keyframe at tick -3 on duotone.shadow_color"},
      {"missing keyframe at other tick", "color_overlay",
       [](EffectInstance& e) { return e.remove_param_keyframe(1, 11); },
       "no keyframe at tick 11 on color_overlay.offset"},
  };
  for (const Case& c : cases) {
    EffectInstance e = EffectInstance::make(c.effect);
    // Something stored already, so that "changes nothing" is not trivially true.
    e.params["intensity"] = Param<float>::keyframed({kf(0, 0.5F), kf(20, 0.6F)});
    e.color_params["shadow_color"] = Param<Rgba>::constant({1, 1, 1, 1});
    e.vec2_params["offset"] = Param<Vec2>::keyframed({kf(10, Vec2{0.1F, 0.2F})});
    const EffectInstance before = e;
    const auto r = c.edit(e);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().message(), std::string("invalid parameter: ") + c.expected) << c.what;
    EXPECT_EQ(e, before) << c.what;
  }
}

TEST(EffectInstanceSetters, BoundsAreInclusiveAndColoursUnchecked) {
  EffectInstance blur = EffectInstance::make("gaussian_blur");
  EXPECT_EQ(message_of(blur.set_param_constant(0, 64.0F)), "ok");
  EXPECT_EQ(blur.sample_param("radius", 0.0), 64.0F);
  EXPECT_EQ(message_of(blur.set_param_constant(0, 0.0F)), "ok");

  EffectInstance overlay = EffectInstance::make("color_overlay");
  EXPECT_EQ(message_of(overlay.set_vec2_param_constant(1, Vec2{-1.0F, 1.0F})), "ok");
  EXPECT_EQ(message_of(overlay.set_color_param_constant(0, Rgba{0, 0, 0, 0})), "ok");
  EXPECT_EQ(overlay.sample_color_param("color", 0.0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(message_of(overlay.set_color_param_keyframe(0, 4, Rgba{255, 255, 255, 255}, Easing::hold())), "ok");
  EXPECT_EQ(overlay.color_params.at("color"),
            Param<Rgba>::keyframed({{4, Rgba{255, 255, 255, 255}, Easing::hold(), std::nullopt}}));
}

TEST(EffectInstanceSetters, KeyframeOnNewParameterStoresOneKeyframe) {
  EffectInstance glow = EffectInstance::make("glow");
  ASSERT_EQ(message_of(glow.set_param_keyframe(1, 30, 2.0F, Easing::linear())), "ok");
  EXPECT_EQ(glow.params.size(), 1U);
  EXPECT_EQ(glow.params.at("intensity"), Param<float>::keyframed({kf(30, 2.0F)}));
  for (const double tick : {-5.0, 30.0, 1000.0}) EXPECT_EQ(glow.sample_param("intensity", tick), 2.0F);
  EXPECT_EQ(glow.sample_param("threshold", 30.0), 0.7F);

  // Same tick replaces value and easing; another tick is inserted in order.
  ASSERT_EQ(message_of(glow.set_param_keyframe(1, 30, 3.0F, Easing::ease_in())), "ok");
  ASSERT_EQ(message_of(glow.set_param_keyframe(1, 10, 1.0F, Easing::linear())), "ok");
  EXPECT_EQ(glow.params.at("intensity"),
            Param<float>::keyframed({kf(10, 1.0F), {30, 3.0F, Easing::ease_in(), std::nullopt}}));

  // A constant drops every keyframe.
  ASSERT_EQ(message_of(glow.set_param_constant(1, 0.25F)), "ok");
  EXPECT_EQ(glow.params.at("intensity"), Param<float>::constant(0.25F));
}

TEST(EffectInstanceSetters, AddressedValuesReachTheMapOfTheirKind) {
  EffectInstance e = EffectInstance::make("color_overlay");
  ASSERT_EQ(message_of(e.set_param_value_constant(0, ParamValue::color({9, 8, 7, 6}))), "ok");
  ASSERT_EQ(message_of(e.set_param_value_keyframe(1, 5, ParamValue::vec2({0.5F, -0.5F}), Easing::linear())), "ok");
  ASSERT_EQ(message_of(e.set_param_value_constant(2, ParamValue::scalar(1.0F))), "ok");
  EXPECT_EQ(e.color_params.at("color"), Param<Rgba>::constant({9, 8, 7, 6}));
  EXPECT_EQ(e.vec2_params.at("offset"), Param<Vec2>::keyframed({kf(5, Vec2{0.5F, -0.5F})}));
  EXPECT_EQ(e.params.at("amount"), Param<float>::constant(1.0F));
  EXPECT_EQ(e.params.size() + e.color_params.size() + e.vec2_params.size(), 3U);
  EXPECT_EQ(message_of(e.validate()), "ok");
}

TEST(EffectInstanceRemoveKeyframe, RemovesAndLastLeavesConstant) {
  EffectInstance glow = EffectInstance::make("glow");
  ASSERT_EQ(message_of(glow.set_param_keyframe(1, 0, 1.0F, Easing::linear())), "ok");
  ASSERT_EQ(message_of(glow.set_param_keyframe(1, 10, 3.0F, Easing::linear())), "ok");
  ASSERT_EQ(message_of(glow.remove_param_keyframe(1, 0)), "ok");
  EXPECT_EQ(glow.params.at("intensity"), Param<float>::keyframed({kf(10, 3.0F)}));
  ASSERT_EQ(message_of(glow.remove_param_keyframe(1, 10)), "ok");
  EXPECT_EQ(glow.params.at("intensity"), Param<float>::constant(3.0F));
  EXPECT_EQ(message_of(glow.remove_param_keyframe(1, 10)),
            "invalid parameter: no keyframe at tick 10 on glow.intensity");

  EffectInstance overlay = EffectInstance::make("color_overlay");
  ASSERT_EQ(message_of(overlay.set_vec2_param_keyframe(1, 7, Vec2{0.25F, 0.5F}, Easing::linear())), "ok");
  ASSERT_EQ(message_of(overlay.remove_param_keyframe(1, 7)), "ok");
  EXPECT_EQ(overlay.vec2_params.at("offset"), Param<Vec2>::constant({0.25F, 0.5F}));
}

TEST(EffectInstanceValidate, AcceptsNewAndInRangeInstances) {
  for (const EffectSpec& s : effect_specs())
    EXPECT_EQ(message_of(EffectInstance::make(std::string(s.id)).validate()), "ok");
  EffectInstance e = EffectInstance::make("duotone");
  e.color_params["shadow_color"] = Param<Rgba>::keyframed({kf(0, Rgba{}), kf(5, Rgba{255, 255, 255, 255})});
  e.params["intensity"] = Param<float>::keyframed({kf(0, 0.0F), kf(5, 1.0F)});
  EXPECT_EQ(message_of(e.validate()), "ok");
}

TEST(EffectInstanceValidate, FirstFaultFound) {
  struct Case {
    const char* what;
    EffectInstance instance;
    const char* expected;
  };
  const auto make = [](const char* id, auto fill) {
    EffectInstance e = EffectInstance::make(id);
    fill(e);
    return e;
  };
  const Case cases[] = {
      {"unknown effect", make("Glow", [](EffectInstance&) {}), "unknown effect 'Glow'"},
      {"foreign key", make("glow", [](EffectInstance& e) { e.params["radius"] = Param<float>::constant(1.0F); }),
       "effect 'glow' has no parameter 'radius'"},
      {"colour in params",
       make("color_overlay", [](EffectInstance& e) { e.params["color"] = Param<float>::constant(1.0F); }),
       "effect parameter 'color' is Color, not stored in params"},
      {"scalar in color_params",
       make("color_overlay", [](EffectInstance& e) { e.color_params["amount"] = Param<Rgba>::constant({}); }),
       "effect parameter 'amount' is Scalar, not stored in color_params"},
      {"colour in vec2_params",
       make("duotone", [](EffectInstance& e) { e.vec2_params["highlight_color"] = Param<Vec2>::constant({}); }),
       "effect parameter 'highlight_color' is Color, not stored in vec2_params"},
      {"empty keyframes", make("glow", [](EffectInstance& e) { e.params["threshold"] = Param<float>::keyframed({}); }),
       "keyframed param with no keyframes"},
      {"unsorted before range",
       make("glow",
            [](EffectInstance& e) {
              e.params["threshold"] = Param<float>::keyframed({kf(5, 9.0F), kf(5, 0.5F)});
            }),
       "keyframes must be strictly sorted by tick"},
      {"second keyframe above max",
       make("glow",
            [](EffectInstance& e) {
              e.params["intensity"] = Param<float>::keyframed({kf(0, 1.0F), kf(9, 4.5F)});
            }),
       "intensity = 4.5 out of range [0, 4]"},
      {"constant out of range",
       make("sharpen", [](EffectInstance& e) { e.params["amount"] = Param<float>::constant(kNaN); }),
       "amount = NaN out of range [0, 3]"},
      {"vec2 component",
       make("color_overlay",
            [](EffectInstance& e) {
              e.vec2_params["offset"] = Param<Vec2>::keyframed({kf(0, Vec2{0.0F, -3.0F})});
            }),
       "offset[1] = -3 out of range [-1, 1]"},
      {"params before color_params",
       make("color_overlay",
            [](EffectInstance& e) {
              e.color_params["zz"] = Param<Rgba>::constant({});
              e.params["amount"] = Param<float>::constant(2.0F);
            }),
       "amount = 2 out of range [0, 1]"},
      {"color_params before vec2_params",
       make("color_overlay",
            [](EffectInstance& e) {
              e.vec2_params["aa"] = Param<Vec2>::constant({});
              e.color_params["zz"] = Param<Rgba>::constant({});
            }),
       "effect 'color_overlay' has no parameter 'zz'"},
  };
  for (const Case& c : cases) {
    const auto r = c.instance.validate();
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().message(), std::string("invalid parameter: ") + c.expected) << c.what;
  }
}

TEST(EffectInstanceValidate, SameInstanceSameMessageWhateverTheInsertionOrder) {
  // Three faults in one map: the report is always the smallest key's.
  const std::vector<std::vector<std::string>> orders = {
      {"zeta", "alpha", "mid"}, {"alpha", "mid", "zeta"}, {"mid", "zeta", "alpha"}};
  for (const auto& order : orders) {
    EffectInstance e = EffectInstance::make("glow");
    for (const std::string& key : order) e.params[key] = Param<float>::constant(0.0F);
    EXPECT_EQ(message_of(e.validate()), "invalid parameter: effect 'glow' has no parameter 'alpha'");
  }
}

TEST(EffectInstanceShift, MovesEveryKeyframeAndLeavesConstants) {
  EffectInstance e = EffectInstance::make("color_overlay");
  e.params["amount"] = Param<float>::constant(0.5F);
  e.color_params["color"] = Param<Rgba>::keyframed({kf(-5, Rgba{}), kf(0, Rgba{1, 1, 1, 1})});
  e.vec2_params["offset"] = Param<Vec2>::keyframed({kf(10, Vec2{})});
  ASSERT_EQ(message_of(e.shift_param_ticks(5)), "ok");
  EXPECT_EQ(e.params.at("amount"), Param<float>::constant(0.5F));
  EXPECT_EQ(e.color_params.at("color"), Param<Rgba>::keyframed({kf(0, Rgba{}), kf(5, Rgba{1, 1, 1, 1})}));
  EXPECT_EQ(e.vec2_params.at("offset"), Param<Vec2>::keyframed({kf(15, Vec2{})}));
}

TEST(EffectInstanceShift, OverflowAnywhereMovesNothing) {
  // The overflowing keyframe sits in the last map walked, after two maps
  // that could shift: neither may be left moved.
  EffectInstance e = EffectInstance::make("color_overlay");
  e.params["amount"] = Param<float>::keyframed({kf(0, 0.5F)});
  e.color_params["color"] = Param<Rgba>::keyframed({kf(3, Rgba{})});
  e.vec2_params["offset"] = Param<Vec2>::keyframed({kf(0, Vec2{}), kf(kMax, Vec2{})});
  const EffectInstance before = e;
  const auto r = e.shift_param_ticks(1);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<model_error::TimeOverflow>());
  EXPECT_EQ(r.error().message(), "time arithmetic overflow");
  EXPECT_EQ(e, before);

  EffectInstance low = EffectInstance::make("glow");
  low.params["intensity"] = Param<float>::keyframed({kf(std::numeric_limits<std::int64_t>::min(), 1.0F)});
  const EffectInstance low_before = low;
  EXPECT_FALSE(low.shift_param_ticks(-1));
  EXPECT_EQ(low, low_before);
  EXPECT_EQ(message_of(low.shift_param_ticks(1)), "ok");
}

}  // namespace
}  // namespace velmora::models
