#include "wiring/transport_handlers.hpp"

#include <QtCore/QTimer>

#include "media/playback.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"

namespace velmora::ui {

namespace {

media::TickArgs transport_tick_args(std::int32_t start_frame, std::int32_t start_ms, std::int32_t now_ms,
                                    std::int32_t rate_num, std::int32_t rate_den, std::int32_t speed_num,
                                    std::int32_t speed_den) {
  return media::TickArgs{.start_frame = start_frame,
                         .start_ms = start_ms,
                         .now_ms = now_ms,
                         .rate_num = rate_num,
                         .rate_den = rate_den,
                         .speed_num = speed_num,
                         .speed_den = speed_den};
}

}  // namespace

std::int32_t wall_clock_frame(std::int32_t start_frame, std::int32_t start_ms, std::int32_t now_ms,
                              std::int32_t rate_num, std::int32_t rate_den, std::int32_t speed_num,
                              std::int32_t speed_den) {
  // The audio clock's fallback is the same clock: one formula serves both.
  return media::wall_clock_frame(
      transport_tick_args(start_frame, start_ms, now_ms, rate_num, rate_den, speed_num, speed_den));
}

void install_transport_handlers(GlobalHolder& globals, std::shared_ptr<InteractionGate> gate,
                                worker::AudioHandle audio) {
  auto& transport = globals.get<TransportBackend>();
  const WeakGlobal<TimelineStore> timeline = globals.as_weak<TimelineStore>();
  transport.on_transport_play([gate, audio](int frame, int speed_num, int speed_den) mutable {
    gate->playback_active = true;
    media::transport_play(audio, frame, speed_num, speed_den);
  });
  transport.on_transport_pause([gate, audio]() mutable {
    gate->playback_active = false;
    media::transport_pause(audio);
  });
  transport.on_request_stop([gate, audio, timeline]() mutable {
    gate->playback_active = false;
    media::transport_pause(audio);
    // Written after the current callback has returned.
    QTimer::singleShot(0, [timeline] {
      if (auto* store = timeline.upgrade()) store->set_playing(false);
    });
  });
  // The clock remembers, per play, whether the device still moves.
  transport.on_playback_tick([audio, clock = std::make_shared<media::PlaybackClock>()](
                                 int start, int start_ms, int now_ms, int rate_num, int rate_den, int speed_num,
                                 int speed_den) {
    return clock->tick(audio, transport_tick_args(start, start_ms, now_ms, rate_num, rate_den, speed_num, speed_den));
  });
}

}  // namespace velmora::ui
