#include "project_file_test_support.hpp"

#include <utility>
#include "model_test_support.hpp"

namespace velmora::models::file_test {

namespace {

using model_test::must;

}  // namespace

Project rich_project() {
  const core::Rational fps{30, 1};
  Project p = must(Project::create("Road trip \"2026\" é", fps));
  p.metadata = ProjectMetadata{"Summer edit", "Ana", "Keep cuts on the beat"};

  const MediaId drive =
      p.add_media(MediaSource{must(MediaId::next()), "media/drive.mp4", 1920, 1080, fps, {900, fps}, true, false});
  const MediaId map = p.add_media(
      MediaSource{must(MediaId::next()), "media/map.png", 800, 600, {1000, 1}, {5000, {1000, 1}}, false, true});
  const MediaId song = p.add_media(
      MediaSource{must(MediaId::next()), "/music/song.ogg", 0, 0, {48000, 1}, {480000, {48000, 1}}, true, false});

  const TrackId main = p.timeline.add_track(must(Track::create(TrackKind::Video, "Main")));
  const TrackId music = p.timeline.add_track(must(Track::create(TrackKind::Audio, "Music")));
  const TrackId titles = p.timeline.add_track(must(Track::create(TrackKind::Text, "Titles")));
  p.timeline.track_mut(music)->duck_source = true;

  Clip a = must(Clip::new_media(drive, {{0, fps}, {300, fps}}, {{0, fps}, {300, fps}}));
  a.transform.position = Param<Vec2>::keyframed(
      {Keyframe<Vec2>{
           0, {-0.25F, 0.1F}, Easing::bezier(0.34F, 1.56F, 0.64F, 1.0F), SpatialTangents{{0.5F, 0.0F}, {-0.5F, 0.25F}}},
       Keyframe<Vec2>{90, {0.0F, 0.0F}, Easing::hold(), std::nullopt}});
  a.transform.scale = Param<Scale2>::constant(Scale2{1.5F, 1.25F});
  a.transform.opacity = Param<float>::keyframed({{0, 0.0F, Easing::ease_in(), std::nullopt}, {15, 1.0F, {}, {}}});
  a.volume = Param<float>::keyframed({{0, 1.0F, {}, {}}, {299, 0.1F, Easing::ease_out(), {}}});
  a.fade_in = 10;
  EffectInstance blur = EffectInstance::make("blur");
  blur.params.emplace("radius", Param<float>::constant(4.5F));
  blur.params.emplace("Amount", Param<float>::keyframed({{0, 0.0F, {}, {}}, {30, 1.0F, {}, {}}}));
  blur.color_params.emplace("tint", Param<Rgba>::constant(Rgba{255, 128, 0, 255}));
  blur.vec2_params.emplace("center", Param<Vec2>::constant(Vec2{0.5F, 0.5F}));
  a.effects.push_back(std::move(blur));
  a.lut = Lut{"looks/warm.cube", Param<float>::constant(0.6F)};
  a.replaceable = Replaceable{0, SlotMedia::Any, "Opening"};
  a.beats = {30, 60, 90};
  const ClipId a_id = must(p.timeline.add_clip(main, std::move(a)));

  Clip b = must(Clip::new_media(map, {{0, {1000, 1}}, {5000, {1000, 1}}}, {{300, fps}, {150, fps}}));
  b.flip_h = true;
  b.replaceable = Replaceable{1, SlotMedia::ImageOnly, std::nullopt};
  const ClipId b_id = must(p.timeline.add_clip(main, std::move(b)));
  p.timeline.track_mut(main)->upsert_transition(Transition{a_id, b_id, "fade", 12});

  Clip c = must(Clip::new_media(song, {{0, {48000, 1}}, {480000, {48000, 1}}}, {{0, fps}, {300, fps}}));
  c.audio_role = AudioRole::Music;
  c.pan = Param<float>::constant(-0.25F);
  (void)must(p.timeline.add_clip(music, std::move(c)));

  Generator::Text text;
  text.content = "Hello, \"world\"\n\tsee you\x1b é";
  text.style.size = Param<float>::keyframed({{0, 60.0F, {}, {}}, {20, 90.0F, Easing::ease_in_out(), {}}});
  Clip t = must(Clip::new_generated(Generator(std::move(text)), {{30, fps}, {60, fps}}));
  t.text_editable = true;
  (void)must(p.timeline.add_clip(titles, std::move(t)));

  (void)must(p.timeline.add_marker(Marker{must(MarkerId::next()), {60, fps}, "Drop", MarkerColor::Red}));
  (void)must(p.timeline.add_marker(Marker{must(MarkerId::next()), {0, fps}, "Start", MarkerColor::Teal}));
  p.timeline.canvas = CanvasSettings{CanvasAspect::Ratio16x9, {10, 20, 30}};
  return p;
}

}  // namespace velmora::models::file_test
