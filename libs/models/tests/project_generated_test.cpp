#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "model_test_support.hpp"
#include "project_generated_helpers.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

constexpr TrackKind kKinds[] = {TrackKind::Video,  TrackKind::Audio,  TrackKind::Text,      TrackKind::Sticker,
                                TrackKind::Effect, TrackKind::Filter, TrackKind::Adjustment};

Generator text_gen(std::string words = "Hello") { return Generator::Text{std::move(words), TextStyle{}}; }
Generator text_with_preset(std::string preset) {
  TextStyle style;
  style.effect_preset = std::move(preset);
  return Generator::Text{"Hello", std::move(style)};
}
Generator sticker_gen(std::string asset) { return Generator::Sticker{std::move(asset)}; }
Generator lottie_gen() { return Generator::Lottie{"anim.json", 512, 512}; }

class GeneratedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("gen", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    std::uint64_t n = 1;
    for (const TrackKind kind : kKinds) {
      lane[static_cast<int>(kind)] =
          p.timeline.add_track(Track::make(TrackId(n++), kind, std::string(debug_name(kind))));
    }
  }
  TrackId of(TrackKind kind) const { return lane[static_cast<int>(kind)]; }

  Project p;
  TrackId lane[7];
};

TEST_F(GeneratedTest, NewTextClipTakesTheRangeAndDefaults) {
  auto added = p.add_generated(of(TrackKind::Text), text_gen(), span(0, 90));
  ASSERT_TRUE(added) << message_of(added);
  const Clip* c = p.timeline.clip(*added);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(p.timeline.track_of(*added), of(TrackKind::Text));
  EXPECT_EQ(c->timeline, span(0, 90));
  EXPECT_EQ(c->content, ClipSource(ClipSource::Generated{text_gen()}));
  EXPECT_EQ(c->transform, AnimatedTransform{});
  EXPECT_EQ(c->transform.opacity, Param<float>::constant(1.0F));
  EXPECT_EQ(c->blend_mode, BlendMode::Normal);
  EXPECT_EQ(*c, Clip(*added, ClipSource::Generated{text_gen()}, span(0, 90)));  // every other field default
}

TEST_F(GeneratedTest, EachGeneratorGoesOnlyOnTheLanesMadeForIt) {
  const struct {
    Generator generator;
    std::vector<TrackKind> lanes;
  } cases[] = {
      {text_gen(), {TrackKind::Text}},
      {Generator::SolidColor{Rgba{1, 2, 3, 255}}, {TrackKind::Sticker}},
      {shape_gen(Shape::polygon(5)), {TrackKind::Sticker}},
      {sticker_gen("star_spin"), {TrackKind::Sticker}},
      {lottie_gen(), {TrackKind::Sticker}},
      {Generator::Effect{}, {TrackKind::Effect}},
      {Generator::Filter{}, {TrackKind::Filter}},
      {Generator::Adjustment{}, {TrackKind::Adjustment}},
  };
  std::int64_t start = 0;
  for (const auto& c : cases) {
    for (const TrackKind kind : kKinds) {
      SCOPED_TRACE(c.generator.debug() + " on " + std::string(debug_name(kind)));
      const bool accepted = std::ranges::find(c.lanes, kind) != c.lanes.end();
      const std::size_t clips_before = p.timeline.clip_index.size();
      auto added = p.add_generated(of(kind), c.generator, span(start, 10));
      start += 10;
      if (accepted) {
        ASSERT_TRUE(added) << message_of(added);
        EXPECT_EQ(*p.timeline.clip(*added)->content.generator(), c.generator);
      } else {
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error(), ModelError(model_error::TrackKindMismatch{of(kind), kind}));
        EXPECT_EQ(p.timeline.clip_index.size(), clips_before);
      }
    }
  }
}

TEST_F(GeneratedTest, AddRefusalsComeInOrder) {
  const Generator unknown_preset = text_with_preset("sparkle");
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  ASSERT_TRUE(p.add_generated(of(TrackKind::Sticker), sticker_gen("heart"), span(0, 10)));
  const Project before = p;

  const struct {
    TrackId track;
    Generator generator;
    core::TimeRange range;
    std::string expected;
  } cases[] = {
      // The rate, then the length, before the generator is looked at.
      {of(TrackKind::Text), sticker_gen("nope"), span(0, 0, {30, 1}),
       "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
      {of(TrackKind::Text),
       sticker_gen("nope"),
       {{0, k24}, {10, {60, 2}}},
       "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 60, den: 2 }"},
      {of(TrackKind::Text),
       sticker_gen("nope"),
       {{0, k24}, {10, {0, 0}}},
       "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 0, den: 0 }"},
      {of(TrackKind::Text), sticker_gen("nope"), span(0, 0),
       "invalid time range (negative or zero duration where positive required)"},
      {of(TrackKind::Text), sticker_gen("nope"), span(0, -3),
       "invalid time range (negative or zero duration where positive required)"},
      {of(TrackKind::Text), sticker_gen("nope"), span(-1, 10),
       "invalid time range (negative or zero duration where positive required)"},
      {of(TrackKind::Text), sticker_gen("nope"), span(kMax - 5, 10), "time arithmetic overflow"},
      {of(TrackKind::Text), unknown_preset, span(0, 10), "invalid parameter: unknown text effect 'sparkle'"},
      {of(TrackKind::Sticker), sticker_gen("nope"), span(20, 10), "invalid parameter: unknown sticker 'nope'"},
      {of(TrackKind::Sticker), shape_gen(Shape::polygon(2)), span(20, 10),
       "invalid parameter: polygon sides must be in 3..=20"},
      {of(TrackKind::Sticker), shape_gen(Shape::polygon(21)), span(20, 10),
       "invalid parameter: polygon sides must be in 3..=20"},
      {TrackId(404), sticker_gen("heart"), span(20, 10), "unknown track: TrackId#404"},
      {of(TrackKind::Sticker), sticker_gen("heart"), span(5, 10), "clip overlaps an existing clip on TrackId#4"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(p.add_generated(c.track, c.generator, c.range)), c.expected);
  EXPECT_EQ(p, before);

  // The edges of the ranges are accepted.
  for (const Generator& ok : {sticker_gen(""), shape_gen(Shape::polygon(3)), shape_gen(Shape::polygon(20))}) {
    SCOPED_TRACE(ok.debug());
    auto added = p.add_generated(of(TrackKind::Sticker), ok, {{p.timeline.duration().value, k24}, {1, k24}});
    EXPECT_TRUE(added) << message_of(added);
  }
}

TEST_F(GeneratedTest, TextEffectPresetIsResolvedBeforeStoring) {
  auto added = p.add_generated(of(TrackKind::Text), text_with_preset("outline"), span(0, 10));
  ASSERT_TRUE(added) << message_of(added);
  const TextStyle& style = text_of(*p.timeline.clip(*added)).style;
  ASSERT_TRUE(style.stroke.has_value());
  EXPECT_FALSE(style.shadow.has_value());
}

class SetGeneratorTest : public GeneratedTest {
 protected:
  void SetUp() override {
    GeneratedTest::SetUp();
    ASSERT_TRUE(p.timeline.add_clip(of(TrackKind::Video),
                                    Clip(ClipId(1), ClipSource::Media{MediaId(1), span(0, 10)}, span(0, 10))));
    ASSERT_TRUE(p.timeline.add_clip(of(TrackKind::Audio),
                                    Clip(ClipId(2), ClipSource::Media{MediaId(1), span(0, 10)}, span(0, 10))));
    ASSERT_TRUE(
        p.timeline.add_clip(of(TrackKind::Text), Clip(ClipId(3), ClipSource::Generated{text_gen()}, span(0, 10))));
    Clip shape(ClipId(4), ClipSource::Generated{shape_gen(Shape::polygon(6))}, span(0, 10));
    shape.transform.position.set_keyframe(0, Vec2{0.0F, 0.0F}, Easing::linear());
    shape.transform.position.set_keyframe(9, Vec2{0.5F, 0.25F}, Easing::ease_in());
    shape.replaceable = Replaceable{};
    shape.text_editable = true;
    ASSERT_TRUE(p.timeline.add_clip(of(TrackKind::Sticker), std::move(shape)));
  }
};

TEST_F(SetGeneratorTest, ShapeBecomesLottieAndKeepsEverythingElse) {
  const Clip before = *p.timeline.clip(ClipId(4));
  ASSERT_TRUE(p.set_generator(ClipId(4), lottie_gen()));
  Clip expected = before;
  expected.content = ClipSource::Generated{lottie_gen()};
  EXPECT_EQ(*p.timeline.clip(ClipId(4)), expected);
  ASSERT_TRUE(p.set_generator(ClipId(4), Generator::SolidColor{Rgba{9, 9, 9, 9}}));
}

TEST_F(SetGeneratorTest, RefusalsComeInOrderAndChangeNothing) {
  p.timeline.clip_index.emplace(ClipId(50), TrackId(77));
  const Project before = p;
  const struct {
    std::uint64_t clip;
    Generator generator;
    std::string expected;
  } cases[] = {
      {99, text_gen(), "unknown clip: ClipId#99"},
      {50, text_gen(), "unknown track: TrackId#77"},
      {1, sticker_gen("nope"), "track TrackId#1 (Video) cannot hold this clip"},  // media first, whatever is passed
      {2, text_gen(), "track TrackId#2 (Audio) cannot hold this clip"},
      {4, sticker_gen("nope"), "invalid parameter: unknown sticker 'nope'"},
      {4, Generator::Lottie{"", 1, 1}, "invalid parameter: empty lottie path"},
      {4, text_gen(), "track TrackId#4 (Sticker) cannot hold this clip"},
      {3, shape_gen(Shape::polygon(4)), "track TrackId#3 (Text) cannot hold this clip"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(p.set_generator(ClipId(c.clip), c.generator)), c.expected);
  EXPECT_EQ(p, before);
}

TEST_F(SetGeneratorTest, GeneratorAccessRefusesMediaClips) {
  EXPECT_EQ(message_of(helpers::generator_mut(*p.timeline.clip_mut(ClipId(1)))),
            "invalid parameter: shape parameters apply only to generated clips");
  auto g = helpers::generator_mut(*p.timeline.clip_mut(ClipId(3)));
  ASSERT_TRUE(g);
  std::get<Generator::Text>((*g)->value).content = "Edited";
  EXPECT_EQ(text_of(*p.timeline.clip(ClipId(3))).content, "Edited");
}

}  // namespace
}  // namespace velmora::models
