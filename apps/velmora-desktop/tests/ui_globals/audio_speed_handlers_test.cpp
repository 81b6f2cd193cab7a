// The inspector's audio and speed callbacks and the requests they queue.
#include <gtest/gtest.h>

#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/core/log.hpp"
#include "wiring/audio_speed_handlers.hpp"
#include "wiring_fixture.hpp"

namespace velmora::ui {
namespace {

namespace msg = worker::msg;

TEST(AudioSpeedHandlers, EachCallbackSendsItsRequest) {
  testing::app();
  GlobalHolder globals;
  testing::WorkerInbox inbox;
  install_audio_speed_handlers(globals, *inbox.handle);
  auto& inspector = globals.get<InspectorBackend>();
  inspector.set_clip_speed("5", 3, 2, true);
  inspector.set_clip_pitch("5", true);
  inspector.set_denoise("5", false);
  inspector.set_speed_curve("5", "  none ");
  inspector.set_speed_curve("5", "hero");
  inspector.set_clip_audio("5", 0.5F, 1.0F, 2.0F);
  inspector.set_clip_fades("5", 0.25F, 0.75F);
  inspector.duck_under_voice("5");
  inspector.detect_beats("5");
  inspector.clear_beats("5");
  inspector.set_speed_curve_point("5", 2, 1.5F);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 11U);
  const auto* speed = sent[0].get_if<msg::SetClipSpeed>();
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->num, 3);
  EXPECT_EQ(speed->den, 2);
  EXPECT_TRUE(speed->reversed);
  EXPECT_TRUE(sent[1].get_if<msg::SetClipPitch>()->preserve);
  EXPECT_FALSE(sent[2].get_if<msg::SetDenoise>()->denoise);
  EXPECT_FALSE(sent[3].get_if<msg::SetSpeedCurve>()->curve.has_value());
  EXPECT_TRUE(sent[4].get_if<msg::SetSpeedCurve>()->curve.has_value());
  const auto* mix = sent[5].get_if<msg::SetClipAudio>();
  ASSERT_NE(mix, nullptr);
  EXPECT_EQ(mix->kind, 1U);
  EXPECT_EQ(mix->a, 0.5F);
  EXPECT_EQ(mix->b, 1.0F);
  EXPECT_EQ(mix->c, 2.0F);
  const auto* fades = sent[6].get_if<msg::SetClipAudio>();
  EXPECT_EQ(fades->kind, 0U);
  EXPECT_EQ(fades->a, 0.25F);
  EXPECT_EQ(fades->b, 0.75F);
  EXPECT_EQ(sent[7].get_if<msg::DuckUnderVoice>()->clip, "5");
  EXPECT_EQ(sent[8].get_if<msg::DetectBeats>()->clip, "5");
  EXPECT_EQ(sent[9].get_if<msg::ClearBeats>()->clip, "5");
  EXPECT_EQ(sent[10].get_if<msg::SetSpeedCurvePoint>()->index, 2U);

  core::log::Capture log;
  inspector.set_speed_curve("5", "Hero");
  inspector.set_speed_curve_point("5", -1, 1.0F);
  EXPECT_TRUE(inbox.drain().empty());
  EXPECT_EQ(log.count(core::log::Level::Warn), 2U);
}

}  // namespace
}  // namespace velmora::ui
