#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "model_test_support.hpp"
#include "project_file_test_support.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/models/template.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

namespace fs = std::filesystem;
using file_test::listing;
using file_test::read_file;
using file_test::TempDir;
using file_test::write_file;

constexpr MediaId kPlaceholder{1000};

MediaSource video_media(std::uint64_t id, core::Rational rate, std::int64_t frames) {
  return MediaSource{MediaId(id), fmt::format("pick{}.mp4", id), 1920, 1080, rate, {frames, rate}, true, false};
}
MediaSource image_media(std::uint64_t id) {
  return MediaSource{MediaId(id), "pick.png", 800, 600, {1000, 1}, {5000, {1000, 1}}, false, true};
}
MediaSource audio_media(std::uint64_t id) {
  return MediaSource{MediaId(id), "pick.ogg", 0, 0, {48000, 1}, {480000, {48000, 1}}, true, false};
}

// A template whose project has a main Video track and an Audio track and
// placeholder media; slots are added with add_slot.
class TemplateSlots : public ::testing::Test {
 protected:
  void SetUp() override { reset({24, 1}); }

  void reset(core::Rational rate) {
    Project p = must(Project::create("Slides", rate));
    p.add_media(MediaSource{kPlaceholder, "placeholder.mp4", 1920, 1080, rate, {100000, rate}, true, false});
    video_ = p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "Main"));
    audio_ = p.timeline.add_track(Track::make(TrackId(2), TrackKind::Audio, "Music"));
    tmpl_ = must(Template::from_project(std::move(p), TemplateMeta{"Slides"}));
    next_start_ = 0;
  }

  // A media clip with a slot mark, placed after the previous one.
  Clip& add_slot(std::uint64_t id, std::uint32_t order, SlotMedia accepts, std::int64_t length = 48) {
    const core::Rational rate = tmpl_.project.timeline.frame_rate;
    Clip clip(ClipId(id), ClipSource::Media{kPlaceholder, {{0, rate}, {length, rate}}},
              {{next_start_, rate}, {length, rate}});
    next_start_ += length;
    clip.replaceable = Replaceable{order, accepts, std::nullopt};
    const TrackId track = accepts == SlotMedia::AudioOnly ? audio_ : video_;
    must(tmpl_.project.timeline.add_clip(track, std::move(clip)));
    return *tmpl_.project.timeline.clip_mut(ClipId(id));
  }

  std::vector<std::uint64_t> slot_ids() const {
    std::vector<std::uint64_t> out;
    for (const Clip* c : tmpl_.slots()) out.push_back(c->id.value());
    return out;
  }

  // The outcome of applying `picks`: the filled slot's source range, or the
  // refusal's message.
  std::string fill_one(const Pick& pick, std::uint64_t slot) const {
    auto p = tmpl_.apply(std::vector<Pick>{pick});
    if (!p) return p.error().message();
    const auto* m = p->timeline.clip(ClipId(slot))->content.media();
    return fmt::format("media {} from {} for {} at {}/{}", m->media.value(), m->source.start.value,
                       m->source.duration.value, m->source.start.rate.num, m->source.start.rate.den);
  }

  Template tmpl_;
  TrackId video_;
  TrackId audio_;
  std::int64_t next_start_ = 0;
};

// ---- making, writing and reading ----

TEST(TemplateFile, FromProjectTakesANewIdAndTheTemplateSchema) {
  const std::uint64_t before = TemplateId::counter().load();
  const Template t = must(Template::from_project(Project{}, TemplateMeta{"A"}));
  EXPECT_EQ(t.id.value(), before);
  EXPECT_EQ(TemplateId::counter().load(), before + 1);
  EXPECT_EQ(t.schema, (ProjectSchema{2, "velmora.template", {}}));
}

TEST(TemplateFile, SavedLayoutAndRoundTrip) {
  TempDir dir;
  Template t;
  t.schema = ProjectSchema{1, "velmora.template", {"ext"}};  // neither is written
  t.id = TemplateId(77);
  t.meta = TemplateMeta{"Trip", std::nullopt, TemplateCategory::Travel, {"sun"}, std::nullopt, ""};
  t.project.id = ProjectId(5);
  t.project.name = "P";
  t.project.timeline = Timeline::make({24, 1});
  const fs::path path = dir / "template.velmorat";
  ASSERT_TRUE(t.save_to_file(path));
  EXPECT_EQ(read_file(path), R"({
  "schema": {
    "version": 2,
    "kind": "velmora.template"
  },
  "id": 77,
  "meta": {
    "name": "Trip",
    "category": "travel",
    "tags": [
      "sun"
    ],
    "description": ""
  },
  "project": {
    "schema": {
      "version": 2,
      "kind": "velmora.project"
    },
    "id": 5,
    "name": "P",
    "metadata": {},
    "media": [],
    "timeline": {
      "frame_rate": {
        "num": 24,
        "den": 1
      },
      "tracks": [],
      "order": [],
      "clip_index": []
    }
  }
}
)");
  auto back = Template::load_from_file(path);
  ASSERT_TRUE(back) << back.error().message();
  t.schema = Template::current_schema();
  EXPECT_EQ(*back, t);
}

TEST(TemplateFile, RichTemplateSavesAgainToTheSameBytes) {
  TempDir dir;
  const Template t = must(Template::from_project(file_test::rich_project(), TemplateMeta{"Rich"}));
  const fs::path path = dir / "template.velmorat";
  ASSERT_TRUE(t.save_to_file(path));
  const std::string first = read_file(path);
  auto back = Template::load_from_file(path);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, t);
  ASSERT_TRUE(back->save_to_file(path));
  EXPECT_EQ(read_file(path), first);
}

TEST(TemplateFile, SaveIsAtomicAndRefusesWhatJsonCannotHold) {
  TempDir dir;
  const fs::path path = dir / "template.velmorat";
  Template t = must(Template::from_project(file_test::rich_project(), TemplateMeta{"T"}));
  ASSERT_TRUE(t.save_to_file(path));
  const std::string before = read_file(path);

  t.meta.cover = core::RationalTime{1, {24, 1}};
  t.project.timeline.track_mut(t.project.timeline.order.front())->clips.begin()->second.pan =
      Param<float>::constant(std::numeric_limits<float>::quiet_NaN());
  auto r = t.save_to_file(path);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().message().starts_with("cannot write the non-finite number NaN as JSON")) << r.error().message();
  EXPECT_EQ(read_file(path), before);
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"template.velmorat"});

  const fs::path link = dir / "link.velmorat";
  fs::create_symlink(path, link);
  auto through_link = must(Template::from_project(Project{}, TemplateMeta{"T"})).save_to_file(link);
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error().message(), "refusing to save through a symbolic-link project destination");
  EXPECT_EQ(read_file(path), before);
}

TEST(TemplateFile, SchemaChecks) {
  const std::string_view project =
      R"({"schema": 2, "id": 1, "name": "", "metadata": {}, "media": [],
          "timeline": {"frame_rate": {"num": 24, "den": 1}, "tracks": [], "order": [], "clip_index": []}})";
  auto text = [&](std::string_view schema) {
    return fmt::format(R"({{{} "id": 3, "meta": {{"name": "T"}}, "project": {}}})", schema, project);
  };
  const std::string expected_schema = R"(ProjectSchema { version: 2, kind: "velmora.template", extensions: [] })";
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {text(R"("schema": {"version": 1, "kind": "velmora.template"},)"), "ok"},
      {text(R"("schema": 2,)"),
       fmt::format(R"(unsupported project schema (found ProjectSchema {{ version: 2, kind: "velmora.project", )"
                   R"(extensions: [] }}, expected {}))",
                   expected_schema)},
      {text(R"("schema": {"version": 2, "kind": "velmora.project"},)"),
       fmt::format(R"(unsupported project schema (found ProjectSchema {{ version: 2, kind: "velmora.project", )"
                   R"(extensions: [] }}, expected {}))",
                   expected_schema)},
      {text(R"("schema": {"version": 3, "kind": "velmora.template"},)"),
       fmt::format(R"(unsupported project schema (found ProjectSchema {{ version: 3, kind: "velmora.template", )"
                   R"(extensions: [] }}, expected {}))",
                   expected_schema)},
      {text(""), "invalid project file: missing schema"},
      // No legacy envelope for templates.
      {fmt::format(R"({{"version": 2, "project": {}}})",
                   text(R"("schema": {"version": 2, "kind": "velmora.template"},)")),
       "invalid project file: missing schema"},
      {fmt::format(R"({{"schema": {{"version": 2, "kind": "velmora.template"}}, "id": 3, "meta": {{"name": 1}},
"project": {}}})",
                   project),
       "invalid project file: invalid type: integer `1`, expected a string at line 1 column 82"},
      // A template's project gets the checks a project file gets.
      {text(R"("schema": {"version": 2, "kind": "velmora.template"}, "id": 4,)"),
       "invalid project file: repeated key `id`"},
      {fmt::format(R"({{"schema": {{"version": 2, "kind": "velmora.template"}}, "id": 3, "meta": {{"name": "T"}},
"project": {}}})",
                   R"({"schema": 2, "id": 1, "name": "", "metadata": {}, "media": [],
"timeline": {"frame_rate": {"num": 24, "den": 0}, "tracks": [], "order": [], "clip_index": []}})"),
       "invalid project file: timeline frame rate 24/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = Template::from_text(c.text);
    EXPECT_EQ(t ? std::string("ok") : t.error().message(), c.expected);
  }
  auto missing = Template::load_from_file("/nonexistent/template.velmorat");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "invalid project file: No such file or directory (os error 2)");
}

// ---- slots ----

TEST_F(TemplateSlots, SlotsAreOrderedByOrderThenClipIdAndAudioOnlyIsNeverAFillSlot) {
  EXPECT_EQ(tmpl_.slot_count(), 0U);
  add_slot(9, 1, SlotMedia::Any);
  add_slot(12, 0, SlotMedia::VideoOnly);
  add_slot(4, 1, SlotMedia::ImageOnly);
  add_slot(2, 0, SlotMedia::AudioOnly);
  EXPECT_EQ(slot_ids(), (std::vector<std::uint64_t>{12, 4, 9}));
  EXPECT_EQ(tmpl_.slot_count(), 3U);
  EXPECT_EQ(tmpl_.replaceable_clips().size(), 4U);
}

TEST_F(TemplateSlots, ApplyWithoutPicksCopiesTheProjectUnderANewId) {
  add_slot(9, 0, SlotMedia::Any);
  const Template before = tmpl_;
  auto p = tmpl_.apply({});
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_NE(p->id, tmpl_.project.id);
  Project same = *p;
  same.id = tmpl_.project.id;
  EXPECT_EQ(same, tmpl_.project);
  EXPECT_EQ(tmpl_, before);
}

TEST_F(TemplateSlots, PicksFillSlotsInSlotOrder) {
  add_slot(9, 2, SlotMedia::Any);
  add_slot(12, 0, SlotMedia::Any);
  add_slot(4, 1, SlotMedia::Any);
  const Template before = tmpl_;
  const std::vector<Pick> picks{{std::nullopt, video_media(501, {24, 1}, 500)}, {std::nullopt, image_media(502)}};
  auto p = tmpl_.apply(picks);
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->timeline.clip(ClipId(12))->content.media()->media, MediaId(501));
  EXPECT_EQ(p->timeline.clip(ClipId(4))->content.media()->media, MediaId(502));
  EXPECT_EQ(p->timeline.clip(ClipId(9))->content.media()->media, kPlaceholder);
  EXPECT_EQ(*p->media_source(MediaId(501)), picks[0].media);
  EXPECT_EQ(*p->media_source(MediaId(502)), picks[1].media);
  // Placement and marks stay as the template had them.
  EXPECT_EQ(p->timeline.clip(ClipId(12))->timeline, before.project.timeline.clip(ClipId(12))->timeline);
  EXPECT_EQ(p->timeline.clip(ClipId(12))->replaceable, before.project.timeline.clip(ClipId(12))->replaceable);
  EXPECT_EQ(tmpl_, before);

  const std::vector<Pick> four(4, Pick{std::nullopt, video_media(501, {24, 1}, 500)});
  auto too_many = tmpl_.apply(four);
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error().message(), "4 picks supplied for a template with 3 fill slots");
}

TEST_F(TemplateSlots, MediaKindMustFitTheSlot) {
  add_slot(7, 0, SlotMedia::Any);
  add_slot(8, 1, SlotMedia::VideoOnly);
  add_slot(9, 2, SlotMedia::ImageOnly);
  const Pick fine{std::nullopt, video_media(601, {24, 1}, 500)};
  const struct {
    std::vector<Pick> picks;
    std::string expected;
  } cases[] = {
      {{{std::nullopt, audio_media(602)}}, "template slot ClipId#7 accepts Any but Audio media was supplied"},
      {{fine, {std::nullopt, image_media(603)}},
       "template slot ClipId#8 accepts VideoOnly but Image media was supplied"},
      {{fine, fine, fine}, "template slot ClipId#9 accepts ImageOnly but Video media was supplied"},
      // A source without picture and without sound counts as video.
      {{fine, fine, {std::nullopt, MediaSource{MediaId(604), "x", 0, 0, {24, 1}, {10, {24, 1}}, false, false}}},
       "template slot ClipId#9 accepts ImageOnly but Video media was supplied"},
      {{{std::nullopt, image_media(605)}, fine, {std::nullopt, image_media(606)}}, "ok"},
  };
  for (const auto& c : cases) {
    auto p = tmpl_.apply(c.picks);
    EXPECT_EQ(p ? std::string("ok") : p.error().message(), c.expected);
  }
}

TEST_F(TemplateSlots, RetimedSlotsCannotBeFilled) {
  const Pick pick{std::nullopt, video_media(701, {24, 1}, 5000)};
  add_slot(3, 0, SlotMedia::Any).reversed = true;
  EXPECT_EQ(fill_one(pick, 3), "template slot ClipId#3 is speed-ramped or reversed; filling it is not supported");

  reset({24, 1});
  add_slot(4, 0, SlotMedia::Any).speed_curve = Param<float>::keyframed({{0, 1.0F, {}, {}}, {1000, 2.0F, {}, {}}});
  EXPECT_EQ(fill_one(pick, 4), "template slot ClipId#4 is speed-ramped or reversed; filling it is not supported");

  reset({24, 1});
  add_slot(5, 0, SlotMedia::Any).speed_curve = Param<float>::constant(0.5F);
  EXPECT_EQ(fill_one(pick, 5), "template slot ClipId#5 is speed-ramped or reversed; filling it is not supported");

  // A constant speed other than 1 is fine.
  reset({24, 1});
  add_slot(6, 0, SlotMedia::Any).speed = {1, 2};
  EXPECT_EQ(fill_one(pick, 6), "media 701 from 0 for 24 at 24/1");
}

TEST_F(TemplateSlots, SourceLengthAndStart) {
  const std::string too_short = "media supplied for template slot ClipId#1 cannot cover its locked duration";
  // 48 ticks at 24/1 with speed 2/1 need 96 frames of 24/1 media.
  add_slot(1, 0, SlotMedia::Any, 48).speed = {2, 1};
  EXPECT_EQ(fill_one({std::nullopt, video_media(801, {24, 1}, 95)}, 1), too_short);
  EXPECT_EQ(fill_one({std::nullopt, video_media(801, {24, 1}, 96)}, 1), "media 801 from 0 for 96 at 24/1");

  // The start point: converted to the media's rate, halves away from zero;
  // ignored when its rate has a part <= 0; refused when negative.
  EXPECT_EQ(fill_one({core::RationalTime{12, {24, 1}}, video_media(802, {48, 1}, 1000)}, 1),
            "media 802 from 24 for 192 at 48/1");
  EXPECT_EQ(fill_one({core::RationalTime{1, {48, 1}}, video_media(803, {24, 1}, 1000)}, 1),
            "media 803 from 1 for 96 at 24/1");
  EXPECT_EQ(fill_one({core::RationalTime{12, {0, 1}}, video_media(804, {24, 1}, 1000)}, 1),
            "media 804 from 0 for 96 at 24/1");
  EXPECT_EQ(fill_one({core::RationalTime{12, {24, -1}}, video_media(805, {24, 1}, 1000)}, 1),
            "media 805 from 0 for 96 at 24/1");
  EXPECT_EQ(fill_one({core::RationalTime{-1, {24, 1}}, video_media(806, {24, 1}, 1000)}, 1), too_short);
  EXPECT_EQ(fill_one({core::RationalTime{5, {24, 1}}, video_media(807, {24, 1}, 100)}, 1), too_short);
  EXPECT_EQ(fill_one({core::RationalTime{4, {24, 1}}, video_media(808, {24, 1}, 100)}, 1),
            "media 808 from 4 for 96 at 24/1");
  EXPECT_EQ(fill_one({core::RationalTime{std::numeric_limits<std::int64_t>::max(), {1, 1}},
                      video_media(809, {24, 1}, std::numeric_limits<std::int64_t>::max())},
                     1),
            too_short);

  // A still image covers any length, measured at its own rate.
  reset({24, 1});
  add_slot(1, 0, SlotMedia::Any, 1'000'000);
  EXPECT_EQ(fill_one({std::nullopt, image_media(810)}, 1), "media 810 from 0 for 41666667 at 1000/1");

  // Rounded up: one tick of 30000/1001 needs one frame of 25/1 media, not 0.
  reset({30000, 1001});
  add_slot(1, 0, SlotMedia::Any, 1);
  EXPECT_EQ(fill_one({std::nullopt, video_media(811, {25, 1}, 1)}, 1), "media 811 from 0 for 1 at 25/1");
  EXPECT_EQ(fill_one({std::nullopt, video_media(812, {25, 1}, 0)}, 1), too_short);
}

TEST_F(TemplateSlots, UnusableRatesAndLengthsAreRefusedNotComputed) {
  const std::string bad_rate =
      "invalid parameter: template slot ClipId#1 cannot be filled: a frame rate or speed has a zero or negative part";
  add_slot(1, 0, SlotMedia::Any).speed = {1, 0};
  EXPECT_EQ(fill_one({std::nullopt, video_media(901, {24, 1}, 1000)}, 1), bad_rate);
  EXPECT_EQ(fill_one({std::nullopt, image_media(902)}, 1), bad_rate);

  reset({24, 1});
  add_slot(1, 0, SlotMedia::Any);
  EXPECT_EQ(fill_one({std::nullopt, video_media(903, {24, 0}, 1000)}, 1), bad_rate);
  EXPECT_EQ(fill_one({std::nullopt, video_media(904, {24, -1}, 1000)}, 1), bad_rate);

  reset({0, 1});
  add_slot(1, 0, SlotMedia::Any);
  EXPECT_EQ(fill_one({std::nullopt, video_media(905, {24, 1}, 1000)}, 1), bad_rate);

  // A length beyond any media: the product overflows 128 bits or the result
  // 64 bits; nothing wraps into a small, coverable length.
  reset({1, std::numeric_limits<std::int32_t>::max()});
  add_slot(1, 0, SlotMedia::Any, std::numeric_limits<std::int64_t>::max()).speed = {
      std::numeric_limits<std::int32_t>::max(), 1};
  EXPECT_EQ(fill_one({std::nullopt, video_media(906, {std::numeric_limits<std::int32_t>::max(), 1},
                                                std::numeric_limits<std::int64_t>::max())},
                     1),
            "media supplied for template slot ClipId#1 cannot cover its locked duration");
  EXPECT_EQ(fill_one({std::nullopt, image_media(907)}, 1),
            "media supplied for template slot ClipId#1 cannot cover its locked duration");
}

TEST_F(TemplateSlots, TheMediaReplacementRefusesFrozenSlots) {
  add_slot(1, 0, SlotMedia::Any).freeze_frame = true;
  EXPECT_EQ(fill_one({std::nullopt, video_media(950, {24, 1}, 1000)}, 1),
            "invalid parameter: cannot replace the media of a freeze-frame clip");
}

TEST(TemplateFile, LoadNormalisesTheTimelineAndCountsSlotsOnce) {
  // The display order names the track twice; the slot on it counts once.
  const std::string text = R"({"schema": {"version": 2, "kind": "velmora.template"}, "id": 1, "meta": {"name": "T"},
    "project": {"schema": 2, "id": 1, "name": "", "metadata": {}, "media": [],
      "timeline": {"frame_rate": {"num": 24, "den": 1}, "order": [1, 1], "clip_index": [[5, 1]],
        "tracks": [[1, {"id": 1, "kind": "Video", "name": "V", "enabled": true, "muted": false,
          "clips": [[5, {"id": 5, "content": {"Media": {"media": 1, "source": {"start": {"value": 0, "rate": {"num": 24, "den": 1}},
                 "duration": {"value": 10, "rate": {"num": 24, "den": 1}}}}},
                 "timeline": {"start": {"value": 0, "rate": {"num": 24, "den": 1}}, "duration": {"value": 10, "rate": {"num": 24, "den": 1}}},
                 "link": null, "transform": {}, "replaceable": {"order": 0, "accepts": "any"}}]]}]]}}})";
  auto t = Template::from_text(text);
  ASSERT_TRUE(t) << t.error().message();
  EXPECT_EQ(t->project.timeline.order, std::vector<TrackId>{TrackId(1)});
  EXPECT_TRUE(t->project.timeline.track(TrackId(1))->main);
  EXPECT_EQ(t->slot_count(), 1U);
}

// ---- bundles ----

struct BundleEntry {
  std::string path;
  std::string data;
};

void write_bundle_tar(const fs::path& out, const std::vector<BundleEntry>& entries) {
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  if (archive_write_open_filename(a, out.c_str()) != ARCHIVE_OK) throw std::runtime_error("cannot write tar");
  for (const BundleEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
    if (archive_write_header(a, entry) != ARCHIVE_OK) throw std::runtime_error("cannot write tar header");
    if (!e.data.empty() && archive_write_data(a, e.data.data(), e.data.size()) < 0) {
      throw std::runtime_error("cannot write tar data");
    }
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

// A template whose project refers to a video, a LUT and a Lottie file by
// the given paths.
Template bundled_template(const std::string& media_path, const std::string& lut_path, const std::string& lottie_path) {
  const core::Rational fps{24, 1};
  Project p = must(Project::create("Bundle", fps));
  const MediaId media = p.add_media(MediaSource{MediaId(40), media_path, 1280, 720, fps, {240, fps}, false, false});
  const TrackId video = p.timeline.add_track(Track::make(TrackId(41), TrackKind::Video, "Main"));
  const TrackId stickers = p.timeline.add_track(Track::make(TrackId(42), TrackKind::Sticker, "Stickers"));
  Clip clip(ClipId(43), ClipSource::Media{media, {{0, fps}, {48, fps}}}, {{0, fps}, {48, fps}});
  clip.lut = Lut{lut_path, Param<float>::constant(1.0F)};
  clip.replaceable = Replaceable{0, SlotMedia::VideoOnly, "Intro"};
  must(p.timeline.add_clip(video, std::move(clip)));
  Clip anim(ClipId(44), ClipSource::Generated{Generator(Generator::Lottie{lottie_path, 512, 512})},
            {{0, fps}, {48, fps}});
  must(p.timeline.add_clip(stickers, std::move(anim)));
  return must(Template::from_project(std::move(p), TemplateMeta{"Bundle"}));
}

class TemplateBundle : public ::testing::Test {
 protected:
  void pack(const Template& t) {
    const std::string text = t.to_text().value();
    write_bundle_tar(bundle_, {{"bundle.json", R"({"format_version": 1, "name": "Bundle", "min_schema_version": 2})"},
                               {"template.velmorat", text},
                               {"media/intro.mp4", "video bytes"},
                               {"media/looks/warm.cube", "LUT_3D_SIZE 2"},
                               {"media/anim.json", "{}"}});
  }

  TempDir dir_;
  fs::path bundle_ = dir_ / "t1.tar";
  fs::path target_ = dir_ / "cache" / "templates" / "t1";
};

TEST_F(TemplateBundle, InstallMakesEveryPathAbsoluteInsideTheFolderAndWritesTheTemplateBack) {
  const Template original = bundled_template("media/intro.mp4", "./media/looks/warm.cube", "media/anim.json");
  pack(original);
  auto installed = template_bundle::install_template(bundle_, target_);
  ASSERT_TRUE(installed) << installed.error().message();

  EXPECT_EQ(installed->project.media_source(MediaId(40))->path, (target_ / "media" / "intro.mp4").string());
  const Clip* clip = installed->project.timeline.clip(ClipId(43));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->lut->path, (target_ / "media" / "looks" / "warm.cube").string());
  const Clip* anim = installed->project.timeline.clip(ClipId(44));
  ASSERT_NE(anim, nullptr);
  const Generator* generator = anim->content.generator();
  ASSERT_NE(generator, nullptr);
  const auto* lottie = generator->get_if<Generator::Lottie>();
  ASSERT_NE(lottie, nullptr);
  EXPECT_EQ(lottie->path, (target_ / "media" / "anim.json").string());
  EXPECT_EQ(installed->slot_count(), 1U);
  EXPECT_EQ(installed->id, original.id);

  // The installed file holds what was returned, and nothing is left beside
  // the installation.
  auto reloaded = Template::load_from_file(target_ / "template.velmorat");
  ASSERT_TRUE(reloaded) << reloaded.error().message();
  EXPECT_EQ(*reloaded, *installed);
  EXPECT_EQ(listing(target_), (std::vector<std::string>{"bundle.json", "media", "template.velmorat"}));
  EXPECT_EQ(listing(target_.parent_path()), std::vector<std::string>{"t1"});

  // Installing again over the earlier installation gives the same template:
  // paths already inside the folder are accepted as they are.
  auto again = template_bundle::install_template(bundle_, target_);
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(*again, *installed);
}

TEST_F(TemplateBundle, PathsLeavingTheFolderAreRefusedAndNothingIsInstalled) {
  const struct {
    std::string media;
    std::string lut;
    std::string lottie;
    std::string refused;
  } cases[] = {
      {"../escape.mp4", "media/looks/warm.cube", "media/anim.json", "../escape.mp4"},
      {"/etc/passwd", "media/looks/warm.cube", "media/anim.json", "/etc/passwd"},
      {"media/intro.mp4", "media/../../x.cube", "media/anim.json", "media/../../x.cube"},
      {"media/intro.mp4", "media/looks/warm.cube", "/tmp/anim.json", "/tmp/anim.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    pack(bundled_template(c.media, c.lut, c.lottie));
    auto installed = template_bundle::install_template(bundle_, target_);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().message(),
              fmt::format("invalid project file: template path \"{}\" is outside its install folder", c.refused));
    EXPECT_FALSE(fs::exists(dir_ / "cache"));
  }
}

TEST_F(TemplateBundle, TemplateFileFailuresEndTheInstallation) {
  write_bundle_tar(bundle_, {{"bundle.json", R"({"format_version": 1, "name": "B", "min_schema_version": 2})"},
                             {"media/a.mp4", "x"}});
  auto no_template = template_bundle::install_template(bundle_, target_);
  ASSERT_FALSE(no_template);
  EXPECT_EQ(no_template.error().message(), "invalid project file: No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(target_));

  Project p;
  write_bundle_tar(bundle_, {{"bundle.json", R"({"format_version": 1, "name": "B", "min_schema_version": 2})"},
                             {"template.velmorat", project_file::to_text(p).value()}});
  auto a_project = template_bundle::install_template(bundle_, target_);
  ASSERT_FALSE(a_project);
  EXPECT_TRUE(a_project.error().is<model_error::UnsupportedSchema>()) << a_project.error().message();
  EXPECT_FALSE(fs::exists(target_));

  write_bundle_tar(bundle_, {{"bundle.json", R"({"format_version": 2, "name": "B", "min_schema_version": 2})"}});
  auto newer = template_bundle::install_template(bundle_, target_);
  ASSERT_FALSE(newer);
  EXPECT_EQ(newer.error().message(), "invalid project file: bundle format v2 is newer than this build supports (v1)");
}

}  // namespace
}  // namespace velmora::models
