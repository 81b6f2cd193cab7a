#include <gtest/gtest.h>

#include "projection/params.hpp"
#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "ui_globals/timeline_actions.hpp"
#include "wiring/projection_handlers.hpp"

namespace velmora::ui {
namespace {

projection::Clip clip_on(const char* id, std::int32_t start, std::int32_t duration) {
  projection::Clip clip;
  clip.id = id;
  clip.span.start = {.den = 1, .num = 30, .value = start};
  clip.span.duration = {.den = 1, .num = 30, .value = duration};
  clip.timeline_start = clip.span.start;
  return clip;
}

// Two tracks at 30/1: clips 1 [0, 90) and 2 [60, 150) on track 5, clip 3
// [200, 240) on track 6.
Sequence two_track_sequence() {
  projection::Sequence sequence;
  sequence.frame_rate = {.den = 1, .num = 30};
  projection::Track upper;
  upper.id = "5";
  upper.clips = projection::List<projection::Clip>({clip_on("1", 0, 90), clip_on("2", 60, 90)});
  projection::Track lower;
  lower.id = "6";
  lower.kind = projection::TrackKind::Audio;
  lower.clips = projection::List<projection::Clip>({clip_on("3", 200, 40)});
  sequence.tracks = projection::List<projection::Track>({upper, lower});
  return face_of(sequence);
}

class ProjectionHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    install_projection_handlers(globals);
  }
  GlobalHolder globals;
};

TEST_F(ProjectionHandlersTest, TimecodeAndDurationComeFromTheProjection) {
  auto& lib = globals.get<TimelineLib>();
  EXPECT_EQ(lib.format_timecode(1800, 30000, 1001, true), QStringLiteral("00:01:00;02"));
  EXPECT_EQ(lib.format_timecode(1800, 30000, 1001, false), QStringLiteral("00:01:00:00"));
  const Sequence sequence = two_track_sequence();
  EXPECT_EQ(lib.invoke_sequence_duration(sequence).value, 240);
  EXPECT_FLOAT_EQ(lib.calc_viewport_width(sequence, 1.0F), 240.0F + 150.0F);
  EXPECT_FALSE(globals.get<RulerBackend>().ticks(0.0F, 1920.0F, 3.0F, 30, 1).isEmpty());
}

TEST_F(ProjectionHandlersTest, TimelineActionsSeeTheSequenceEnd) {
  // What the transport measures is the project in the editor store.
  Project project = globals.get<EditorStore>().get_project();
  project.sequence = two_track_sequence();
  globals.get<EditorStore>().set_project(project);
  EXPECT_EQ(globals.get<TimelineActions>().sequence_end_tick(), 240);
}

TEST_F(ProjectionHandlersTest, SelectionIsResolvedAndPruned) {
  const Sequence sequence = two_track_sequence();
  const SelectedClipInfo info = globals.get<InspectorBackend>().resolve_selection(sequence, "6", "3");
  EXPECT_TRUE(info.found);
  EXPECT_EQ(info.clip.id, QStringLiteral("3"));
  EXPECT_EQ(info.track_kind, 1);
  EXPECT_FALSE(globals.get<InspectorBackend>().resolve_selection(sequence, "6", "9").found);

  const SelectionUpdate pruned = globals.get<SelectionBackend>().prune(sequence, {"1", "9", "3"}, "1");
  EXPECT_EQ(pruned.ids, (QStringList{"1", "3"}));
  EXPECT_EQ(pruned.clip_id, QStringLiteral("1"));
  EXPECT_EQ(pruned.track_id, QStringLiteral("5"));
  EXPECT_FALSE(globals.get<SelectionBackend>().has_link(sequence, {"1", "3"}));
}

TEST_F(ProjectionHandlersTest, InspectorSamplesTheClipAtThePlayhead) {
  projection::Clip clip = clip_on("1", 0, 90);
  clip.volume = 0.5F;
  clip.kf_volume = projection::List<projection::ParamKeyframe>(
      {projection::ParamKeyframe{.tick = 0, .value_x = 0.0F}, projection::ParamKeyframe{.tick = 30, .value_x = 1.0F}});
  const Clip face = face_of(clip);
  auto& inspector = globals.get<InspectorBackend>();
  const AudioSample at_key = inspector.sample_audio(face, 30);
  EXPECT_FLOAT_EQ(at_key.volume, 1.0F);
  EXPECT_TRUE(at_key.volume_row.keyed);
  const AudioSample between = inspector.sample_audio(face, 15);
  EXPECT_GT(between.volume, 0.0F);
  EXPECT_LT(between.volume, 1.0F);
  EXPECT_FALSE(between.volume_row.keyed);
  EXPECT_EQ(inspector.sample_transform(face, 10), face_of(projection::transform_sample(clip, 10)));
}

}  // namespace
}  // namespace velmora::ui
