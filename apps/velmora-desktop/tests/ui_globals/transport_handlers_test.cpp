// Playback on the wall clock and the gate it keeps.
#include <gtest/gtest.h>

#include "qt_app.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"
#include "wiring/transport_handlers.hpp"

namespace velmora::ui {
namespace {

TEST(TransportHandlers, TickFollowsTheWallClock) {
  testing::app();
  GlobalHolder globals;
  install_transport_handlers(globals, std::make_shared<InteractionGate>());
  struct Row {
    const char* name;
    int start, start_ms, now_ms, rate_num, rate_den, speed_num, speed_den;
    int expected;
  };
  for (const Row& row : std::vector<Row>{
           {"one second at 30/1", 100, 1000, 2000, 30, 1, 1, 1, 130},
           {"double speed", 100, 0, 1000, 30, 1, 2, 1, 160},
           {"backwards", 100, 0, 1000, 30, 1, -1, 1, 70},
           {"before the start", 100, 5000, 1000, 30, 1, 1, 1, 100},
           {"NTSC truncates", 0, 0, 1000, 30000, 1001, 1, 1, 29},
           {"no rate", 42, 0, 1000, 0, 1, 1, 1, 42},
           {"zero speed", 42, 0, 1000, 30, 1, 0, 1, 42},
           {"clamped", 2147483000, 0, 2000000000, 1000, 1, 1, 1, 2147483647},
       }) {
    EXPECT_EQ(globals.get<TransportBackend>().playback_tick(row.start, row.start_ms, row.now_ms, row.rate_num,
                                                            row.rate_den, row.speed_num, row.speed_den),
              row.expected)
        << row.name;
  }
}

TEST(TransportHandlers, PlayPauseAndStopKeepTheGate) {
  testing::app();
  GlobalHolder globals;
  auto gate = std::make_shared<InteractionGate>();
  install_transport_handlers(globals, gate);
  auto& transport = globals.get<TransportBackend>();
  auto& timeline = globals.get<TimelineStore>();
  transport.transport_play(0, 2, 1);
  EXPECT_TRUE(gate->playback_active);
  transport.transport_pause();
  EXPECT_FALSE(gate->playback_active);
  transport.transport_play(0, 1, 1);
  timeline.set_playing(true);
  transport.request_stop();
  EXPECT_FALSE(gate->playback_active);
  EXPECT_TRUE(timeline.get_playing());  // not while the callback runs
  testing::run_posted();
  EXPECT_FALSE(timeline.get_playing());
}

}  // namespace
}  // namespace velmora::ui
