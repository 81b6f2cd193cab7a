#include "wiring/effect_handlers.hpp"

#include <algorithm>

#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/core/log.hpp"

namespace velmora::ui {

std::uint8_t colour_channel(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

std::optional<std::uint32_t> effect_index(int index) {
  if (index < 0) {
    core::log::error("velmora_desktop::wire_inspector", "ignoring negative effect index", {{"index", index}});
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(index);
}

void install_effect_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker) {
  namespace msg = worker::msg;
  auto& effects = globals.get<EffectsBackend>();
  effects.on_add_effect([w = worker](const QString& clip, const QString& effect) mutable {
    w.send(msg::AddEffect{clip.toStdString(), effect.toStdString()});
  });
  effects.on_remove_effect([w = worker](const QString& clip, int index) mutable {
    if (auto at = effect_index(index)) w.send(msg::RemoveEffect{clip.toStdString(), *at});
  });
  effects.on_set_effect_param([w = worker](const QString& clip, int index, const QString& key, float value) mutable {
    if (auto at = effect_index(index)) {
      w.send(msg::SetEffectParam{clip.toStdString(), *at, key.toStdString(), models::ParamValue::scalar(value)});
    }
  });
  effects.on_set_effect_param_vec2(
      [w = worker](const QString& clip, int index, const QString& key, float x, float y) mutable {
        if (auto at = effect_index(index)) {
          w.send(msg::SetEffectParam{clip.toStdString(), *at, key.toStdString(),
                                     models::ParamValue::vec2(core::Vec2{x, y})});
        }
      });
  effects.on_set_effect_param_color(
      [w = worker](const QString& clip, int index, const QString& key, int r, int g, int b, int a) mutable {
        if (auto at = effect_index(index)) {
          const core::Rgba colour{colour_channel(r), colour_channel(g), colour_channel(b), colour_channel(a)};
          w.send(msg::SetEffectParam{clip.toStdString(), *at, key.toStdString(), models::ParamValue::color(colour)});
        }
      });
  effects.on_add_transition([w = worker](const QString& clip, const QString& transition) mutable {
    w.send(msg::AddTransition{clip.toStdString(), transition.toStdString()});
  });
  effects.on_remove_transition(
      [w = worker](const QString& clip) mutable { w.send(msg::RemoveTransition{clip.toStdString()}); });
  effects.on_set_transition([w = worker](const QString& clip, int duration) mutable {
    w.send(msg::SetTransition{clip.toStdString(), duration});
  });
}

}  // namespace velmora::ui
