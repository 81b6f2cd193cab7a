#include "wiring/inspector_styles.hpp"

#include "projection/inspector.hpp"
#include "projection/library_keys.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "velmora/core/log.hpp"
#include "wiring/effect_handlers.hpp"
#include "wiring/inspector_params.hpp"

namespace velmora::ui {
namespace {

models::Generator text_generator(const QString& content, const TextClipStyle& style) {
  return models::Generator(
      models::Generator::Text{content.toStdString(), projection::text_style_from_ui(plain_of(style))});
}

}  // namespace

std::pair<float, float> packed_colour(int r, int g, int b, int a) {
  const auto pack = [](int high, int low) {
    return static_cast<float>(colour_channel(high) * 256 + colour_channel(low));
  };
  return {pack(r, g), pack(b, a)};
}

void install_style_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker) {
  namespace msg = worker::msg;
  auto& inspector = globals.get<InspectorBackend>();
  inspector.on_toggle_clip_style([w = worker](const QString& clip, const QString& block, bool on) mutable {
    w.set_layer_styles(clip.toStdString(), block.toStdString(), on);
  });
  inspector.on_set_clip_style_color(
      [w = worker](const QString& clip, const QString& key, int r, int g, int b, int a) mutable {
        const std::string name = key.toStdString();
        const auto [x, y] = packed_colour(r, g, b, a);
        auto resolved = projection::clip_param_value(name, x, y);
        if (!resolved) {
          core::log::error(kInspectorLog, "set-clip-style-color ignored: unknown key", {{"key", name}});
          return;
        }
        w.send(msg::SetParamConstant{clip.toStdString(), resolved->first, std::move(resolved->second)});
      });
  inspector.on_preview_clip_style([w = worker](const QString& clip, const QString& key, float value, int tick) mutable {
    w.send(msg::StylesOverride{clip.toStdString(), key.toStdString(), value, 0.0F, false, tick});
  });
  inspector.on_preview_clip_style_color(
      [w = worker](const QString& clip, const QString& key, int r, int g, int b, int a, int tick) mutable {
        const auto [x, y] = packed_colour(r, g, b, a);
        w.send(msg::StylesOverride{clip.toStdString(), key.toStdString(), x, y, true, tick});
      });
  inspector.on_clear_clip_styles([w = worker](int tick) mutable { w.send(msg::ClearStylesOverride{tick}); });
  inspector.on_set_clip_animation([w = worker](const QString& clip, const QString& slot, const QString& preset,
                                               float speed, float intensity, float stagger) mutable {
    w.send(
        msg::SetClipAnimation{clip.toStdString(), slot.toStdString(), preset.toStdString(), speed, intensity, stagger});
  });
  inspector.on_set_text_generator([w = worker](const QString& /*unused*/, const QString& clip, const QString& content,
                                               const TextClipStyle& style) mutable {
    w.send(msg::SetGenerator{clip.toStdString(), text_generator(content, style)});
  });
  inspector.on_preview_text_generator(
      [w = worker](const QString& clip, const QString& content, const TextClipStyle& style, int tick) mutable {
        w.send(msg::PreviewTextGenerator{clip.toStdString(), text_generator(content, style), tick});
      });
  const auto clear_generator = [w = worker](int tick) mutable { w.send(msg::ClearGeneratorOverride{tick}); };
  inspector.on_clear_text_generator(clear_generator);
  inspector.on_clear_shape_generator(clear_generator);
  inspector.on_set_shape_generator([w = worker](const QString& clip, float width, float height) mutable {
    w.send(msg::CommitShapeSize{clip.toStdString(), width, height});
  });
  inspector.on_preview_shape_generator([w = worker](const QString& clip, float width, float height, int tick) mutable {
    w.send(msg::PreviewShapeGenerator{clip.toStdString(), tick, width, height});
  });
}

}  // namespace velmora::ui
