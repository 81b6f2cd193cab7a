#include "velmora/models/sticker.hpp"

#include <algorithm>
#include <array>

// Generated at build time from the pictures tools/sticker-gen draws.
#include "sticker_images.hpp"

namespace velmora::models {

namespace {
namespace img = sticker_images;

constexpr std::array<StickerSpec, 8> kStickers{{
    {"heart", "Heart", img::heart_png, 256, 256, false},
    {"star", "Star", img::star_png, 256, 256, false},
    {"smiley", "Smiley", img::smiley_png, 256, 256, false},
    {"bolt", "Lightning Bolt", img::bolt_png, 256, 256, false},
    {"bubble", "Speech Bubble", img::bubble_png, 256, 256, false},
    {"flower", "Flower", img::flower_png, 256, 256, false},
    {"star_spin", "Spinning Star", img::star_spin_gif, 128, 128, true},
    {"heart_beat", "Beating Heart", img::heart_beat_png, 128, 128, true},
}};
}  // namespace

std::span<const StickerSpec> sticker_specs() { return kStickers; }

const StickerSpec* sticker_spec(std::string_view id) {
  const auto it = std::ranges::find(kStickers, id, &StickerSpec::id);
  return it == kStickers.end() ? nullptr : &*it;
}

}  // namespace velmora::models
