#pragma once
// Library items dropped on the timeline and the clip LUT callbacks. A media
// item goes to the preview worker as it is; a generated item's drag key is
// turned into its generator first (text presets and Lottie animations looked
// up in the registries their catalogue workers fill). A LUT is a catalogue
// id, a ".cube" file or nothing.

#include <memory>

#include "wiring/catalog_registries.hpp"
#include "wiring/file_dialogs.hpp"
#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

// The request a generated drop sends; nothing (and a warning) for a key no
// registry or library tile knows.
std::optional<worker::msg::AddGenerated> generated_drop(const TextPresetRegistry& presets, const LottieRegistry& lottie,
                                                        const std::string& key, std::string track, std::int64_t start,
                                                        std::int64_t length, std::int64_t row);

void install_library_drop_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker,
                                   const CatalogRegistries& registries);

// `set_clip_lut` and `pick_clip_lut`; without dialogs the picker stays
// unhandled.
void install_clip_lut_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker,
                               std::shared_ptr<LutRegistry> luts, std::shared_ptr<FileDialogs> dialogs);

}  // namespace velmora::ui
