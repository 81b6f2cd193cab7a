// The outgoing and incoming sides of a transition. A side never loses its
// place: the transition mixes exactly two images, so a source that cannot be
// drawn is an error, except a failed Lottie file, which becomes transparent.

#include <memory>
#include <utility>

#include "velmora/models/sticker.hpp"
#include "velmora/render/realize.hpp"
#include "velmora/render/renderer.hpp"
#include "velmora/render/text_layer.hpp"

namespace velmora::render {

std::expected<std::unique_ptr<realize::Realized>, RenderError> Renderer::realize_subscene_layer(
    const models::Project& project, std::uint32_t canvas_width, std::uint32_t canvas_height, const SceneLayer& side,
    bool exact) {
  namespace item = realize::item;
  const auto canvas_w = static_cast<float>(canvas_width);
  const auto canvas_h = static_cast<float>(canvas_height);

  // Sides carry no LUT, whatever the clip says.
  const Vec2 drawn = realize::drawn_size(side, canvas_w, canvas_h);
  realize::Look look = realize::look_of(side, drawn);

  auto made = [&look](realize::Realized::Content content) {
    return std::make_unique<realize::Realized>(realize::Realized{std::move(content), std::move(look), 0});
  };

  const LayerSource::Variant& source = side.source.value;
  if (const auto* video = std::get_if<LayerSource::VideoFrame>(&source)) {
    // Sides take no part in lane counting.
    auto frame = decode(project, video->media, 0, video->source_time, exact);
    if (!frame) return std::unexpected(std::move(frame.error()));
    return made(item::Frame{std::move(*frame)});
  }
  if (const auto* still = std::get_if<LayerSource::Still>(&source)) {
    if (auto ok = ensure_still(project, still->media); !ok) return std::unexpected(std::move(ok.error()));
    return made(item::Still{still->media});
  }
  if (const auto* sticker = std::get_if<LayerSource::Sticker>(&source)) {
    const models::StickerSpec* entry = models::sticker_spec(sticker->id);
    if (entry == nullptr) return std::unexpected(RenderError::unsupported("unknown sticker asset"));
    if (auto ok = ensure_sticker(*entry); !ok) return std::unexpected(std::move(ok.error()));
    const std::size_t index = caches_.stickers.at(sticker->id).frame_at(sticker->time_seconds);
    return made(item::Sticker{sticker->id, index});
  }
  if (const auto* lottie = std::get_if<LayerSource::Lottie>(&source)) {
    if (const std::optional<std::size_t> index = ensure_lottie_frame(lottie->path, lottie->time_seconds)) {
      return made(item::Lottie{lottie->path, *index});
    }
    return made(item::Solid{Rgba{0, 0, 0, 0}});
  }
  if (const auto* text_source = std::get_if<LayerSource::Text>(&source)) {
    // One still bitmap: a text animation does not play during a transition.
    auto bitmap =
        realize::realize_text_bitmap(text_, side, text_source->text, text_source->style, Vec2{canvas_w, canvas_h});
    if (!bitmap) return std::unexpected(std::move(bitmap.error()));
    look.placement = bitmap->placement;
    look.uv_rect = bitmap->uv_rect;
    return made(item::Bitmap{
        caches_.drawn.share(std::make_shared<const core::RgbaImage>(std::move(bitmap->image)), frames_rendered_)});
  }
  if (const auto* solid = std::get_if<LayerSource::Solid>(&source)) {
    return made(item::Solid{solid->color});
  }
  if (const auto* shape = std::get_if<LayerSource::Shape>(&source)) {
    return made(realize::shape_item(*shape, drawn));
  }
  if (const auto* path = std::get_if<LayerSource::Path>(&source)) {
    std::optional<realize::PathBitmap> bitmap = realize::rasterize_path(paths_, side, *path);
    if (!bitmap) return std::unexpected(RenderError::unsupported("degenerate path layer"));
    look.placement = bitmap->placement;
    return made(item::Bitmap{caches_.drawn.share(std::move(bitmap->image), frames_rendered_)});
  }
  if (std::holds_alternative<LayerSource::Adjustment>(source)) {
    return std::unexpected(RenderError::unsupported("nested canvas pass"));
  }
  return std::unexpected(RenderError::unsupported("nested transitions"));
}

}  // namespace velmora::render
