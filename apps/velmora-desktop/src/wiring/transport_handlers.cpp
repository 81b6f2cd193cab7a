#include "wiring/transport_handlers.hpp"

#include <algorithm>
#include <limits>

#include <QtCore/QTimer>

#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"

namespace velmora::ui {

std::int32_t wall_clock_frame(std::int32_t start_frame, std::int32_t start_ms, std::int32_t now_ms,
                              std::int32_t rate_num, std::int32_t rate_den, std::int32_t speed_num,
                              std::int32_t speed_den) {
  if (rate_num <= 0 || rate_den <= 0 || speed_num == 0 || speed_den <= 0) return start_frame;
  const __int128 elapsed = std::max<__int128>(__int128{now_ms} - start_ms, 0);
  const __int128 advance = elapsed * rate_num * speed_num / (__int128{rate_den} * speed_den * 1000);
  const __int128 frame = __int128{start_frame} + advance;
  const __int128 low = std::numeric_limits<std::int32_t>::min();
  const __int128 high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(frame, low, high));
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
