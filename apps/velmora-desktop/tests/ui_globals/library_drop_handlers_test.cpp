// Library drops on the timeline and the clip LUT callbacks: invoke the
// callback, take off what reached the worker, compare the request.
#include <gtest/gtest.h>

#include "projection/library_keys.hpp"
#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/core/log.hpp"
#include "velmora/models/sticker.hpp"
#include "wiring/library_drop_handlers.hpp"
#include "wiring_fixture.hpp"

namespace velmora::ui {
namespace {

namespace msg = worker::msg;
using Slots = std::vector<std::pair<std::string, std::string>>;

class LibraryDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    TextPreset neon;
    neon.id = "neon";
    neon.name = "Neon";
    neon.font_family = "Inter";
    neon.font_size = 64.5F;
    neon.fill = {10, 200, 30, 128};
    neon.animation_in = "fade_in";
    neon.animation_out = "";
    neon.sample_text = "Big news";
    TextPreset plain;
    plain.id = "plain";
    plain.font_size = 40.0F;
    plain.fill = {255, 255, 255, 255};
    plain.animation_out = "slide_out";
    plain.animation_combo = "pulse";
    registries.text_presets->replace({{"neon", neon}, {"plain", plain}});
    registries.lottie->replace({{"wave", LottieAsset{"/cache/lottie/wave.json", 512, 256}}});
    registries.luts->replace({{"teal", "/cache/luts/teal.cube"}});
    install_library_drop_handlers(globals, *inbox.handle, registries);
    install_clip_lut_handlers(globals, *inbox.handle, registries.luts, dialogs);
  }

  GlobalHolder globals;
  testing::WorkerInbox inbox;
  CatalogRegistries registries;
  std::shared_ptr<testing::FakeDialogs> dialogs = std::make_shared<testing::FakeDialogs>();
};

TEST_F(LibraryDropTest, MediaDropsAreForwardedUnchanged) {
  auto& editor = globals.get<EditorStore>();
  editor.on_clip_dropped(QStringLiteral("7"), QString(), -30, 2, true);
  editor.on_clip_dropped(QStringLiteral("x"), QStringLiteral("3"), 2147483647, -1, false);
  auto sent = inbox.drain();
  ASSERT_EQ(sent.size(), 2U);
  const auto* first = sent[0].get_if<msg::AddClip>();
  const auto* second = sent[1].get_if<msg::AddClip>();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->media, "7");
  EXPECT_EQ(first->track, "");  // the worker decides what an empty track means
  EXPECT_EQ(first->start, -30);
  EXPECT_EQ(first->row, 2);
  EXPECT_TRUE(first->insert);
  EXPECT_EQ(second->media, "x");
  EXPECT_EQ(second->track, "3");
  EXPECT_EQ(second->start, 2147483647);
  EXPECT_EQ(second->row, -1);
  EXPECT_FALSE(second->insert);
}

TEST_F(LibraryDropTest, GeneratedKeysBecomeTheirGenerators) {
  const std::string sticker(models::sticker_specs().front().id);
  models::Generator::Text neon_title{"Big news", {}};
  neon_title.style.font = "Inter";
  neon_title.style.size = models::Param<float>::constant(64.5F);
  neon_title.style.fill = models::Param<models::Rgba>::constant(models::Rgba{10, 200, 30, 128});
  models::Generator::Text plain_title{"Title", {}};
  plain_title.style.size = models::Param<float>::constant(40.0F);
  struct Row {
    std::string key;
    models::Generator generator;
    std::optional<std::string> effect;
    Slots slots;
  };
  const std::vector<Row> rows{
      {"effect:", models::Generator::Effect{}, "", {}},
      {"effect:blur", models::Generator::Effect{}, "blur", {}},
      {"text", *projection::generator_from_key("text"), std::nullopt, {}},
      {"solid", models::Generator::SolidColor{{30, 30, 30, 255}}, std::nullopt, {}},
      {"rect", *projection::generator_from_key("rect"), std::nullopt, {}},
      {"sticker:" + sticker, models::Generator::Sticker{sticker}, std::nullopt, {}},
      {"text-preset:neon", neon_title, std::nullopt, {{"in", "fade_in"}}},
      {"text-preset:plain", plain_title, std::nullopt, {{"out", "slide_out"}, {"combo", "pulse"}}},
      {"lottie:wave", models::Generator::Lottie{"/cache/lottie/wave.json", 512, 256}, std::nullopt, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    globals.get<EditorStore>().on_generated_dropped(QString::fromStdString(row.key), QStringLiteral("4"), 90, 150, 3);
    auto sent = inbox.drain();
    ASSERT_EQ(sent.size(), 1U);
    const auto* request = sent[0].get_if<msg::AddGenerated>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->track, "4");
    EXPECT_EQ(request->start, 90);
    EXPECT_EQ(request->duration, 150);
    EXPECT_EQ(request->row, 3);
    EXPECT_EQ(request->effect, row.effect);
    EXPECT_EQ(request->animations, row.slots);
    EXPECT_TRUE(request->generator == row.generator);
  }
  // The title style a preset gives, field by field, is the library title's
  // except for what the preset sets.
  const auto library_title = projection::generator_from_key("text");
  ASSERT_TRUE(library_title.has_value());
  models::TextStyle expected = library_title->get_if<models::Generator::Text>()->style;
  expected.size = models::Param<float>::constant(40.0F);
  const models::Generator made =
      text_presets::generator_for(TextPreset{.font_size = 40.0F, .fill = {255, 255, 255, 255}});
  ASSERT_NE(made.get_if<models::Generator::Text>(), nullptr);
  EXPECT_EQ(made.get_if<models::Generator::Text>()->content, "Title");
  EXPECT_TRUE(made.get_if<models::Generator::Text>()->style == expected);
}

TEST_F(LibraryDropTest, UnknownKeysAreLoggedAndSendNothing) {
  struct Row {
    const char* key;
    const char* message;
    const char* field;
    const char* value;
  };
  for (const Row& row : std::vector<Row>{
           {"text-preset:", "ignoring drop of unknown text preset", "preset_id", ""},
           {"text-preset:gone", "ignoring drop of unknown text preset", "preset_id", "gone"},
           {"lottie:gone", "ignoring drop of unknown lottie asset", "lottie_id", "gone"},
           {"sticker:no-such-sticker", "ignoring drop of unknown generator key", "generator",
            "sticker:no-such-sticker"},
           {"sticker:", "ignoring drop of unknown generator key", "generator", "sticker:"},
           {"Text", "ignoring drop of unknown generator key", "generator", "Text"},
           {"", "ignoring drop of unknown generator key", "generator", ""},
       }) {
    SCOPED_TRACE(row.key);
    core::log::Capture log;
    globals.get<EditorStore>().on_generated_dropped(QString::fromUtf8(row.key), QStringLiteral("4"), 0, 30, 0);
    EXPECT_TRUE(inbox.drain().empty());
    const auto warned = log.first(row.message);
    ASSERT_TRUE(warned.has_value());
    EXPECT_EQ(warned->level, core::log::Level::Warn);
    EXPECT_EQ(warned->field(row.field), std::optional<std::string_view>(row.value));
  }
}

TEST_F(LibraryDropTest, ClipLutIsAFileAnIdOrNothing) {
  struct Row {
    const char* lut;
    std::optional<std::string> path;  // none: nothing sent, a warning
  };
  for (const Row& row : std::vector<Row>{
           {"", ""},
           {"/home/me/Film.CUBE", "/home/me/Film.CUBE"},
           {"/home/me/film.cube", "/home/me/film.cube"},
           {"teal", "/cache/luts/teal.cube"},
           {"film.cube", std::nullopt},  // relative: a catalogue id no one has
           {"/home/me/film.cubes", std::nullopt},
           {"sepia", std::nullopt},
       }) {
    SCOPED_TRACE(row.lut);
    core::log::Capture log;
    globals.get<InspectorBackend>().set_clip_lut(QStringLiteral("12"), QString::fromUtf8(row.lut), 0.35F);
    auto sent = inbox.drain();
    if (!row.path) {
      EXPECT_TRUE(sent.empty());
      const auto warned = log.first("set-clip-lut ignored: unknown catalog id");
      ASSERT_TRUE(warned.has_value());
      EXPECT_EQ(warned->field("lut"), std::optional<std::string_view>(row.lut));
      continue;
    }
    ASSERT_EQ(sent.size(), 1U);
    const auto* request = sent[0].get_if<msg::SetClipLut>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->clip, "12");
    EXPECT_EQ(request->lut, *row.path);
    EXPECT_FLOAT_EQ(request->intensity, 0.35F);
  }
}

TEST_F(LibraryDropTest, PickedLutFileIsAppliedAtEightyPercent) {
  auto& inspector = globals.get<InspectorBackend>();
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "chosen" : "cancelled");
    dialogs->asked.clear();
    inspector.pick_clip_lut(QStringLiteral("5"));
    EXPECT_TRUE(dialogs->asked.empty());  // not inside the click's own event
    testing::run_posted();
    ASSERT_EQ(dialogs->asked.size(), 1U);
    EXPECT_EQ(dialogs->asked[0].kind, QStringLiteral("open"));
    ASSERT_EQ(dialogs->asked[0].filters.size(), 1U);
    EXPECT_EQ(dialogs->asked[0].filters[0].name, QStringLiteral("LUT"));
    EXPECT_EQ(dialogs->asked[0].filters[0].extensions, QStringList{QStringLiteral("cube")});
    dialogs->answer_paths(chosen ? FileDialogs::Paths{"/home/me/warm.cube"} : FileDialogs::Paths{});
    auto sent = inbox.drain();
    if (!chosen) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1U);
    const auto* request = sent[0].get_if<msg::SetClipLut>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->clip, "5");
    EXPECT_EQ(request->lut, "/home/me/warm.cube");
    EXPECT_FLOAT_EQ(request->intensity, 0.8F);
  }
}

}  // namespace
}  // namespace velmora::ui
