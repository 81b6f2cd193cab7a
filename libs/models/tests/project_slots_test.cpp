#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "model_test_support.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

Replaceable slot(SlotMedia accepts, std::uint32_t order = 0) { return Replaceable{order, accepts, "Intro"}; }

class SlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("template", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    video = p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
    audio = p.timeline.add_track(Track::make(TrackId(2), TrackKind::Audio, "A"));
    text = p.timeline.add_track(Track::make(TrackId(3), TrackKind::Text, "T"));
    sticker = p.timeline.add_track(Track::make(TrackId(4), TrackKind::Sticker, "S"));
    add(video, 1, ClipSource::Media{MediaId(1), span(0, 10)});
    add(audio, 2, ClipSource::Media{MediaId(1), span(0, 10)});
    add(text, 3, ClipSource::Generated{Generator::Text{"Title", TextStyle{}}});
    add(sticker, 4, ClipSource::Generated{Generator::Shape{Shape::polygon(5)}});
    add(video, 5, ClipSource::Media{MediaId(2), span(0, 10)});
  }
  void add(TrackId track, std::uint64_t id, ClipSource content) {
    const auto start = static_cast<std::int64_t>(id) * 10;
    ASSERT_TRUE(p.timeline.add_clip(track, Clip(ClipId(id), std::move(content), span(start, 10))));
  }
  const Clip& clip(std::uint64_t id) { return *p.timeline.clip(ClipId(id)); }

  Project p;
  TrackId video, audio, text, sticker;
};

TEST_F(SlotsTest, SlotMediaDecidesTheLane) {
  const struct {
    std::uint64_t clip;
    SlotMedia accepts;
    std::string expected;
  } cases[] = {
      {1, SlotMedia::Any, "ok"},
      {1, SlotMedia::VideoOnly, "ok"},
      {1, SlotMedia::ImageOnly, "ok"},
      {1, SlotMedia::AudioOnly, "invalid parameter: a AudioOnly slot cannot sit on a Video track"},
      {2, SlotMedia::AudioOnly, "ok"},
      {2, SlotMedia::Any, "invalid parameter: a Any slot cannot sit on a Audio track"},
      {2, SlotMedia::VideoOnly, "invalid parameter: a VideoOnly slot cannot sit on a Audio track"},
      {2, SlotMedia::ImageOnly, "invalid parameter: a ImageOnly slot cannot sit on a Audio track"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(debug_name(c.accepts)));
    ASSERT_TRUE(p.set_replaceable(ClipId(c.clip), std::nullopt));
    EXPECT_EQ(message_of(p.set_replaceable(ClipId(c.clip), slot(c.accepts, 3))), c.expected);
    const std::optional<Replaceable> stored = clip(c.clip).replaceable;
    EXPECT_EQ(stored, c.expected == "ok" ? std::optional(slot(c.accepts, 3)) : std::nullopt);
  }
}

TEST_F(SlotsTest, SettingRefusalsComeInOrderAndKeepTheOldSlot) {
  ASSERT_TRUE(p.set_replaceable(ClipId(1), slot(SlotMedia::VideoOnly, 7)));
  p.timeline.clip_index.emplace(ClipId(50), TrackId(77));
  const Project before = p;
  const struct {
    std::uint64_t clip;
    std::string expected;
  } cases[] = {
      {99, "unknown clip: ClipId#99"},
      {50, "unknown track: TrackId#77"},
      {3, "invalid parameter: replaceable slots apply only to media clips"},
      {4, "invalid parameter: replaceable slots apply only to media clips"},
      {1, "invalid parameter: a AudioOnly slot cannot sit on a Video track"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(p.set_replaceable(ClipId(c.clip), slot(SlotMedia::AudioOnly))), c.expected);
  }
  EXPECT_EQ(p, before);
}

TEST_F(SlotsTest, ClearingNeedsOnlyTheClip) {
  ASSERT_TRUE(p.set_replaceable(ClipId(1), slot(SlotMedia::Any)));
  ASSERT_TRUE(p.set_replaceable(ClipId(1), std::nullopt));
  EXPECT_FALSE(clip(1).replaceable.has_value());
  p.timeline.clip_mut(ClipId(4))->replaceable = slot(SlotMedia::Any);  // as a file may hold it
  EXPECT_TRUE(p.set_replaceable(ClipId(4), std::nullopt));
  EXPECT_FALSE(clip(4).replaceable.has_value());
  EXPECT_TRUE(p.set_replaceable(ClipId(3), std::nullopt));
  EXPECT_EQ(message_of(p.set_replaceable(ClipId(99), std::nullopt)), "unknown clip: ClipId#99");
}

TEST_F(SlotsTest, SlotsAreNotComparedWithEachOther) {
  ASSERT_TRUE(p.set_replaceable(ClipId(1), slot(SlotMedia::Any, 2)));
  ASSERT_TRUE(p.set_replaceable(ClipId(5), slot(SlotMedia::Any, 2)));
  ASSERT_TRUE(p.set_replaceable(ClipId(1), slot(SlotMedia::ImageOnly, 9)));  // replaces the earlier one
  EXPECT_EQ(clip(1).replaceable, slot(SlotMedia::ImageOnly, 9));
  EXPECT_EQ(clip(5).replaceable, slot(SlotMedia::Any, 2));
}

TEST_F(SlotsTest, OnlyTextClipsAreEditable) {
  for (const bool editable : {true, false}) {
    for (const std::uint64_t other : {1U, 4U}) {
      EXPECT_EQ(message_of(p.set_text_editable(ClipId(other), editable)),
                "invalid parameter: text editability applies only to text generator clips");
      EXPECT_FALSE(clip(other).text_editable);
    }
  }
  EXPECT_EQ(message_of(p.set_text_editable(ClipId(99), true)), "unknown clip: ClipId#99");
  ASSERT_TRUE(p.set_text_editable(ClipId(3), true));
  EXPECT_TRUE(clip(3).text_editable);
  ASSERT_TRUE(p.set_text_editable(ClipId(3), false));
  EXPECT_FALSE(clip(3).text_editable);
}

}  // namespace
}  // namespace velmora::models
