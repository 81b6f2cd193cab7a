// A fully cached 256-tile filmstrip query through the StripBackend callback,
// as the clip view's binding calls it: cache lookups and tile faces over the
// cached pixels, no pixel copies.

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>

#include "media/strip_caches.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/holder.hpp"
#include "wiring/strip_handlers.hpp"

namespace {

struct StripRuntime {
  int argc = 1;
  char name[32] = "strip_query_bench";
  char* argv[2] = {name, nullptr};
  QGuiApplication app{argc, argv};
  velmora::ui::GlobalHolder globals;
  std::pair<velmora::core::Sender<velmora::worker::StripMsg>, velmora::core::Receiver<velmora::worker::StripMsg>>
      channel = velmora::core::channel<velmora::worker::StripMsg>();
};

StripRuntime& strip_runtime() {
  static StripRuntime instance;
  return instance;
}

void BM_CachedTileQuery(benchmark::State& state) {
  auto& rt = strip_runtime();
  auto& backend = rt.globals.get<velmora::ui::StripBackend>();
  // 30/1 at 2 px per frame: 2-second frames; a wide window asks for 256 of them.
  const auto query = [&] {
    return backend.filmstrip_tiles(QStringLiteral("77"), 0.0F, 30 * 100000, 30, 1, 1.0F, 2.0F, 0, 10000, 0);
  };
  static const bool filled = [&] {
    velmora::ui::install_strip_handlers(rt.globals, rt.channel.first);
    (void)query();
    auto request = rt.channel.second.try_recv();
    if (!request) return false;
    velmora::media::StripResults results;
    for (const std::int64_t t : std::get<velmora::worker::StripMsg::Frames>(request->value).times) {
      results.push_back({t, velmora::core::RgbaImage::transparent(256, 144)});
    }
    velmora::media::ui_strip_caches().deliver_frames(77, std::move(results));
    return true;
  }();
  if (!filled) {
    state.SkipWithError("no request");
    return;
  }
  for (auto _ : state) {
    QVariantList tiles = query();
    benchmark::DoNotOptimize(tiles.constData());
    if (tiles.size() != 256) state.SkipWithError("not 256 tiles");
  }
}
BENCHMARK(BM_CachedTileQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  strip_runtime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
