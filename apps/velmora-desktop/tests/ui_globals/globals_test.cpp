#include <thread>

#include <gtest/gtest.h>
#include <QtTest/QSignalSpy>

#include "qt_app.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/frame_item.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "ui_globals/timeline_actions.hpp"
#include "ui_globals/view_globals.hpp"

namespace velmora::ui {
namespace {

using testing::app;

TEST(GlobalHolder, CreatesTheGlobalsInTheirSlots) {
  app();
  GlobalHolder holder;
  const std::pair<int, const char*> expected[] = {
      {0, "AgentStore"},          {1, "AiBackend"},         {4, "CanvasBackend"},      {5, "CloudBackend"},
      {6, "DragBackend"},         {7, "EditorStore"},       {8, "EffectsBackend"},     {9, "ExportBackend"},
      {10, "GraphBackend"},       {11, "InspectorBackend"}, {12, "KeyframeBackend"},   {13, "LottieBackend"},
      {14, "PreviewBackend"},     {15, "PreviewStore"},     {16, "RulerBackend"},      {17, "SelectionBackend"},
      {18, "SettingsBackend"},    {19, "SfxBackend"},       {20, "StripBackend"},      {21, "TemplatesBackend"},
      {22, "TextPresetsBackend"}, {23, "TimelineStore"},    {24, "TimelineViewState"}, {25, "TransportBackend"},
      {26, "TimelineLib"},        {27, "TimelineActions"},  {28, "UpdateBackend"},     {31, "LibraryState"},
  };
  for (const auto& [slot, name] : expected) {
    ASSERT_NE(holder.slot(slot), nullptr) << name;
    EXPECT_STREQ(holder.slot_name(slot), name);
    EXPECT_STREQ(holder.slot(slot)->metaObject()->className(), (std::string("velmora::ui::") + name).c_str());
  }
  EXPECT_EQ(holder.slot(kPaletteSlot), nullptr);
  EXPECT_EQ(&static_cast<UiGlobal*>(holder.slot(7))->holder(), &holder);
}

TEST(GlobalHolder, StartsWithTheInitialValues) {
  app();
  GlobalHolder holder;
  const auto& store = holder.get<TimelineStore>();
  EXPECT_EQ(store.get_range_in(), -1);
  EXPECT_EQ(store.get_range_out(), -1);
  EXPECT_EQ(store.get_zoom(), 3.0F);
  EXPECT_EQ(store.get_lane_size(), 1);
  EXPECT_TRUE(store.get_link_enabled());
  EXPECT_TRUE(store.get_main_magnet());
  EXPECT_TRUE(store.get_selected_ids().isEmpty());
  EXPECT_EQ(holder.get<TimelineActions>().get_max_zoom(), 40.0F);
  EXPECT_EQ(holder.get<TimelineActions>().get_min_zoom(), 0.05F);
  EXPECT_EQ(holder.get<CloudBackend>().get_kind(), QStringLiteral("video"));
  EXPECT_EQ(holder.get<TemplatesBackend>().get_category(), QStringLiteral("all"));
  EXPECT_EQ(holder.get<InspectorBackend>().get_lut_state(), QStringLiteral("idle"));
  EXPECT_EQ(holder.get<LibraryState>().get_sticker_source(), QStringLiteral("shapes"));
  EXPECT_EQ(holder.get<PreviewStore>().get_motion_edit_tick(), -1);
  EXPECT_TRUE(holder.get<PreviewStore>().get_motion_mirror());
  EXPECT_EQ(holder.get<TimelineViewState>().get_hover_tick(), -1);
  EXPECT_EQ(holder.get<InspectorBackend>().get_luts()->count(), 0);
  EXPECT_EQ(holder.get<EditorStore>().get_projects()->count(), 0);

  const Sequence& sequence = holder.get<EditorStore>().get_project().sequence;
  EXPECT_EQ(sequence.frame_rate.num, 24);
  EXPECT_EQ(sequence.frame_rate.den, 1);
  EXPECT_EQ(sequence.width, 1920.0F);
  EXPECT_EQ(sequence.height, 1080.0F);
  EXPECT_EQ(sequence.background, QColor(0, 0, 0, 255));
  EXPECT_TRUE(sequence.tracks.isEmpty());
  EXPECT_EQ(sequence.aspect, 0);
}

TEST(GlobalHolder, WeakHandleUpgradesOnlyOnItsThreadAndWhileAlive) {
  app();
  WeakGlobal<TimelineStore> weak;
  {
    GlobalHolder holder;
    weak = holder.as_weak<TimelineStore>();
    EXPECT_EQ(weak.upgrade(), &holder.get<TimelineStore>());
    TimelineStore* elsewhere = &holder.get<TimelineStore>();
    std::thread([&] { elsewhere = weak.upgrade(); }).join();
    EXPECT_EQ(elsewhere, nullptr);
  }
  EXPECT_EQ(weak.upgrade(), nullptr);
}

TEST(UiProperty, NotifiesOnlyWhenTheValueChanges) {
  app();
  GlobalHolder holder;
  auto& store = holder.get<TimelineStore>();
  QSignalSpy spy(&store, &TimelineStore::zoom_changed);
  store.set_zoom(3.0F);
  EXPECT_EQ(spy.count(), 0);
  store.set_zoom(4.5F);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_TRUE(store.setProperty("zoom", 6.0F));  // the way QML writes
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(store.property("zoom").toFloat(), 6.0F);
}

TEST(UiCallback, WithoutHandlerDoesNothingAndReturnsTheDefault) {
  app();
  GlobalHolder holder;
  EXPECT_FALSE(holder.get<SettingsBackend>().save());
  EXPECT_EQ(holder.get<TransportBackend>().playback_tick(1, 2, 3, 4, 5, 6, 7), 0);
  EXPECT_TRUE(holder.get<RulerBackend>().ticks(0, 0, 0, 0, 0).isEmpty());
  const RationalTime none = holder.get<TimelineLib>().invoke_sequence_duration(Sequence{});
  EXPECT_EQ(none.value, 0);
  EXPECT_FALSE(holder.get<InspectorBackend>().resolve_selection(Sequence{}, "1", "2").found);
  holder.get<EditorStore>().on_undo();  // no handler: nothing happens
}

TEST(UiCallback, RunsTheInstalledHandlerAndMarksTheChange) {
  app();
  GlobalHolder holder;
  auto& lib = holder.get<TimelineLib>();
  QSignalSpy spy(&lib, &UiGlobal::handler_revision_changed);
  lib.on_format_timecode([](int frame, int num, int den, bool drop) {
    return QStringLiteral("%1 %2/%3 %4").arg(frame).arg(num).arg(den).arg(drop);
  });
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(lib.handler_revision(), 1);
  EXPECT_EQ(lib.format_timecode(1800, 30000, 1001, true), QStringLiteral("1800 30000/1001 1"));
  // Called the way QML calls it.
  QString text;
  ASSERT_TRUE(QMetaObject::invokeMethod(&lib, "format_timecode", Q_RETURN_ARG(QString, text), Q_ARG(int, 5),
                                        Q_ARG(int, 24), Q_ARG(int, 1), Q_ARG(bool, false)));
  EXPECT_EQ(text, QStringLiteral("5 24/1 0"));
}

TEST(UiCallback, AHandlerReplacedWhileRunningFinishesAsItStarted) {
  app();
  GlobalHolder holder;
  auto& transport = holder.get<TransportBackend>();
  std::vector<int> calls;
  transport.on_playback_tick([&](int frame, int, int, int, int, int, int) {
    transport.on_playback_tick([&](int, int, int, int, int, int, int) {
      calls.push_back(-1);
      return -1;
    });
    calls.push_back(frame);  // still this handler's captures after the swap
    return frame + 1;
  });
  EXPECT_EQ(transport.playback_tick(7, 0, 0, 0, 0, 0, 0), 8);
  EXPECT_EQ(transport.playback_tick(7, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(calls, (std::vector<int>{7, -1}));
}

TEST(RecordListModel, ReplacesRowByRow) {
  app();
  RecordListModel model;
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  model.replace({"a", "b", "c"});
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(model.count(), 3);
  model.replace({"a", "x", "c", "d"});  // one row changed, one appended
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
  EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 1);
  EXPECT_EQ(inserted.count(), 2);
  model.replace({"a", "x"});
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(changed.count(), 1);  // the kept rows did not change
  EXPECT_EQ(model.rows(), (QVariantList{"a", "x"}));
  EXPECT_EQ(model.data(model.index(1), RecordListModel::ModelDataRole), QVariant("x"));
  EXPECT_TRUE(model.set_row(0, "z"));
  EXPECT_FALSE(model.set_row(2, "z"));
  EXPECT_EQ(model.get(0), QVariant("z"));
  EXPECT_EQ(reset.count(), 0);
}

TEST(RecordListModel, RecordsEqualByValueAreNotReplaced) {
  app();
  projection::Media media;
  media.id = "3";
  media.name = "clip.mp4";
  RecordListModel model;
  model.replace({QVariant::fromValue(face_of(media)), QVariant::fromValue(face_of(media))});
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  media.name = "renamed.mp4";
  projection::Media same;
  same.id = "3";
  same.name = "clip.mp4";
  // A fresh publication: the first row is equal in value, the second differs.
  model.replace({QVariant::fromValue(face_of(same)), QVariant::fromValue(face_of(media))});
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
  EXPECT_EQ(model.get(1).value<Media>().name, QStringLiteral("renamed.mp4"));
}

TEST(ExportBackend, ResetKeepsTheChosenOutput) {
  app();
  GlobalHolder holder;
  auto& exports = holder.get<ExportBackend>();
  exports.set_output_path("/tmp/out.mp4");
  exports.set_running(true);
  exports.set_failed(true);
  exports.set_frames_done(10);
  exports.set_frames_total(20);
  exports.set_progress(0.5F);
  exports.set_status_text("Failed");
  exports.reset_job_state();
  EXPECT_FALSE(exports.get_running());
  EXPECT_FALSE(exports.get_failed());
  EXPECT_FALSE(exports.get_done());
  EXPECT_EQ(exports.get_frames_done(), 0);
  EXPECT_EQ(exports.get_frames_total(), 0);
  EXPECT_EQ(exports.get_progress(), 0.0F);
  EXPECT_TRUE(exports.get_status_text().isEmpty());
  EXPECT_EQ(exports.get_output_path(), QStringLiteral("/tmp/out.mp4"));
}

TEST(TimelineStore, ApplySelectionStoresIdsTrackThenClip) {
  app();
  GlobalHolder holder;
  auto& store = holder.get<TimelineStore>();
  std::vector<std::string> order;
  QObject::connect(&store, &TimelineStore::selected_ids_changed, [&] { order.emplace_back("ids"); });
  QObject::connect(&store, &TimelineStore::selected_track_id_changed, [&] { order.emplace_back("track"); });
  QObject::connect(&store, &TimelineStore::selected_clip_id_changed, [&] { order.emplace_back("clip"); });
  const SelectionUpdate update = holder.get<SelectionBackend>().make_selection_update("4", "2", QStringList{"4", "5"});
  store.apply_selection(update);
  EXPECT_EQ(order, (std::vector<std::string>{"ids", "track", "clip"}));
  EXPECT_EQ(store.get_selected_ids(), (QStringList{"4", "5"}));
  EXPECT_TRUE(store.get_selected_ids().isSharedWith(update.ids));  // shared, not copied
  store.apply_selection(SelectionUpdate{});
  EXPECT_TRUE(store.get_selected_ids().isEmpty());
  EXPECT_TRUE(store.get_selected_track_id().isEmpty());
  EXPECT_TRUE(store.get_selected_clip_id().isEmpty());
}

TEST(DragBackend, RefusedTrimIsInvalidAndUnchanged) {
  const ClipTrimResolution refused = ClipTrimResolution::invalid();
  EXPECT_FALSE(refused.valid);
  EXPECT_TRUE(refused.unchanged);
  EXPECT_TRUE(refused.ghosts.isEmpty());
  EXPECT_EQ(refused.new_start, 0);
  EXPECT_EQ(refused.new_duration, 0);
  EXPECT_EQ(refused.snap_tick, 0);
  EXPECT_FALSE(refused.snapped);
}

TEST(TimelineLib, ViewportWidthAddsFiveSecondsToTheSequence) {
  app();
  GlobalHolder holder;
  auto& lib = holder.get<TimelineLib>();
  Sequence sequence = initial_project().sequence;
  // Without a handler the duration is 0: the tail alone, 5 s at 24/1 and 3 px.
  EXPECT_FLOAT_EQ(lib.calc_viewport_width(sequence, 3.0F), 360.0F);
  lib.on_sequence_duration([](const Sequence&) { return RationalTime{.den = 1001, .num = 30000, .value = 240}; });
  sequence.frame_rate.num = 30000;
  sequence.frame_rate.den = 1001;
  EXPECT_NEAR(lib.calc_viewport_width(sequence, 2.0F), 2.0 * (240.0 + 150000.0 / 1001.0), 1e-3);
}

TEST(InspectorBackend, TextStyleFactoryTakesKnownFieldsFromAMap) {
  app();
  GlobalHolder holder;
  const TextClipStyle style = holder.get<InspectorBackend>().make_text_clip_style(
      {{"font", "Inter"}, {"size", 42.0}, {"bold", true}, {"color", QColor(255, 0, 0)}, {"no_such_field", 1}});
  EXPECT_EQ(style.font, QStringLiteral("Inter"));
  EXPECT_EQ(style.size, 42.0F);
  EXPECT_TRUE(style.bold);
  EXPECT_EQ(style.color, QColor(255, 0, 0));
  EXPECT_FALSE(style.italic);
  EXPECT_FALSE(style.source);
  const projection::TextClipStyle plain = plain_of(style);
  EXPECT_EQ(plain.font.str(), "Inter");
  EXPECT_EQ(plain.color, (projection::Color{255, 0, 0, 255}));
}

TEST(FrameItem, FitsThePictureKeepingItsAspect) {
  struct Case {
    QSizeF picture;
    QRectF bounds;
    QRectF expected;
  };
  const Case cases[] = {
      {{1920, 1080}, {0, 0, 960, 540}, {0, 0, 960, 540}},
      {{1920, 1080}, {0, 0, 1000, 1000}, {0, 218.75, 1000, 562.5}},  // letterboxed
      {{1080, 1920}, {10, 0, 1000, 960}, {240, 0, 540, 960}},       // pillarboxed, offset kept
      {{0, 0}, {0, 0, 100, 100}, {}},
      {{100, 100}, {0, 0, 0, 100}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(fitted_rect(c.picture, c.bounds), c.expected) << c.picture.width();
}

}  // namespace
}  // namespace velmora::ui
