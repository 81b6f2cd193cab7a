// The effects callbacks: one request each, colour channels clamped, and a
// negative effect index sending nothing.
#include <functional>

#include <gtest/gtest.h>

#include "qt_app.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/core/log.hpp"
#include "wiring/effect_handlers.hpp"
#include "wiring_fixture.hpp"

namespace velmora::ui {
namespace {

namespace msg = worker::msg;

class EffectHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    install_effect_handlers(globals, *inbox.handle);
  }
  EffectsBackend& effects() { return globals.get<EffectsBackend>(); }
  GlobalHolder globals;
  testing::WorkerInbox inbox;
};

TEST_F(EffectHandlersTest, EachCallbackSendsItsRequest) {
  effects().add_effect("4", "");
  effects().remove_effect("4", 3);
  effects().set_effect_param("4", 1, "amount", 0.75F);
  effects().set_effect_param_vec2("4", 0, "centre", 0.25F, -0.5F);
  effects().set_effect_param_color("4", 2, "tint", 300, -5, 128, 255);
  effects().add_transition("4", "dissolve");
  effects().remove_transition("4");
  effects().set_transition("4", -12);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 8U);
  EXPECT_EQ(sent[0].get_if<msg::AddEffect>()->effect, "");
  EXPECT_EQ(sent[1].get_if<msg::RemoveEffect>()->index, 3U);
  const auto* scalar = sent[2].get_if<msg::SetEffectParam>();
  ASSERT_NE(scalar, nullptr);
  EXPECT_EQ(scalar->index, 1U);
  EXPECT_EQ(scalar->key, "amount");
  EXPECT_EQ(scalar->value, models::ParamValue::scalar(0.75F));
  EXPECT_EQ(sent[3].get_if<msg::SetEffectParam>()->value, models::ParamValue::vec2(core::Vec2{0.25F, -0.5F}));
  EXPECT_EQ(sent[4].get_if<msg::SetEffectParam>()->value, models::ParamValue::color(core::Rgba{255, 0, 128, 255}));
  EXPECT_EQ(sent[5].get_if<msg::AddTransition>()->transition, "dissolve");
  EXPECT_EQ(sent[6].get_if<msg::RemoveTransition>()->clip, "4");
  EXPECT_EQ(sent[7].get_if<msg::SetTransition>()->duration, -12);
}

TEST_F(EffectHandlersTest, ANegativeIndexSendsNothingAndLogs) {
  const std::vector<std::pair<const char*, std::function<void(EffectsBackend&)>>> calls{
      {"remove", [](EffectsBackend& e) { e.remove_effect("4", -1); }},
      {"scalar", [](EffectsBackend& e) { e.set_effect_param("4", -1, "amount", 1.0F); }},
      {"vec2", [](EffectsBackend& e) { e.set_effect_param_vec2("4", -2, "centre", 0.0F, 0.0F); }},
      {"colour", [](EffectsBackend& e) { e.set_effect_param_color("4", -1, "tint", 1, 2, 3, 4); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    core::log::Capture log;
    call(effects());
    EXPECT_TRUE(inbox.drain().empty());
    EXPECT_EQ(log.count(core::log::Level::Error), 1U);
  }
}

}  // namespace
}  // namespace velmora::ui
