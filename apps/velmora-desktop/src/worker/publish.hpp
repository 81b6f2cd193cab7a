#pragma once
// Publishing: how the worker's state reaches the UI and the media workers
// after a change. `UiSink` bundles the outward handles every handler gets.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "velmora/core/channel.hpp"
#include "velmora/engine/engine.hpp"
#include "worker/media_messages.hpp"
#include "worker/ui_port.hpp"

namespace velmora::worker {

// Generator sizes measured by earlier publishes. Measuring a title
// rasterises it, so a size is measured again only when the clip's generator
// or the canvas changed.
class GeneratorSizeCache {
 public:
  struct Entry {
    models::Generator generator;
    models::CanvasSettings canvas;
    core::Rational rate;
    std::optional<engine::PixelSize> size;
  };
  std::unordered_map<models::ClipId, Entry> entries;
};

struct UiSink {
  std::shared_ptr<UiPort> ui;
  std::optional<core::Sender<ThumbRequest>> thumbs;
  std::optional<core::Sender<StripMsg>> strips;
  std::optional<core::Sender<ProxyMsg>> proxies;
  AudioHandle audio;
  // Evicts a media's library thumbnail; absent while no thumbnail side runs.
  std::function<void(models::MediaId)> forget_thumbnail;
  GeneratorSizeCache generator_sizes;
};

// Whether the file system reports nothing for the path (absent or unreadable).
bool media_file_missing(const std::string& path);

// Clip id -> (width, height) of every generator clip the engine can measure.
std::map<models::ClipId, std::pair<std::int32_t, std::int32_t>> generator_content_sizes(engine::Engine& engine,
                                                                                        GeneratorSizeCache& cache);

void publish_projection(engine::Engine& engine, UiSink& ui);
void bump_session_epoch(UiSink& ui);
void publish_session_error(UiSink& ui, std::string text);

}  // namespace velmora::worker
