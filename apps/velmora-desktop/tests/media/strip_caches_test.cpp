#include "media/strip_caches.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velmora::media {
namespace {

using worker::StripMsg;

struct CacheRig {
  StripCaches caches;
  std::pair<core::Sender<StripMsg>, core::Receiver<StripMsg>> channel = core::channel<StripMsg>();
  core::Sender<StripMsg>& tx = channel.first;
  core::Receiver<StripMsg>& rx = channel.second;

  std::vector<StripMsg> sent() {
    std::vector<StripMsg> out;
    while (auto m = rx.try_recv()) out.push_back(std::move(*m));
    return out;
  }
};

// 30/1 at 2 px per frame: 60 px per second; filmstrip level 1, waveform level 2.
StripTileArgs clip_args(std::string_view id = "7") {
  StripTileArgs args;
  args.media_id = id;
  args.duration_frames = 30 * 60;
  args.rate_num = 30;
  args.rate_den = 1;
  args.px_per_frame = 2.0F;
  args.first_span = 0;
  args.last_span = 1;
  return args;
}

StripResults filled(const std::vector<std::int64_t>& times, std::uint8_t shade) {
  StripResults out;
  for (const std::int64_t t : times) {
    core::RgbaImage image;
    image.width = 4;
    image.height = 2;
    image.pixels.assign(4 * 2 * 4, shade);
    out.push_back({t, std::move(image)});
  }
  return out;
}

TEST(StripIds, MediaIdsParseStrictly) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> id;
  };
  const Case cases[] = {
      {"42", 42},
      {"+42", 42},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", std::nullopt},
      {"-42", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"42a", std::nullopt},
      {" 42", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_media_id(c.text), c.id) << "'" << c.text << "'";
}

TEST(StripLevels, LevelsAndStepsFollowThePixelRate) {
  struct Case {
    double target;
    double pps;
    std::int32_t level;
  };
  const Case cases[] = {
      {64, 32, 1},     {128, 32, 2}, {64, 64, 0}, {64, 60, 1}, {128, 60, 2}, {64, 1e9, -6},  // clamped below
      {64, 1e-12, 26},  // clamped above
  };
  for (const Case& c : cases) EXPECT_EQ(strip_level(c.target, c.pps), c.level) << c.pps;
  EXPECT_EQ(strip_step_us(-6), 15'625);
  EXPECT_EQ(strip_step_us(0), 1'000'000);
  EXPECT_EQ(strip_step_us(26), std::int64_t{1'000'000} << 26);
}

TEST(StripQuery, InvalidGeometryGivesNothingAndSendsNothing) {
  struct Case {
    const char* name;
    void (*change)(StripTileArgs&);
  };
  const Case cases[] = {
      {"bad id", [](StripTileArgs& a) { a.media_id = "-7"; }},
      {"no length", [](StripTileArgs& a) { a.duration_frames = 0; }},
      {"no rate", [](StripTileArgs& a) { a.rate_num = 0; }},
      {"negative rate den", [](StripTileArgs& a) { a.rate_den = -1; }},
      {"no zoom", [](StripTileArgs& a) { a.px_per_frame = 0.0F; }},
      {"NaN zoom", [](StripTileArgs& a) { a.px_per_frame = std::nanf(""); }},
      {"scrolled past the end",
       [](StripTileArgs& a) {
         a.first_span = 1000;
         a.last_span = 1001;
       }},
      // Fault: a huge source start overflowed the sample index and times.
      {"huge source start", [](StripTileArgs& a) { a.source_start = 3e38F; }},
      {"huge start at the lowest level",
       [](StripTileArgs& a) {
         a.source_start = 9.3e12F;
         a.px_per_frame = 1e6F;
       }},
  };
  for (const Case& c : cases) {
    CacheRig rig;
    StripTileArgs args = clip_args();
    c.change(args);
    EXPECT_TRUE(rig.caches.filmstrip_tiles(args, &rig.tx).empty()) << c.name;
    EXPECT_TRUE(rig.caches.waveform_tiles(args, &rig.tx).empty()) << c.name;
    EXPECT_TRUE(rig.sent().empty()) << c.name;
    EXPECT_EQ(rig.caches.pending_frame_count() + rig.caches.pending_wave_count(), 0U) << c.name;
  }
}

TEST(StripQuery, MissingTilesAreRequestedOnceThenServedFromTheCache) {
  CacheRig rig;
  StripTileArgs args = clip_args("+7");
  args.source_start = 1.0F;
  args.speed = -2.0F;  // not positive: plays as 1
  // 60 px/s, level 1 (2 s, 120 px). Window 0..632 px -> source 1 s .. 11.53 s -> samples 0..5.
  const auto first = rig.caches.filmstrip_tiles(args, &rig.tx);
  ASSERT_EQ(first.size(), 6U);
  for (std::size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(first[k].image, nullptr);
    EXPECT_FLOAT_EQ(first[k].width, 120.0F);
    EXPECT_FLOAT_EQ(first[k].x, static_cast<float>(60.0 * (2.0 * k - 1.0)));
  }
  auto sent = rig.sent();
  ASSERT_EQ(sent.size(), 1U);
  const auto& frames = std::get<StripMsg::Frames>(sent[0].value);
  EXPECT_EQ(frames.media, models::MediaId(7));
  EXPECT_EQ(frames.times, (std::vector<std::int64_t>{0, 2'000'000, 4'000'000, 6'000'000, 8'000'000, 10'000'000}));

  (void)rig.caches.filmstrip_tiles(args, &rig.tx);
  EXPECT_TRUE(rig.sent().empty()) << "keys still pending";

  StripResults results = filled(frames.times, 9);
  results[2].image.reset();  // nothing can be drawn there
  rig.caches.deliver_frames(7, std::move(results));
  EXPECT_EQ(rig.caches.pending_frame_count(), 0U);
  const auto hit = rig.caches.filmstrip_tiles(args, &rig.tx);
  ASSERT_EQ(hit.size(), 6U);
  EXPECT_NE(hit[0].image, nullptr);
  EXPECT_EQ(hit[0].image->pixels[0], 9);
  EXPECT_EQ(hit[2].image, nullptr);
  EXPECT_TRUE(rig.sent().empty()) << "an empty entry is not asked for again";
  // The tile shares the cached pixels.
  const auto again = rig.caches.filmstrip_tiles(args, &rig.tx);
  EXPECT_EQ(again[0].image.get(), hit[0].image.get());
}

TEST(StripQuery, WaveKeysHoldTheLevelAndFrameKeysDoNot) {
  CacheRig rig;
  StripTileArgs args = clip_args();
  (void)rig.caches.waveform_tiles(args, &rig.tx);
  auto sent = rig.sent();
  ASSERT_EQ(sent.size(), 1U);
  const auto& waves = std::get<StripMsg::Waves>(sent[0].value);
  EXPECT_EQ(waves.level, 2);
  rig.caches.deliver_waves(7, 2, filled(waves.starts, 1));
  // Zoomed in: level 1 tiles are other keys.
  args.px_per_frame = 4.0F;
  (void)rig.caches.waveform_tiles(args, &rig.tx);
  sent = rig.sent();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(std::get<StripMsg::Waves>(sent[0].value).level, 1);

  // A filmstrip frame at 4 s from a level-2 query serves a level-0 query.
  CacheRig film;
  StripTileArgs coarse = clip_args();
  coarse.px_per_frame = 16.0F / 30.0F;  // 16 px/s -> level 2
  (void)film.caches.filmstrip_tiles(coarse, &film.tx);
  const auto coarse_sent = film.sent();
  ASSERT_EQ(coarse_sent.size(), 1U);
  film.caches.deliver_frames(7, filled(std::get<StripMsg::Frames>(coarse_sent[0].value).times, 3));
  StripTileArgs fine = clip_args();
  fine.px_per_frame = 64.0F / 30.0F;  // 64 px/s -> level 0
  const auto tiles = film.caches.filmstrip_tiles(fine, &film.tx);
  ASSERT_GT(tiles.size(), 4U);
  EXPECT_NE(tiles[4].image, nullptr);  // 4 s
  EXPECT_EQ(tiles[3].image, nullptr);  // 3 s was never drawn
}

TEST(StripQuery, AWideWindowIsCutTo256Tiles) {
  CacheRig rig;
  StripTileArgs args = clip_args();
  args.duration_frames = 30 * 100000;
  args.last_span = 10000;
  const auto tiles = rig.caches.filmstrip_tiles(args, &rig.tx);
  ASSERT_EQ(tiles.size(), 256U);
  EXPECT_FLOAT_EQ(tiles.front().x, 0.0F);
  const auto sent = rig.sent();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(std::get<StripMsg::Frames>(sent[0].value).times.size(), 256U);
}

TEST(StripCache, EvictionKeepsTheMostRecentlyUsed) {
  StripCaches caches;
  std::vector<std::int64_t> old_times;
  for (std::int64_t t = 0; t < 600; ++t) old_times.push_back(t);
  caches.deliver_frames(1, filled(old_times, 1));
  std::vector<std::int64_t> new_times;
  for (std::int64_t t = 0; t < 425; ++t) new_times.push_back(t);
  caches.deliver_frames(2, filled(new_times, 2));  // 1025 entries -> 768
  const auto [film, wave] = caches.cache_stats();
  EXPECT_EQ(film.entries, 768U);
  EXPECT_EQ(film.bytes, 768U * 4 * 2 * 4);
  EXPECT_EQ(wave.entries, 0U);
  // The newer delivery stays whole; the cut falls on the older one.
  StripCaches::Sender* none = nullptr;
  StripTileArgs args;
  args.media_id = "2";
  args.duration_frames = 1;
  args.rate_num = 1;
  args.rate_den = 1;
  args.px_per_frame = 64.0F;  // 64 px/s: 1-second tiles
  const auto tiles = caches.filmstrip_tiles(args, none);
  ASSERT_FALSE(tiles.empty());
  EXPECT_NE(tiles[0].image, nullptr);
  EXPECT_EQ(tiles[0].image->pixels[0], 2);
}

TEST(StripCache, ForgetMediaDropsEntriesAndPendingKeysOfThatIdOnly) {
  CacheRig rig;
  (void)rig.caches.filmstrip_tiles(clip_args("7"), &rig.tx);
  (void)rig.caches.waveform_tiles(clip_args("7"), &rig.tx);
  (void)rig.caches.filmstrip_tiles(clip_args("8"), &rig.tx);
  auto sent = rig.sent();
  ASSERT_EQ(sent.size(), 3U);
  rig.caches.deliver_frames(8, filled(std::get<StripMsg::Frames>(sent[2].value).times, 5));
  rig.caches.deliver_frames(7, filled({0}, 5));

  rig.caches.forget_media(7);
  EXPECT_EQ(rig.caches.pending_wave_count(), 0U);
  // Media 7 is asked again for everything; media 8 is still cached.
  (void)rig.caches.filmstrip_tiles(clip_args("7"), &rig.tx);
  (void)rig.caches.filmstrip_tiles(clip_args("8"), &rig.tx);
  sent = rig.sent();
  ASSERT_EQ(sent.size(), 1U);
  const auto& frames = std::get<StripMsg::Frames>(sent[0].value);
  EXPECT_EQ(frames.media, models::MediaId(7));
  EXPECT_EQ(frames.times.front(), 0);
}

TEST(StripCache, ClearingMeasuresAndResetsTheTickOnlyWhenBothAreEmpty) {
  CacheRig rig;
  rig.caches.deliver_frames(1, filled({0, 1}, 1));
  StripResults waves = filled({0}, 1);
  waves.push_back({5, std::nullopt});
  rig.caches.deliver_waves(1, 0, std::move(waves));
  (void)rig.caches.filmstrip_tiles(clip_args("3"), &rig.tx);
  EXPECT_GT(rig.caches.pending_frame_count(), 0U);
  ASSERT_EQ(rig.caches.use_tick(), 3U);

  EXPECT_EQ(rig.caches.clear_filmstrips(), (StripImageCacheStats{2, 2 * 32}));
  EXPECT_EQ(rig.caches.pending_frame_count(), 0U);
  EXPECT_EQ(rig.caches.use_tick(), 3U) << "waveforms still cached";
  // An empty image counts as an entry of 0 bytes.
  EXPECT_EQ(rig.caches.clear_waveforms(), (StripImageCacheStats{2, 32}));
  EXPECT_EQ(rig.caches.use_tick(), 0U);
  EXPECT_EQ(rig.caches.clear_waveforms(), (StripImageCacheStats{}));
}

}  // namespace
}  // namespace velmora::media
