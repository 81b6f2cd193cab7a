#pragma once
// The UI thread's side of the picture workers: the tile callbacks of
// StripBackend answered from the strip caches, the ports through which the
// strip and thumbnail workers' results reach the UI, and the library
// thumbnail the media projection shows.

#include <cstdint>
#include <memory>

#include "media/strip_worker.hpp"
#include "media/thumbnails.hpp"
#include "projection/shared.hpp"
#include "velmora/core/channel.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/storage/cache_registry.hpp"
#include "worker/media_messages.hpp"

namespace velmora::ui {

class GlobalHolder;
class EditorStore;
class UiLoopGate;

// Deliveries land in the UI thread's strip caches and raise StripBackend.generation.
std::shared_ptr<media::StripPort> make_strip_port(GlobalHolder& globals, std::shared_ptr<UiLoopGate> gate);
// Thumbnails land in the thumbnail cache and on the editor's media rows.
std::shared_ptr<media::ThumbPort> make_thumb_port(GlobalHolder& globals, std::shared_ptr<UiLoopGate> gate);

// StripBackend.filmstrip_tiles and waveform_tiles, asking `strips` for what is missing.
void install_strip_handlers(GlobalHolder& globals, const core::Sender<worker::StripMsg>& strips);

// Sets the picture of every media row of that id in the editor's project
// (the empty image clears it).
void show_thumbnail_on_rows(EditorStore& editor, std::uint64_t media, const projection::Image& image);

// The media projection's hook: the cached library thumbnail, or the empty image.
projection::Image library_thumbnail(models::MediaId media);

// The cache registry's rows for the thumbnails and the UI thread's strip
// caches; every call runs on the UI thread.
std::shared_ptr<storage::UiImageCaches> picture_caches();

}  // namespace velmora::ui
