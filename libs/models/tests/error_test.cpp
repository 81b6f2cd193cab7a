#include <gtest/gtest.h>

#include "velmora/models/error.hpp"

namespace velmora::models {
namespace {

namespace me = model_error;

TEST(ModelError, DisplayTexts) {
  ProjectSchema found{3, "velmora.project", {"x", "y"}};
  struct Case {
    ModelError error;
    const char* text;
  };
  const Case cases[] = {
      {me::UnsupportedSchema{found, ProjectSchema::current()},
       "unsupported project schema (found ProjectSchema { version: 3, kind: \"velmora.project\", extensions: [\"x\", "
       "\"y\"] }, expected ProjectSchema { version: 2, kind: \"velmora.project\", extensions: [] })"},
      {me::InvalidProjectFile{""}, "invalid project file: "},
      {me::UnknownTrack{TrackId(7)}, "unknown track: TrackId#7"},
      {me::UnknownMedia{MediaId(9)}, "unknown media: MediaId#9"},
      {me::UnknownClip{ClipId(1)}, "unknown clip: ClipId#1"},
      {me::DuplicateClip{ClipId(2)}, "clip id ClipId#2 already exists on the timeline"},
      {me::UnknownMarker{MarkerId(4)}, "unknown marker: MarkerId#4"},
      {me::Overlap{TrackId(1)}, "clip overlaps an existing clip on TrackId#1"},
      {me::TrackKindMismatch{TrackId(5), TrackKind::Text}, "track TrackId#5 (Text) cannot hold this clip"},
      {me::MediaInUse{MediaId(3)}, "media MediaId#3 is still referenced by one or more clips"},
      {me::SourceOutOfBounds{}, "source range is outside the media bounds"},
      {ModelError::invalid_time_range(), "invalid time range (negative or zero duration where positive required)"},
      {ModelError::invalid_transform("scale must be finite"), "invalid transform: scale must be finite"},
      {ModelError::invalid_parameter("speed must be positive"), "invalid parameter: speed must be positive"},
      {ModelError::rate_mismatch({30, 1}, {25, 1}),
       "rate mismatch: expected Rational { num: 30, den: 1 }, got Rational { num: 25, den: 1 }"},
      {ModelError::time_overflow(), "time arithmetic overflow"},
      {me::SlotMediaMismatch{ClipId(12), SlotMedia::VideoOnly, MediaKind::Image},
       "template slot ClipId#12 accepts VideoOnly but Image media was supplied"},
      {me::SlotTooShort{ClipId(3)}, "media supplied for template slot ClipId#3 cannot cover its locked duration"},
      {me::SlotRetimed{ClipId(3)}, "template slot ClipId#3 is speed-ramped or reversed; filling it is not supported"},
      {me::PickCountMismatch{2, 3}, "2 picks supplied for a template with 3 fill slots"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.text);
  EXPECT_EQ(fmt::format("{}", cases[2].error), "unknown track: TrackId#7");
}

TEST(ModelError, FromTimeErrorKeepsMeaning) {
  const ModelError rate = core::TimeError::rate_mismatch({25, 1}, {30, 1});
  EXPECT_EQ(rate.kind(), ModelError::Kind::RateMismatch);
  EXPECT_EQ(rate.message(), core::TimeError::rate_mismatch({25, 1}, {30, 1}).message());
  const ModelError overflow = core::TimeError::overflow();
  EXPECT_EQ(overflow.kind(), ModelError::Kind::TimeOverflow);
}

TEST(SlotMedia, Accepts) {
  EXPECT_TRUE(slot_accepts(SlotMedia::Any, MediaKind::Video));
  EXPECT_TRUE(slot_accepts(SlotMedia::Any, MediaKind::Image));
  EXPECT_FALSE(slot_accepts(SlotMedia::Any, MediaKind::Audio));
  EXPECT_TRUE(slot_accepts(SlotMedia::AudioOnly, MediaKind::Audio));
  EXPECT_FALSE(slot_accepts(SlotMedia::ImageOnly, MediaKind::Video));
}

}  // namespace
}  // namespace velmora::models
