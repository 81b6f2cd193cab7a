#pragma once
// The built-in stickers: small pictures shipped inside the program.

#include <cstdint>
#include <span>
#include <string_view>

namespace velmora::models {

struct StickerSpec {
  std::string_view id;     // what a Sticker generator's asset holds
  std::string_view label;  // library tile and clip label
  std::span<const std::uint8_t> bytes;  // the whole image file: PNG, GIF or animated PNG
  std::uint32_t width;     // the image's canvas size, the layer's intrinsic size
  std::uint32_t height;
  bool animated;           // more than one frame
};

// Every built-in sticker, in the order of the library's tiles.
std::span<const StickerSpec> sticker_specs();

// The entry whose id equals `id` byte for byte, or nullptr.
const StickerSpec* sticker_spec(std::string_view id);

}  // namespace velmora::models
