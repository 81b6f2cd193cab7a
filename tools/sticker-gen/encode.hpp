#pragma once
// Writers for the sticker files: still PNG, animated PNG and GIF 89a.

#include <cstdint>
#include <vector>

namespace sticker_gen {

// Straight RGBA8 pixels, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

using Bytes = std::vector<std::uint8_t>;

// An 8-bit RGBA PNG, not interlaced.
Bytes encode_png(const Image& image);

// An animated PNG that loops forever, every frame shown for delay_ms. The
// first frame is the default image over the whole canvas; each later frame
// replaces only the rectangle in which it differs from the one before.
Bytes encode_apng(const std::vector<Image>& frames, int delay_ms);

// A GIF 89a that loops forever, every frame shown for delay_cs hundredths of
// a second and restored to the background before the next. Pixels at least
// half opaque are kept, the rest are transparent.
Bytes encode_gif(const std::vector<Image>& frames, int delay_cs);

}  // namespace sticker_gen
