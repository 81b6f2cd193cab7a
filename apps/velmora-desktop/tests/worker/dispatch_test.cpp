#include <gtest/gtest.h>

#include "velmora/core/log.hpp"
#include "worker/handlers_clipboard.hpp"
#include "worker_fixture.hpp"

namespace velmora::worker {
namespace {
// A block told apart by its only clip's offset.
ClipboardBlock numbered_block(int id) {
  return ClipboardBlock{{ClipboardClip{std::nullopt, models::ClipSource::Generated{models::Generator::Text{}},
                                       models::TrackId(1), 10, id, models::TrackKind::Text}}};
}

using testing::Harness;

TEST(Dispatch, UndoWithEmptyHistoryLogsAndStillPublishes) {
  Harness h;
  core::log::Capture capture;
  h.send(msg::Undo{});
  h.settle();
  const auto step = capture.first("history step");
  ASSERT_TRUE(step);
  EXPECT_EQ(step->target, "velmora_desktop::preview_worker::clipboard");
  EXPECT_EQ(step->field("stepped"), "false");
  EXPECT_EQ(step->field("redo"), "false");
  EXPECT_EQ(h.ui->projections.size(), 1U);
  EXPECT_EQ(h.renderer->frames.size(), 1U);  // render-after
}

TEST(Dispatch, ClipboardKeepsTheLastBlockAndPastesItAgain) {
  EditHandlers handlers;
  std::vector<int> pasted;
  int next = 0;
  handlers.snapshot_block = [&](engine::Engine&,
                                const std::vector<std::string>& clips) -> std::optional<ClipboardSnapshot> {
    if (clips.empty()) return std::nullopt;
    return ClipboardSnapshot{std::make_shared<const ClipboardBlock>(numbered_block(++next)), clips.size()};
  };
  handlers.paste_and_publish = [&](engine::Engine&, UiSink&, const ClipboardBlock& block, std::int64_t, bool) {
    pasted.push_back(static_cast<int>(block.clips.at(0).offset));
  };
  Harness h(std::move(handlers));
  core::log::Capture capture;
  h.send(msg::Paste{0});
  h.settle();
  EXPECT_TRUE(capture.first("paste ignored: clipboard empty"));
  h.send(msg::CopyClips{{"1", "2"}});
  h.send(msg::CopyClips{{}});  // no block: the old one stays
  h.send(msg::Paste{5});
  h.send(msg::Paste{9});
  h.settle();
  EXPECT_EQ(pasted, (std::vector<int>{1, 1}));
  EXPECT_EQ(capture.first("copied clips to clipboard")->field("count"), "2");
}

TEST(Dispatch, MagnetOnPacksTheMainTrackAndOffOnlyToggles) {
  EditHandlers handlers;
  int packs = 0;
  handlers.pack_main_track_and_publish = [&](engine::Engine&, UiSink&) { ++packs; };
  Harness h(std::move(handlers));
  h.send(msg::SetMainMagnet{false});
  h.settle();
  EXPECT_FALSE(h.state().magnet);
  EXPECT_EQ(packs, 0);
  h.send(msg::SetMainMagnet{true});
  h.settle();
  EXPECT_EQ(packs, 1);
}

TEST(Dispatch, CacheRequestsAreClaimedAndCancelledOnesGetNoReply) {
  Harness h;
  h.send(msg::RenderFrame{0});  // no forward step: nothing prefetched
  h.settle();
  auto ask = [&](bool clear, bool cancel_first) -> std::optional<PreviewCacheStats> {
    auto [tx, rx] = core::bounded<PreviewCacheStats>(1);
    auto claim = std::make_shared<ClaimState>();
    if (cancel_first) claim->cancel();
    if (clear) {
      h.send(msg::ClearPreviewCacheRpc{std::move(tx), claim});
    } else {
      h.send(msg::CacheStatsRpc{std::move(tx), claim});
    }
    h.settle();
    auto got = rx.try_recv();
    if (!got) return std::nullopt;
    return *got;
  };
  EXPECT_FALSE(ask(true, true));
  EXPECT_EQ(h.state().cache.stats().entries, 1U);  // the cancelled clear did nothing
  EXPECT_EQ(ask(false, false), (PreviewCacheStats{1, 1280ULL * 720 * 4}));
  EXPECT_EQ(ask(true, false), (PreviewCacheStats{1, 1280ULL * 720 * 4}));
  EXPECT_EQ(ask(false, false), (PreviewCacheStats{0, 0}));
}

TEST(Dispatch, RequestsWithoutAHandlerChangeNothing) {
  Harness h;
  const auto revision = h.engine().revision();
  h.send(msg::SplitClip{"4", 10});
  h.send(msg::RenameProject{"x"});
  h.settle();
  EXPECT_EQ(h.engine().revision(), revision);
}

TEST(Dispatch, AgentPlanWithoutReplayAnswersWithAnError) {
  Harness h;
  auto [tx, rx] = core::bounded<std::expected<void, std::string>>(1);
  h.send(msg::AgentApplyPlan{nullptr, std::move(tx)});
  h.settle();
  auto got = rx.try_recv();
  ASSERT_TRUE(got);
  EXPECT_FALSE(*got);
}

}  // namespace
}  // namespace velmora::worker
