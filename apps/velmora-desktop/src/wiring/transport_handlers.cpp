#include "wiring/transport_handlers.hpp"

#include <QtCore/QTimer>

#include "media/playback.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"

namespace velmora::ui {

std::int32_t wall_clock_frame(std::int32_t start_frame, std::int32_t start_ms, std::int32_t now_ms,
                              std::int32_t rate_num, std::int32_t rate_den, std::int32_t speed_num,
                              std::int32_t speed_den) {
  // The audio clock's fallback is the same clock: one formula serves both.
  return media::wall_clock_frame(media::TickArgs{.start_frame = start_frame,
                                                 .start_ms = start_ms,
                                                 .now_ms = now_ms,
                                                 .rate_num = rate_num,
                                                 .rate_den = rate_den,
                                                 .speed_num = speed_num,
                                                 .speed_den = speed_den});
}

void install_transport_handlers(GlobalHolder& globals, std::shared_ptr<InteractionGate> gate) {
  auto& transport = globals.get<TransportBackend>();
  const WeakGlobal<TimelineStore> timeline = globals.as_weak<TimelineStore>();
  // No audio output yet: playback at any speed runs on the wall clock.
  transport.on_transport_play([gate](int, int, int) { gate->playback_active = true; });
  transport.on_transport_pause([gate] { gate->playback_active = false; });
  transport.on_request_stop([gate, timeline] {
    gate->playback_active = false;
    // Written after the current callback has returned.
    QTimer::singleShot(0, [timeline] {
      if (auto* store = timeline.upgrade()) store->set_playing(false);
    });
  });
  transport.on_playback_tick(&wall_clock_frame);
}

}  // namespace velmora::ui
