#pragma once
// The clip inspector's layer styles, text, shape size and animation presets:
// commits, live previews and the requests that end a preview. Style previews
// carry the key and value; the worker lays them over the clip's own styles.

#include <utility>

#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

// Four channels clamped to 0..255 and packed as a parameter key takes a
// colour: x = red * 256 + green, y = blue * 256 + alpha.
std::pair<float, float> packed_colour(int r, int g, int b, int a);

void install_style_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker);

}  // namespace velmora::ui
