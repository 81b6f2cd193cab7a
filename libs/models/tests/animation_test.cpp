#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "velmora/models/animation.hpp"

namespace velmora::models {
namespace {

using AK = AnimationKind;

TEST(AnimationSpec, CatalogueInListOrder) {
  struct Row {
    const char* id;
    const char* label;
    AK kind;
    bool text;
  };
  const Row expected[] = {
      {"fade_in", "Fade in", AK::In, false},
      {"slide_up", "Slide up", AK::In, false},
      {"zoom_in", "Zoom in", AK::In, false},
      {"spin_in", "Spin in", AK::In, false},
      {"bounce", "Bounce", AK::In, false},
      {"fade_out", "Fade out", AK::Out, false},
      {"slide_down", "Slide down", AK::Out, false},
      {"zoom_out", "Zoom out", AK::Out, false},
      {"spin_out", "Spin out", AK::Out, false},
      {"drop", "Drop", AK::Out, false},
      {"pulse", "Pulse", AK::Combo, false},
      {"rock", "Rock", AK::Combo, false},
      {"swing", "Swing", AK::Combo, false},
      {"flicker", "Flicker", AK::Combo, false},
      {"breathe", "Breathe", AK::Combo, false},
      {"char_typewriter", "Typewriter", AK::In, true},
      {"char_fade_in", "Fade in", AK::In, true},
      {"char_bounce_in", "Bounce in", AK::In, true},
      {"char_slide_in", "Slide in", AK::In, true},
      {"char_pop_in", "Pop in", AK::In, true},
      {"char_fade_out", "Fade out", AK::Out, true},
      {"char_fall_away", "Fall away", AK::Out, true},
      {"char_typewriter_out", "Type out", AK::Out, true},
      {"typewriter", "Typewriter", AK::Combo, true},
      {"text_fade", "Fade", AK::Combo, true},
      {"text_bounce", "Bounce", AK::Combo, true},
      {"text_slide", "Slide", AK::Combo, true},
      {"pop", "Pop", AK::Combo, true},
      {"wave", "Wave", AK::Combo, true},
      {"char_jitter", "Jitter", AK::Combo, true},
      {"char_pulse", "Pulse", AK::Combo, true},
  };
  const auto specs = animation_specs();
  ASSERT_EQ(specs.size(), std::size(expected));
  std::set<std::string_view> ids;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const AnimationSpec& s = specs[i];
    SCOPED_TRACE(s.id);
    EXPECT_EQ(s.id, expected[i].id);
    EXPECT_EQ(s.label, expected[i].label);
    EXPECT_EQ(s.kind, expected[i].kind);
    EXPECT_TRUE(s.supports_speed);
    EXPECT_TRUE(s.supports_intensity);
    // Exactly the text presets are staggered per character.
    EXPECT_EQ(s.supports_stagger, expected[i].text);
    EXPECT_EQ(s.text_only, expected[i].text);
    ids.insert(s.id);
  }
  EXPECT_EQ(ids.size(), specs.size()) << "ids must be unique";
}

TEST(AnimationSpec, LookupIsByExactId) {
  const AnimationSpec* exit = animation_spec("char_typewriter_out");
  const AnimationSpec* combo = animation_spec("typewriter");
  ASSERT_NE(exit, nullptr);
  ASSERT_NE(combo, nullptr);
  EXPECT_NE(exit, combo);
  EXPECT_EQ(exit->kind, AK::Out);
  EXPECT_EQ(combo->kind, AK::Combo);
  EXPECT_TRUE(combo->text_only);
  for (const auto& entry : animation_specs()) EXPECT_EQ(animation_spec(entry.id), &entry);
  for (const char* miss : {"Typewriter", "Fade in", "fade_in ", " fade_in", "FADE_IN", "", "char_"}) {
    EXPECT_EQ(animation_spec(miss), nullptr) << '"' << miss << '"';
  }
}

TEST(AnimationKind, DebugNames) {
  EXPECT_EQ(debug_name(AK::In), "In");
  EXPECT_EQ(debug_name(AK::Out), "Out");
  EXPECT_EQ(debug_name(AK::Combo), "Combo");
}

const AnimationSpec& entry(std::string_view id) {
  const AnimationSpec* s = animation_spec(id);
  if (s == nullptr) throw std::runtime_error("no animation " + std::string(id));
  return *s;
}

TEST(AnimationRef, DefaultsAreOne) {
  const AnimationRef ref{"fade_in"};
  EXPECT_EQ(ref.speed, 1.0F);
  EXPECT_EQ(ref.intensity, 1.0F);
  EXPECT_EQ(ref.stagger, 1.0F);
}

TEST(AnimationRef, NormalizedForForcesUnsupportedSettingsToOne) {
  const AnimationRef ref{"fade_in", 2.0F, 0.5F, 0.3F};
  const auto layer = ref.normalized_for(entry("fade_in"));
  ASSERT_TRUE(layer.has_value()) << layer.error().message();
  EXPECT_EQ(*layer, (AnimationRef{"fade_in", 2.0F, 0.5F, 1.0F}));

  const auto text = ref.normalized_for(entry("char_fade_in"));
  ASSERT_TRUE(text.has_value()) << text.error().message();
  EXPECT_EQ(*text, (AnimationRef{"fade_in", 2.0F, 0.5F, 0.3F})) << "the id is kept, not compared";

  // A stagger the layer entry ignores is not range-checked either.
  const auto ignored = AnimationRef{"rock", 1.0F, 1.0F, NAN}.normalized_for(entry("rock"));
  ASSERT_TRUE(ignored.has_value());
  EXPECT_EQ(ignored->stagger, 1.0F);

  // The consuming form gives the same result.
  AnimationRef moved{"char_pop_in", 0.5F, 1.5F, 2.0F};
  const auto consumed = std::move(moved).normalized_for(entry("char_pop_in"));
  ASSERT_TRUE(consumed.has_value());
  EXPECT_EQ(*consumed, (AnimationRef{"char_pop_in", 0.5F, 1.5F, 2.0F}));
}

TEST(AnimationRef, NormalizedForChecksRangesInOrder) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float speed, intensity, stagger;
    std::optional<std::string> error;  // nothing: accepted unchanged
  };
  const Case cases[] = {
      {0.25F, 1, 1, {}},
      {4, 1, 1, {}},
      {0.24F, 1, 1, "animation speed 0.24 outside [0.25, 4]"},
      {4.01F, 1, 1, "animation speed 4.01 outside [0.25, 4]"},
      {NAN, 1, 1, "animation speed NaN outside [0.25, 4]"},
      {inf, 1, 1, "animation speed inf outside [0.25, 4]"},
      {0, 1, 1, "animation speed 0 outside [0.25, 4]"},
      {1, 0, 1, {}},
      {1, 2, 1, {}},
      {1, -0.0F, 1, {}},
      {1, -0.5F, 1, "animation intensity -0.5 outside [0, 2]"},
      {1, 2.5F, 1, "animation intensity 2.5 outside [0, 2]"},
      {1, -inf, 1, "animation intensity -inf outside [0, 2]"},
      {1, 1, 0, {}},
      {1, 1, 2, {}},
      {1, 1, 2.0000002F, "animation stagger 2.0000002 outside [0, 2]"},
      {1, 1, NAN, "animation stagger NaN outside [0, 2]"},
      // The first failing check wins.
      {5, 3, 3, "animation speed 5 outside [0.25, 4]"},
      {1, 3, -1, "animation intensity 3 outside [0, 2]"},
  };
  for (const auto& c : cases) {
    const AnimationRef ref{"wave", c.speed, c.intensity, c.stagger};
    SCOPED_TRACE(ref.debug());
    const auto result = ref.normalized_for(entry("wave"));
    if (!c.error) {
      ASSERT_TRUE(result.has_value()) << result.error().message();
      EXPECT_EQ(*result, ref);
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), ModelError::Kind::InvalidParameter);
    EXPECT_EQ(result.error().message(), "invalid parameter: " + *c.error);
  }
}

TEST(AnimationRef, DebugForm) {
  EXPECT_EQ((AnimationRef{"fade_in", 2.0F, 0.5F, 1.0F}).debug(),
            "AnimationRef { id: \"fade_in\", speed: 2, intensity: 0.5, stagger: 1 }");
  EXPECT_EQ((AnimationRef{"a\"b", NAN, -0.25F, 1.0F}).debug(),
            "AnimationRef { id: \"a\\\"b\", speed: NaN, intensity: -0.25, stagger: 1 }");
}

TEST(LookAnimationWindow, HalfASecondButAtMostHalfTheClip) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int64_t duration;
    core::Rational rate;
    std::int64_t window;
  };
  const Case cases[] = {
      {100, {30, 1}, 15},
      {30, {30, 1}, 15},
      {29, {30, 1}, 14},
      {20, {30, 1}, 10},
      {3, {30, 1}, 1},
      {1, {30, 1}, 1},
      {0, {30, 1}, 1},
      {-40, {30, 1}, 1},
      {100, {25, 1}, 13},
      {100, {30000, 1001}, 15},
      {100, {24, 1}, 12},
      {100, {60, 2}, 15},
      {9, {0, 1}, 4},
      {9, {0, 0}, 4},
      {kMax, {30, 1}, 15},
      // A rate with no time per tick: the window is the half clip.
      {100, {30, 0}, 50},
      // Nonsense rates still give a window of at least one tick.
      {100, {-30, 1}, 1},
      {100, {30, -1}, 1},
      {100, {1, kIntMax}, 1},
      {kMax, {kIntMax, 1}, 1073741824},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(look_animation_window_ticks(c.duration, c.rate), c.window)
        << c.duration << " at " << c.rate.num << "/" << c.rate.den;
  }
}

}  // namespace
}  // namespace velmora::models
