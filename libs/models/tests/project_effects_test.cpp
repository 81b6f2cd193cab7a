#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

// Video 1: a media clip (10); Audio 2: a media clip (12); Text 3: a text clip (13).
class EffectChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("effects", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
    p.timeline.add_track(Track::make(TrackId(2), TrackKind::Audio, "A"));
    p.timeline.add_track(Track::make(TrackId(3), TrackKind::Text, "T"));
    add(1, Clip(video, ClipSource::Media{MediaId(1), span(0, 20)}, span(0, 20)));
    add(2, Clip(audio, ClipSource::Media{MediaId(1), span(0, 20)}, span(0, 20)));
    add(3, Clip(text, ClipSource::Generated{Generator::Text{"hi", {}}}, span(0, 20)));
  }

  void add(std::uint64_t track, Clip clip) { ASSERT_TRUE(p.timeline.add_clip(TrackId(track), std::move(clip))); }
  std::vector<std::string> chain(ClipId id) const {
    std::vector<std::string> ids;
    for (const EffectInstance& e : p.timeline.clip(id)->effects) ids.push_back(e.effect_id);
    return ids;
  }

  Project p;
  const ClipId video{10}, audio{12}, text{13}, missing{999};
};

using Chain = std::vector<std::string>;

TEST_F(EffectChainTest, AddAppendsCatalogueEffects) {
  EXPECT_EQ(p.add_effect(video, "glow"), 0U);
  EXPECT_EQ(p.add_effect(video, "glow"), 1U);  // the same effect twice
  EXPECT_EQ(p.add_effect(text, "vignette"), 0U);
  EXPECT_EQ(chain(video), (Chain{"glow", "glow"}));
  EXPECT_EQ(p.timeline.clip(video)->effects[1], EffectInstance::make("glow"));  // no values stored

  const Project before = p;
  // The id is checked before the clip; ids compare byte for byte.
  EXPECT_EQ(message_of(p.add_effect(missing, "Glow")), "invalid parameter: unknown effect 'Glow'");
  EXPECT_EQ(message_of(p.add_effect(missing, "glow")), "unknown clip: ClipId#999");
  EXPECT_EQ(message_of(p.add_effect(audio, "glow")), "track TrackId#2 (Audio) cannot hold this clip");
  EXPECT_EQ(p, before);
}

TEST_F(EffectChainTest, MoveTakesOutAndPutsBack) {
  struct Case {
    std::size_t from, to;
    Chain expected;
  };
  const Case cases[] = {
      {0, 2, {"grain", "mirror", "glow"}},
      {2, 0, {"mirror", "glow", "grain"}},
      {1, 1, {"glow", "grain", "mirror"}},
      {0, 1, {"grain", "glow", "mirror"}},
  };
  for (const Case& c : cases) {
    p.timeline.clip_mut(video)->effects = {EffectInstance::make("glow"), EffectInstance::make("grain"),
                                           EffectInstance::make("mirror")};
    ASSERT_EQ(message_of(p.move_effect(video, c.from, c.to)), "ok");
    EXPECT_EQ(chain(video), c.expected);
  }
  const Project before = p;
  EXPECT_EQ(message_of(p.move_effect(video, 3, 0)),
            "invalid parameter: effect from index 3 out of range for chain length 3");
  EXPECT_EQ(message_of(p.move_effect(video, 0, 3)),
            "invalid parameter: effect to index 3 out of range for chain length 3");
  EXPECT_EQ(message_of(p.move_effect(missing, 0, 0)), "unknown clip: ClipId#999");
  EXPECT_EQ(p, before);
}

TEST_F(EffectChainTest, RemoveDropsOneEffect) {
  EXPECT_EQ(message_of(p.remove_effect(video, 0)), "invalid parameter: effect index 0 out of range");
  p.timeline.clip_mut(video)->effects = {EffectInstance::make("glow"), EffectInstance::make("grain"),
                                         EffectInstance::make("mirror")};
  ASSERT_EQ(message_of(p.remove_effect(video, 1)), "ok");
  EXPECT_EQ(chain(video), (Chain{"glow", "mirror"}));
  EXPECT_EQ(message_of(p.remove_effect(missing, 0)), "unknown clip: ClipId#999");
  // Effects already on a clip are edited wherever it sits, Audio tracks too.
  p.timeline.clip_mut(audio)->effects = {EffectInstance::make("glow"), EffectInstance::make("grain")};
  ASSERT_EQ(message_of(p.move_effect(audio, 0, 1)), "ok");
  ASSERT_EQ(message_of(p.set_effect_param(audio, 1, 0, 0.5F)), "ok");
  ASSERT_EQ(message_of(p.remove_effect(audio, 0)), "ok");
  EXPECT_EQ(chain(audio), (Chain{"glow"}));
}

TEST_F(EffectChainTest, SetParamWritesAScalarConstant) {
  p.timeline.clip_mut(video)->effects = {EffectInstance::make("color_overlay"), EffectInstance::make("gaussian_blur")};
  EffectInstance& blur = p.timeline.clip_mut(video)->effects[1];
  blur.params["radius"] = Param<float>::keyframed({{0, 1.0F, {}, std::nullopt}, {5, 2.0F, {}, std::nullopt}});
  // Bounds are inclusive; a constant replaces the keyframes.
  ASSERT_EQ(message_of(p.set_effect_param(video, 1, 0, 64.0F)), "ok");
  EXPECT_EQ(blur.params.at("radius"), Param<float>::constant(64.0F));
  ASSERT_EQ(message_of(p.set_effect_param(video, 1, 0, 0.0F)), "ok");
  ASSERT_EQ(message_of(p.set_effect_param(video, 0, 2, 1.0F)), "ok");
  EXPECT_EQ(p.timeline.clip(video)->effects[0].params.at("amount"), Param<float>::constant(1.0F));

  const Project before = p;
  struct Case {
    ClipId clip;
    std::uint32_t effect;
    std::size_t param;
    float value;
    const char* expected;
  };
  const Case cases[] = {
      {missing, 0, 0, 0, "unknown clip: ClipId#999"},
      {video, 2, 0, 0, "invalid parameter: effect index 2 out of range"},
      {video, 0, 3, 0, "invalid parameter: effect 'color_overlay' has no parameter at index 3"},
      {video, 0, 0, 0, "invalid parameter: effect parameter 'color' is Color, expected Scalar"},
      {video, 0, 1, 0, "invalid parameter: effect parameter 'offset' is Vec2, expected Scalar"},
      {video, 1, 0, 64.5F, "invalid parameter: radius = 64.5 out of range [0, 64]"},
      {video, 1, 0, NAN, "invalid parameter: radius = NaN out of range [0, 64]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(message_of(p.set_effect_param(c.clip, c.effect, c.param, c.value)), c.expected);
  }
  // An unknown id as read from a file is reported by the effect itself.
  p.timeline.clip_mut(video)->effects.push_back(EffectInstance::make("retro"));
  EXPECT_EQ(message_of(p.set_effect_param(video, 2, 0, 0)), "invalid parameter: unknown effect 'retro'");
  p.timeline.clip_mut(video)->effects.pop_back();
  EXPECT_EQ(p, before);
}

}  // namespace
}  // namespace velmora::models
