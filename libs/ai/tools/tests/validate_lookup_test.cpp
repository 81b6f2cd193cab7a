// Id lookups with their not-found lists, and the lane rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validate/lookup.hpp"
#include "validate_fixture.hpp"

namespace velmora::ai::validation::testing {
namespace {

using validation::clip_ref;
using validation::list_ids;
using validation::marker_ref;
using validation::media_ref;
using validation::track_ref;

template <typename T>
std::string refusal_of(const Checked<T>& r) {
  return r ? std::string("<accepted>") : r.error().text();
}

TEST(ValidateLookup, ListsIdsSortedAndCapped) {
  struct Case {
    std::vector<std::uint64_t> ids;
    std::string text;
  };
  std::vector<std::uint64_t> forty;
  for (std::uint64_t i = 40; i >= 1; --i) forty.push_back(i);
  std::vector<std::uint64_t> thirty_two(forty.end() - 32, forty.end());
  std::string first_32;
  for (int i = 1; i <= 32; ++i) first_32 += (i == 1 ? "" : ", ") + std::to_string(i);
  const std::vector<Case> cases{
      {{}, "none"},           {{7, 3, 12}, "3, 7, 12"},
      {{5, 5, 2}, "2, 5, 5"}, {{18446744073709551615ULL, 1}, "1, 18446744073709551615"},
      {thirty_two, first_32}, {forty, first_32 + " (and 8 more)"},
  };
  for (const Case& c : cases) EXPECT_EQ(list_ids(c.ids), c.text);
}

TEST(ValidateLookup, MissingObjectsListWhatExists) {
  const models::Project p = editing_project();
  EXPECT_EQ(refusal_of(clip_ref(p, 99)),
            "clip 99 does not exist; clips on the timeline: 7, 8, 9, 10, 11, 12, 14, 20, 21, 22, 23");
  EXPECT_EQ(refusal_of(track_ref(p, 99)), "track 99 does not exist; tracks on the timeline: 1, 2, 3, 4, 5, 6, 13");
  EXPECT_EQ(refusal_of(marker_ref(p, 2)), "marker 2 does not exist; markers on the timeline: 1");
  std::string media;
  for (int i = 1; i <= 32; ++i) media += (i == 1 ? "" : ", ") + std::to_string(i);
  EXPECT_EQ(refusal_of(media_ref(p, 41)), "media 41 does not exist; media in the pool: " + media + " (and 8 more)");

  const models::Project empty = *models::Project::create("empty", kRate);
  EXPECT_EQ(refusal_of(clip_ref(empty, 99)), "clip 99 does not exist; clips on the timeline: none");

  ASSERT_TRUE(clip_ref(p, 7));
  EXPECT_EQ((*clip_ref(p, 7))->id, ClipId(7));
  EXPECT_EQ((*track_ref(p, kText))->kind, TrackKind::Text);
  EXPECT_EQ((*media_ref(p, 3))->width, 0U);
  EXPECT_EQ((*marker_ref(p, 1))->name, "intro");
}

TEST(ValidateLookup, EffectReferences) {
  models::Project p = editing_project();
  models::Clip& clip = *p.timeline.clip_mut(ClipId(7));
  clip.effects.push_back(models::EffectInstance::make("gaussian_blur"));
  clip.effects.push_back(models::EffectInstance::make("color_overlay"));
  clip.effects.push_back(models::EffectInstance::make("retired_effect"));
  const models::Clip& bare = *p.clip(ClipId(9));

  EXPECT_EQ(refusal_of(validation::effect_index(clip, 3, 7)), "clip 7 has no effect at index 3 (chain length 3)");
  EXPECT_EQ(refusal_of(validation::effect_index(bare, 0, 9)), "clip 9 has no effect at index 0 (chain length 0)");
  EXPECT_EQ(*validation::effect_index(clip, 2, 7), 2U);

  EXPECT_EQ(refusal_of(validation::effect_param_slot(clip, 0, "Radius", 7)),
            "effect 'gaussian_blur' has no parameter 'Radius'; parameters: radius");
  EXPECT_EQ(refusal_of(validation::effect_param_slot(clip, 1, "colour", 7)),
            "effect 'color_overlay' has no parameter 'colour'; parameters: color, offset, amount");
  EXPECT_EQ(refusal_of(validation::effect_param_slot(clip, 2, "x", 7)),
            "effect 'retired_effect' on clip 7 is not in the catalog");
  EXPECT_EQ(refusal_of(validation::effect_param_slot(clip, 5, "x", 7)),
            "clip 7 has no effect at index 5 (chain length 3)");
  const auto slot = validation::effect_param_slot(clip, 1, "amount", 7);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->effect, 1U);
  EXPECT_EQ(slot->param, 2U);
  EXPECT_EQ(slot->param_spec->kind, models::EffectParamKind::Scalar);

  EXPECT_EQ(validation::effect_ids(),
            "gaussian_blur, vignette, sharpen, pixelate, glitch, chromatic_aberration, grain, glow, zoom_blur, mirror, "
            "color_overlay, duotone");
  EXPECT_EQ(validation::transition_ids(),
            "crossfade, dip_to_black, dip_to_white, wipe_left, wipe_right, wipe_up, wipe_down, slide");
}

TEST(ValidateLookup, LaneRules) {
  models::Project p = editing_project();
  const auto clip = [&](std::uint64_t id) -> const models::Clip& { return *p.clip(ClipId(id)); };

  EXPECT_EQ(refusal_of(validation::reject_audio_lane(p, clip(12), "masks need a visual frame", 12)),
            "clip 12 is on an audio lane; masks need a visual frame");
  EXPECT_TRUE(validation::reject_audio_lane(p, clip(7), "x", 7));

  EXPECT_EQ(refusal_of(validation::reject_non_transition_lane(p, clip(12), 12)),
            "clip 12 is on a Audio lane; transitions need a lane that composites frames (video, sticker, or text)");
  EXPECT_EQ(
      refusal_of(validation::reject_non_transition_lane(p, clip(23), 23)),
      "clip 23 is on a Adjustment lane; transitions need a lane that composites frames (video, sticker, or text)");
  EXPECT_TRUE(validation::reject_non_transition_lane(p, clip(21), 21));
  EXPECT_TRUE(validation::reject_non_transition_lane(p, clip(20), 20));

  // 7 ends where 8 starts; 21 ends where 22 starts; 8 is last; 10 has a gap after 9.
  EXPECT_TRUE(validation::has_right_neighbor(p, clip(7)));
  EXPECT_TRUE(validation::has_right_neighbor(p, clip(21)));
  EXPECT_FALSE(validation::has_right_neighbor(p, clip(8)));
  EXPECT_FALSE(validation::has_right_neighbor(p, clip(9)));
  // Clip 20 ends at 60 on the Text track; clip 8 starts at 60 on another track.
  EXPECT_FALSE(validation::has_right_neighbor(p, clip(20)));
  p.timeline.clip_mut(ClipId(8))->timeline.start.value = 61;
  EXPECT_FALSE(validation::has_right_neighbor(p, clip(7)));

  EXPECT_TRUE(validation::require_transition(p, clip(7), 7));
  EXPECT_EQ(refusal_of(validation::require_transition(p, clip(21), 21)), "clip 21 has no transition at its right cut");

  EXPECT_EQ(refusal_of(validation::require_media_lane(TrackKind::Text, 3)),
            "track 3 is a text lane; media clips need a video or audio track");
  EXPECT_TRUE(validation::require_media_lane(TrackKind::Audio, 2));

  const models::Track& text_track = *p.timeline.track(TrackId(kText));
  const models::Track& video_track = *p.timeline.track(TrackId(kMainVideo));
  const models::Track& sticker_track = *p.timeline.track(TrackId(kSticker));
  EXPECT_EQ(refusal_of(validation::require_generator_lane(text_track, models::Generator::SolidColor{})),
            "track 3 is a text lane; this generator needs a sticker (overlay) track");
  EXPECT_EQ(refusal_of(validation::require_generator_lane(video_track, models::Generator::Text{})),
            "track 1 is a video lane; this generator needs a text track");
  EXPECT_TRUE(validation::require_generator_lane(sticker_track, models::Generator::Shape{}));
  EXPECT_TRUE(validation::require_generator_lane(text_track, models::Generator::Text{}));

  EXPECT_EQ(validation::other_link_members(p, clip(9)), std::vector<std::uint64_t>{12});
  EXPECT_TRUE(validation::other_link_members(p, clip(7)).empty());
}

}  // namespace
}  // namespace velmora::ai::validation::testing
