#pragma once
// Translations between what the UI carries (text keys, plain numbers, file
// paths, drop points) and the model's vocabulary.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "projection/records.hpp"
#include "velmora/models/clip_param.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/sticker.hpp"
#include "velmora/models/styles.hpp"

namespace velmora::projection {

// By the file name's extension, ASCII letters in any case.
bool audio_extension(std::string_view path);
bool media_extension_supported(std::string_view path);

// The UI state a drop from the file manager is placed with (window
// coordinates and the timeline's scale and scroll).
struct DropTargetInputs {
  bool launch_screen_open = false;
  bool preview_maximized = false;
  float drop_x = 0.0F;  // the timeline's drop rectangle
  float drop_y = 0.0F;
  float drop_width = 0.0F;
  float drop_height = 0.0F;
  float lane_height = 0.0F;
  float zoom = 0.0F;  // pixels per tick
  float viewport_x = 0.0F;
  float viewport_y = 0.0F;
  float origin_x = 0.0F;  // window x of tick 0 and y of the first lane row, unscrolled
  float origin_y = 0.0F;
};

struct DropTarget {
  std::int64_t track_index = 0;  // lane row under the point, minus one
  std::int64_t tick = 0;
  friend bool operator==(const DropTarget&, const DropTarget&) = default;
};

std::optional<DropTarget> os_drop_timeline_target(const DropTargetInputs& ui, float x, float y);

// "text", "solid", "rect", "ellipse", "sticker:<id>" or "effect:..."; nothing
// for any other key.
std::optional<models::Generator> generator_from_key(std::string_view key);

// The sticker's first frame; nothing when its image does not decode.
std::optional<Image> sticker_thumbnail(const models::StickerSpec& sticker);

// A colour sent by the UI as two numbers: red * 256 + green, blue * 256 + alpha.
models::Rgba color_from_ui(float x, float y);

// The clip parameter an inspector or graph-editor key names, with the value
// made from the numbers the UI sent.
std::optional<std::pair<models::ClipParam, models::ParamValue>> clip_param_value(std::string_view key, float x,
                                                                                 float y);

// Switches the named block ("shadow", "glow", "outline", "background") on,
// replacing any present one by its defaults, or off; false (and nothing
// changed) for any other name.
bool set_style_block(models::LayerStyles& styles, std::string_view block, bool on);

// Sets a layer-style value as a constant for a live preview, adding the block
// with its defaults when the clip has none; false (and nothing changed) for a
// key that is not a style key.
bool apply_style_preview_constant(models::LayerStyles& styles, std::string_view key, std::int64_t tick, float x,
                                  float y);

}  // namespace velmora::projection
