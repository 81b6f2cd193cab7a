// The inspector's mask, chroma-key and layer-style edits arrive as the UI's
// arguments; the worker builds the whole record from its own clip, with the
// inspector's refusals.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "clip_fixture.hpp"

namespace velmora::worker {
namespace {
using core::log::Capture;
using core::log::Level;
using testing::ClipHarness;
using testing::ClipProject;
using testing::text_of;

constexpr std::string_view kInspector = "velmora_desktop::wire_inspector";
const std::string kPlaced = "<placed clip>";

models::Param<float> ramp(float from, float to) {
  return models::Param<float>::keyframed(
      {{0, from, models::Easing::linear(), std::nullopt}, {20, to, models::Easing::linear(), std::nullopt}});
}

models::Mask star_mask() {
  models::Mask mask(models::MaskKind::Star);
  mask.feather = ramp(0.1F, 0.6F);
  mask.size = models::Param<models::Vec2>::constant({0.5F, 0.25F});
  return mask;
}

models::ChromaKey blue_key() {
  models::ChromaKey key({0, 0, 255});
  key.strength = ramp(0.2F, 0.8F);
  key.shadow = models::Param<float>::constant(0.3F);
  return key;
}

models::LayerShadow shadow_block(models::Param<models::Vec2> offset) {
  return {models::Param<models::Rgba>::constant({9, 9, 9, 9}), std::move(offset), models::Param<float>::constant(2)};
}

struct LookEdits : ::testing::Test {
  ClipProject p;
  models::ClipId v = p.place(p.main, 30, 60);
  std::string id = text_of(v);

  models::Clip& edit() { return *p.project.timeline.clip_mut(v); }
};

using MaskChange = decltype(msg::SetMask::change);
using ChromaChange = decltype(msg::SetChroma::change);

models::Mask default_mask(models::MaskKind kind) {
  models::Mask mask(kind);
  mask.feather = models::Param<float>::constant(0.0F);
  mask.rotation = models::Param<float>::constant(0.0F);
  mask.roundness = models::Param<float>::constant(0.0F);
  return mask;
}

TEST_F(LookEdits, MaskShapeAndInversionBuildOnTheClipsOwnMask) {
  models::Mask circle = star_mask();
  circle.kind = models::MaskKind::Circle;
  models::Mask inverted = star_mask();
  inverted.invert = true;
  struct Case {
    const char* name;
    std::optional<models::Mask> before;
    MaskChange change;
    std::optional<models::Mask> after;
  };
  const Case cases[] = {
      {"shape kept with its keyframes", star_mask(), msg::MaskShape{"circle"}, circle},
      {"default mask", std::nullopt, msg::MaskShape{"circle"}, default_mask(models::MaskKind::Circle)},
      {"empty shape removes", star_mask(), msg::MaskShape{""}, std::nullopt},
      {"inversion only", star_mask(), msg::MaskInvert{true}, inverted},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    edit().mask = k.before;
    ClipHarness h(p);
    h.run(msg::SetMask{id, k.change});
    EXPECT_EQ(h.clip(v).mask, k.after);
    EXPECT_EQ(h.published(), 1U);
    EXPECT_EQ(h.undo_steps(), 1U);
  }
}

TEST_F(LookEdits, RefusalsAreLoggedInCheckOrderAndChangeNothing) {
  struct Case {
    const char* name;
    std::optional<models::Mask> mask;
    std::optional<models::ChromaKey> chroma;
    std::function<WorkerMsg(const std::string&)> message;
    std::string clip;  // kPlaced: the placed clip
    const char* line;
    const char* field;
    const char* value;  // empty: the clip text sent
  };
  const auto shape = [](const char* kind) {
    return [kind](const std::string& c) { return WorkerMsg(msg::SetMask{c, msg::MaskShape{kind}}); };
  };
  const auto invert = [](const std::string& c) { return WorkerMsg(msg::SetMask{c, msg::MaskInvert{true}}); };
  const auto recolour = [](const std::string& c) { return WorkerMsg(msg::SetChroma{c, msg::ChromaColour{{1, 2, 3}}}); };
  const auto toggle = [](const char* block) {
    return [block](const std::string& c) { return WorkerMsg(msg::SetLayerStyles{c, block, true}); };
  };
  const Case cases[] = {
      {"unknown kind",
       star_mask(),
       {},
       shape("Circle"),
       kPlaced,
       "set-clip-mask-kind ignored: unknown kind",
       "kind",
       "Circle"},
      {"oval", std::nullopt, {}, shape("oval"), kPlaced, "set-clip-mask-kind ignored: unknown kind", "kind", "oval"},
      {"unparsable before unknown kind",
       {},
       {},
       shape("oval"),
       "-42",
       "set-clip-mask-kind ignored: unparsable clip id",
       "clip",
       ""},
      {"empty shape on unknown clip",
       {},
       {},
       shape(""),
       "999999",
       "set-clip-mask-kind ignored: unknown clip",
       "clip",
       ""},
      {"spaced id", {}, {}, shape("circle"), " 42", "set-clip-mask-kind ignored: unparsable clip id", "clip", ""},
      {"lone plus", {}, {}, shape("circle"), "+", "set-clip-mask-kind ignored: unparsable clip id", "clip", ""},
      {"empty id", {}, {}, shape("circle"), "", "set-clip-mask-kind ignored: unparsable clip id", "clip", ""},
      {"above 64 bits",
       {},
       {},
       shape("circle"),
       "18446744073709551616",
       "set-clip-mask-kind ignored: unparsable clip id",
       "clip",
       ""},
      {"no mask to invert",
       std::nullopt,
       {},
       invert,
       kPlaced,
       "set-clip-mask-invert ignored: clip has no mask",
       "clip",
       ""},
      {"invert unknown clip",
       star_mask(),
       {},
       invert,
       "999999",
       "set-clip-mask-invert ignored: unknown clip",
       "clip",
       ""},
      {"chroma off", {}, std::nullopt, recolour, kPlaced, "set-clip-chroma-color ignored: chroma off", "clip", ""},
      {"chroma unparsable",
       {},
       blue_key(),
       recolour,
       "x",
       "set-clip-chroma-color ignored: unparsable clip id",
       "clip",
       ""},
      {"style block case",
       {},
       {},
       toggle("Shadow"),
       kPlaced,
       "toggle-clip-style ignored: unknown block",
       "block",
       "Shadow"},
      {"style block name",
       {},
       {},
       toggle("stroke"),
       kPlaced,
       "toggle-clip-style ignored: unknown block",
       "block",
       "stroke"},
      {"style unknown clip", {}, {}, toggle("glow"), "999999", "toggle-clip-style ignored: unknown clip", "clip", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    edit().mask = k.mask;
    edit().chroma_key = k.chroma;
    const std::string sent = k.clip == kPlaced ? id : k.clip;
    ClipHarness h(p);
    const models::Project before = h.engine().project();
    Capture capture;
    h.run(k.message(sent));
    const auto refusals = capture.find([](const core::log::Event& e) { return e.target == kInspector; });
    ASSERT_EQ(refusals.size(), 1U);
    EXPECT_EQ(refusals[0].level, Level::Error);
    EXPECT_EQ(refusals[0].message, k.line);
    EXPECT_EQ(refusals[0].field(k.field), std::string_view(k.value).empty() ? sent : std::string(k.value));
    EXPECT_EQ(h.engine().project(), before);
    EXPECT_EQ(h.published(), 0U);
  }
}

TEST_F(LookEdits, AClipIdWithALeadingPlusNamesTheClip) {
  ClipHarness h(p);
  h.run(msg::SetMask{"+" + id, msg::MaskShape{"heart"}});
  ASSERT_TRUE(h.clip(v).mask);
  EXPECT_EQ(h.clip(v).mask->kind, models::MaskKind::Heart);
}

TEST_F(LookEdits, ChromaSwitchGivesTheDefaultKeyAndRecolouringKeepsTheRest) {
  models::ChromaKey green({0, 255, 0});
  green.strength = models::Param<float>::constant(0.5F);
  green.shadow = models::Param<float>::constant(0.0F);
  models::ChromaKey recoloured = blue_key();
  recoloured.rgb = {255, 0, 128};
  struct Case {
    const char* name;
    std::optional<models::ChromaKey> before;
    ChromaChange change;
    std::optional<models::ChromaKey> after;
  };
  const Case cases[] = {
      {"on replaces another key", blue_key(), msg::ChromaSwitch{true}, green},
      {"on without a key", std::nullopt, msg::ChromaSwitch{true}, green},
      {"off", blue_key(), msg::ChromaSwitch{false}, std::nullopt},
      {"colour keeps strength and shadow", blue_key(), msg::ChromaColour{{255, 0, 128}}, recoloured},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    edit().chroma_key = k.before;
    ClipHarness h(p);
    h.run(msg::SetChroma{id, k.change});
    EXPECT_EQ(h.clip(v).chroma_key, k.after);
    EXPECT_EQ(h.published(), 1U);
  }
}

TEST_F(LookEdits, StyleBlocksSwitchOnWithTheirDefaultsAndOff) {
  const models::LayerGlow fresh_glow{models::Param<models::Rgba>::constant({255, 255, 255, 255}),
                                     models::Param<float>::constant(12), models::Param<float>::constant(1)};
  models::LayerGlow wide_glow = fresh_glow;
  wide_glow.radius = models::Param<float>::constant(30);
  const models::LayerShadow shadow = shadow_block(models::Param<models::Vec2>::constant({1, 1}));
  struct Case {
    const char* name;
    std::optional<models::LayerGlow> before;
    bool on;
    std::optional<models::LayerGlow> after;
  };
  const Case cases[] = {
      {"added", std::nullopt, true, fresh_glow},
      {"replaced by the defaults", wide_glow, true, fresh_glow},
      {"removed", wide_glow, false, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    edit().styles.glow = k.before;
    edit().styles.shadow = shadow;
    ClipHarness h(p);
    h.run(msg::SetLayerStyles{id, "glow", k.on});
    EXPECT_EQ(h.clip(v).styles.glow, k.after);
    EXPECT_EQ(h.clip(v).styles.shadow, shadow);
    EXPECT_EQ(h.undo_steps(), 1U);
  }
}

TEST_F(LookEdits, StylePreviewsLayOneConstantOverTheClipsStyles) {
  // Offset keyframed from (2, 2) at clip tick 0 to (10, 2) at 20: (6, 2) at 10.
  const auto keyed_offset = models::Param<models::Vec2>::keyframed(
      {{0, {2, 2}, models::Easing::linear(), std::nullopt}, {20, {10, 2}, models::Easing::linear(), std::nullopt}});
  struct Case {
    const char* name;
    std::optional<models::LayerShadow> before;
    msg::StylesOverride preview;
    models::LayerShadow shadow;
  };
  const Case cases[] = {
      {"x on a clip without a shadow",
       std::nullopt,
       {id, "style_shadow_offset_x", 10, 0, false, 40},
       {models::Param<models::Rgba>::constant({0, 0, 0, 128}), models::Param<models::Vec2>::constant({10, 4}),
        models::Param<float>::constant(8)}},
      {"y keeps the sampled x",
       shadow_block(keyed_offset),
       {id, "style_shadow_offset_y", -3, 0, false, 40},
       shadow_block(models::Param<models::Vec2>::constant({6, -3}))},
      {"a tick before the clip samples its first frame",
       shadow_block(keyed_offset),
       {id, "style_shadow_offset_y", 5, 0, false, 0},
       shadow_block(models::Param<models::Vec2>::constant({2, 5}))},
      {"packed colour",
       shadow_block(keyed_offset),
       {id, "style_shadow_color", 255 * 256 + 0, 128 * 256 + 64, true, 40},
       {models::Param<models::Rgba>::constant({255, 0, 128, 64}), keyed_offset, models::Param<float>::constant(2)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    edit().styles.shadow = k.before;
    ClipHarness h(p);
    const models::Project before = h.engine().project();
    h.run(k.preview);
    ASSERT_TRUE(h.engine().styles_override());
    EXPECT_EQ(h.engine().styles_override()->clip, v);
    EXPECT_EQ(h.engine().styles_override()->styles.shadow, k.shadow);
    EXPECT_EQ(h.engine().project(), before);
    EXPECT_EQ(h.published(), 0U);
  }
}

TEST_F(LookEdits, StylePreviewRefusalsNameTheirControl) {
  struct Case {
    msg::StylesOverride preview;
    const char* line;
    const char* field;
    const char* value;
  };
  const Case cases[] = {
      {{id, "look_mask_feather", 1, 0, false, 0},
       "preview-clip-style ignored: unknown key",
       "key",
       "look_mask_feather"},
      {{id, "style_outline", 1, 0, true, 0}, "preview-clip-style-color ignored: unknown key", "key", "style_outline"},
      {{"4x", "style_glow_radius", 1, 0, false, 0}, "preview-clip-style ignored: unparsable clip id", "clip", "4x"},
      {{"999999", "style_glow_color", 1, 0, true, 0},
       "preview-clip-style-color ignored: unknown clip",
       "clip",
       "999999"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    ClipHarness h(p);
    Capture capture;
    h.run(k.preview);
    EXPECT_FALSE(h.engine().styles_override());
    const auto event = capture.first(k.line);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->target, kInspector);
    EXPECT_EQ(event->level, Level::Error);
    EXPECT_EQ(event->field(k.field), std::string(k.value));
  }
}

}  // namespace
}  // namespace velmora::worker
