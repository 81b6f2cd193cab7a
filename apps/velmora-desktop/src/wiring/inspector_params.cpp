#include "wiring/inspector_params.hpp"

#include <array>
#include <optional>
#include <utility>

#include "projection/library_keys.hpp"
#include "projection/params.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "velmora/core/log.hpp"

namespace velmora::ui {
namespace {

using KeyframeRows = projection::List<projection::ParamKeyframe>;
using RowsOf = const KeyframeRows& (*)(const projection::Clip&);

// Keys whose rows the sampling tables do not list.
struct ExtraRows {
  std::string_view key;
  RowsOf rows;
};
#define VELMORA_EXTRA_ROWS(key, list)                                            \
  ExtraRows {                                                                    \
    key, [](const projection::Clip& c) -> const KeyframeRows& { return c.list; } \
  }
const std::array kExtraRows{
    VELMORA_EXTRA_ROWS("scale", kf_scale),
    VELMORA_EXTRA_ROWS("rotation", kf_rotation),
    VELMORA_EXTRA_ROWS("opacity", kf_opacity),
    VELMORA_EXTRA_ROWS("volume", kf_volume),
    VELMORA_EXTRA_ROWS("pan", kf_pan),
    VELMORA_EXTRA_ROWS("text_fill", kf_text_color),
    VELMORA_EXTRA_ROWS("text_stroke_color", kf_text_stroke_color),
    VELMORA_EXTRA_ROWS("text_shadow_color", kf_text_shadow_color),
    VELMORA_EXTRA_ROWS("text_background_color", kf_text_background_color),
};
#undef VELMORA_EXTRA_ROWS

// The clip of the shown project with this id, searched track by track.
const projection::Clip* shown_clip(const projection::Project& project, std::string_view id) {
  if (id.empty()) return nullptr;
  for (const projection::Track& track : project.sequence.tracks) {
    for (const projection::Clip& clip : track.clips) {
      if (clip.id.view() == id) return &clip;
    }
  }
  return nullptr;
}

// The row at exactly `tick` of the key's rows on the shown clip, if any.
std::optional<projection::ParamKeyframe> shown_keyframe(const EditorStore& editor, std::string_view clip,
                                                        std::string_view key, std::int64_t tick) {
  const projection::Project project = plain_of(editor.get_project());
  const projection::Clip* found = shown_clip(project, clip);
  if (found == nullptr) return std::nullopt;
  const KeyframeRows* rows = keyframe_rows(*found, key);
  if (rows == nullptr) return std::nullopt;
  for (const projection::ParamKeyframe& row : *rows) {
    if (row.tick == tick) return row;
  }
  return std::nullopt;
}

}  // namespace

models::Easing easing_from_index(int index, const projection::ParamKeyframe* current) {
  static constexpr std::array<std::string_view, 3> kPresets{"snappy", "overshoot", "anticipate"};
  switch (index) {
    case 1: return models::Easing::ease_in();
    case 2: return models::Easing::ease_out();
    case 3: return models::Easing::ease_in_out();
    case 4:
      // Rows 4 to 7 carry their Bezier points; any other keyframe has none.
      if (current != nullptr && current->easing >= 4 && current->easing <= 7) {
        return models::Easing::bezier(current->ease_x1, current->ease_y1, current->ease_x2, current->ease_y2);
      }
      return models::Easing::linear();
    case 5:
    case 6:
    case 7:
      return models::Easing::from_preset_id(kPresets[static_cast<std::size_t>(index - 5)])
          .value_or(models::Easing::linear());
    case 8: return models::Easing::hold();
    default: return models::Easing::linear();
  }
}

const KeyframeRows* keyframe_rows(const projection::Clip& clip, std::string_view key) {
  if (const KeyframeRows* rows = projection::param_rows(clip, key)) return rows;
  for (const ExtraRows& extra : kExtraRows) {
    if (extra.key == key) return &extra.rows(clip);
  }
  return nullptr;
}

void install_param_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker) {
  namespace msg = worker::msg;
  auto& inspector = globals.get<InspectorBackend>();
  auto& keyframes = globals.get<KeyframeBackend>();
  EditorStore* editor = &globals.get<EditorStore>();

  inspector.on_set_param_keyframe(
      [w = worker, editor](const QString& clip, const QString& key, int tick, float x, float y, int easing) mutable {
        const std::string name = key.toStdString();
        auto resolved = projection::clip_param_value(name, x, y);
        if (!resolved) {
          core::log::error(kInspectorLog, "ignoring keyframe on unknown param", {{"param", name}});
          return;
        }
        std::string id = clip.toStdString();
        std::optional<projection::ParamKeyframe> current;
        if (easing == 4) current = shown_keyframe(*editor, id, name, tick);
        w.send(msg::SetParamKeyframe{std::move(id), resolved->first, tick, std::move(resolved->second),
                                     easing_from_index(easing, current ? &*current : nullptr), std::nullopt});
      });
  inspector.on_remove_param_keyframe([w = worker](const QString& clip, const QString& key, int tick) mutable {
    const std::string name = key.toStdString();
    auto resolved = projection::clip_param_value(name, 0.0F, 0.0F);
    if (!resolved) {
      core::log::error(kInspectorLog, "ignoring keyframe removal on unknown param", {{"param", name}});
      return;
    }
    w.send(msg::RemoveParamKeyframe{clip.toStdString(), resolved->first, tick});
  });
  inspector.on_set_param_constant([w = worker](const QString& clip, const QString& key, float x, float y) mutable {
    const std::string name = key.toStdString();
    auto resolved = projection::clip_param_value(name, x, y);
    if (!resolved) {
      core::log::error(kInspectorLog, "ignoring constant on unknown param", {{"param", name}});
      return;
    }
    w.send(msg::SetParamConstant{clip.toStdString(), resolved->first, std::move(resolved->second)});
  });

  keyframes.on_ticks([](const Clip& clip) {
    QList<int> ticks;
    for (const std::int32_t tick : projection::merged_keyframe_ticks(plain_of(clip))) ticks.push_back(tick);
    return ticks;
  });
  keyframes.on_retime([w = worker](const QString& clip, int from, int to) mutable {
    w.send(msg::RetimeKeyframes{clip.toStdString(), from, to});
  });
  keyframes.on_remove_at([w = worker](const QString& clip, int tick) mutable {
    w.send(msg::RemoveKeyframesAt{clip.toStdString(), tick});
  });
}

}  // namespace velmora::ui
