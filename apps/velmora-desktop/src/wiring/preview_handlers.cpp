#include "wiring/preview_handlers.hpp"

#include <string>

#include <QtCore/QVariantMap>

#include "projection/preview_gesture.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/record_convert.hpp"
#include "ui_globals/view_globals.hpp"

namespace velmora::ui {

namespace {

QString preview_text(const projection::Text& text) { return QString::fromStdString(text.str()); }

// The eight transform numbers in their travelling order.
models::ClipTransform gesture_transform(float px, float py, float ax, float ay, float sx, float sy, float rotation,
                                        float opacity) {
  return {.position = {px, py}, .anchor_point = {ax, ay}, .scale = {sx, sy}, .rotation = rotation, .opacity = opacity};
}

}  // namespace

QVariant preview_variant(const projection::PreviewDragResolution& r) {
  return QVariantMap{{QStringLiteral("anchor_x"), r.anchor_x},
                     {QStringLiteral("anchor_y"), r.anchor_y},
                     {QStringLiteral("guide_x"), r.guide_x},
                     {QStringLiteral("guide_y"), r.guide_y},
                     {QStringLiteral("opacity"), r.opacity},
                     {QStringLiteral("position_x"), r.position_x},
                     {QStringLiteral("position_y"), r.position_y},
                     {QStringLiteral("rotation"), r.rotation},
                     {QStringLiteral("scale_x"), r.scale_x},
                     {QStringLiteral("scale_y"), r.scale_y},
                     {QStringLiteral("changed"), r.changed},
                     {QStringLiteral("guide_horizontal"), r.guide_horizontal},
                     {QStringLiteral("guide_vertical"), r.guide_vertical},
                     {QStringLiteral("valid"), r.valid}};
}

QVariant preview_variant(const projection::PreviewView& view) {
  return QVariantMap{{QStringLiteral("pan_x"), view.pan_x},
                     {QStringLiteral("pan_y"), view.pan_y},
                     {QStringLiteral("zoom"), view.zoom}};
}

QVariant preview_variant(const projection::PreviewHit& hit) {
  return QVariantMap{{QStringLiteral("clip_id"), preview_text(hit.clip_id)},
                     {QStringLiteral("track_id"), preview_text(hit.track_id)}};
}

QVariant preview_variant(const projection::PreviewSelectionBox& box) {
  return QVariantMap{{QStringLiteral("anchor_x"), box.anchor_x},
                     {QStringLiteral("anchor_y"), box.anchor_y},
                     {QStringLiteral("handle_x"), box.handle_x},
                     {QStringLiteral("handle_y"), box.handle_y},
                     {QStringLiteral("x0"), box.x0},
                     {QStringLiteral("x1"), box.x1},
                     {QStringLiteral("x2"), box.x2},
                     {QStringLiteral("x3"), box.x3},
                     {QStringLiteral("y0"), box.y0},
                     {QStringLiteral("y1"), box.y1},
                     {QStringLiteral("y2"), box.y2},
                     {QStringLiteral("y3"), box.y3},
                     {QStringLiteral("visible"), box.visible}};
}

QVariant preview_variant(const projection::PreviewSpritePlacement& p) {
  return QVariantMap{{QStringLiteral("height"), p.height},
                     {QStringLiteral("opacity"), p.opacity},
                     {QStringLiteral("pivot_x"), p.pivot_x},
                     {QStringLiteral("pivot_y"), p.pivot_y},
                     {QStringLiteral("rotation"), p.rotation},
                     {QStringLiteral("scale"), p.scale},
                     {QStringLiteral("width"), p.width},
                     {QStringLiteral("x"), p.x},
                     {QStringLiteral("y"), p.y},
                     {QStringLiteral("visible"), p.visible}};
}

QVariant preview_variant(const projection::MotionPath& path) {
  QVariantList keyframes;
  keyframes.reserve(static_cast<qsizetype>(path.keyframes.size()));
  for (const projection::MotionPathKeyframe& k : path.keyframes) {
    keyframes.append(QVariantMap{{QStringLiteral("in_x"), k.in_x},
                                 {QStringLiteral("in_y"), k.in_y},
                                 {QStringLiteral("out_x"), k.out_x},
                                 {QStringLiteral("out_y"), k.out_y},
                                 {QStringLiteral("tick"), k.tick},
                                 {QStringLiteral("x"), k.x},
                                 {QStringLiteral("y"), k.y},
                                 {QStringLiteral("has_tangents"), k.has_tangents},
                                 {QStringLiteral("selected"), k.selected}});
  }
  return QVariantMap{{QStringLiteral("commands"), preview_text(path.commands)},
                     {QStringLiteral("keyframes"), keyframes},
                     {QStringLiteral("visible"), path.visible}};
}

QVariant preview_variant(const projection::MotionPathDragResolution& r) {
  return QVariantMap{{QStringLiteral("anchor_x"), r.anchor_x}, {QStringLiteral("anchor_y"), r.anchor_y},
                     {QStringLiteral("opacity"), r.opacity},   {QStringLiteral("rotation"), r.rotation},
                     {QStringLiteral("scale_x"), r.scale_x},   {QStringLiteral("scale_y"), r.scale_y},
                     {QStringLiteral("value_x"), r.value_x},   {QStringLiteral("value_y"), r.value_y},
                     {QStringLiteral("valid"), r.valid}};
}

projection::PreviewDragResolution preview_resolution_of(const QVariant& value) {
  const QVariantMap f = record_fields(value);
  const auto number = [&f](const char* name) { return f.value(QString::fromLatin1(name)).toFloat(); };
  const auto flag = [&f](const char* name) { return f.value(QString::fromLatin1(name)).toBool(); };
  return {.anchor_x = number("anchor_x"),
          .anchor_y = number("anchor_y"),
          .guide_x = number("guide_x"),
          .guide_y = number("guide_y"),
          .opacity = number("opacity"),
          .position_x = number("position_x"),
          .position_y = number("position_y"),
          .rotation = number("rotation"),
          .scale_x = number("scale_x"),
          .scale_y = number("scale_y"),
          .changed = flag("changed"),
          .guide_horizontal = flag("guide_horizontal"),
          .guide_vertical = flag("guide_vertical"),
          .valid = flag("valid")};
}

void install_preview_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker) {
  namespace p = projection;
  namespace msg = worker::msg;
  using Live = std::optional<p::PreviewDragResolution>;
  auto& preview = globals.get<PreviewBackend>();
  auto& editor = globals.get<EditorStore>();
  const WeakGlobal<PreviewStore> store = globals.as_weak<PreviewStore>();
  const WeakGlobal<EditorStore> project_store = globals.as_weak<EditorStore>();
  // Each sending handler owns its sender clone.
  const auto sender = [&worker] { return worker; };

  preview.on_hit_test([](const Sequence& sequence, int tick, float x, float y, float vw, float vh, float zoom,
                         float pan_x, float pan_y) {
    return preview_variant(p::hit_test_in_viewport(plain_of(sequence), tick, x, y, vw, vh, zoom, pan_x, pan_y));
  });
  preview.on_selected_contains([](const Sequence& sequence, const QString& clip, int tick, float x, float y, float vw,
                                  float vh, float zoom, float pan_x, float pan_y) {
    return p::selected_clip_contains_in_viewport(plain_of(sequence), clip.toStdString(), tick, x, y, vw, vh, zoom,
                                                 pan_x, pan_y);
  });
  preview.on_selection_box([](const Sequence& sequence, const QString& clip, int tick, float vw, float vh, float zoom,
                              float pan_x, float pan_y, bool has_live, const QVariant& live) {
    const Live given = has_live ? Live(preview_resolution_of(live)) : std::nullopt;
    return preview_variant(
        p::selection_box_in_viewport(plain_of(sequence), clip.toStdString(), tick, vw, vh, zoom, pan_x, pan_y, given));
  });
  preview.on_sprite_placement([](const Sequence& sequence, const QString& clip, int tick, float vw, float vh,
                                 float zoom, float pan_x, float pan_y, bool has_live, const QVariant& live) {
    const Live given = has_live ? Live(preview_resolution_of(live)) : std::nullopt;
    return preview_variant(p::sprite_placement_in_viewport(plain_of(sequence), clip.toStdString(), tick, vw, vh, zoom,
                                                           pan_x, pan_y, given));
  });
  preview.on_motion_path([](const Sequence& sequence, const QString& clip, float vw, float vh, float zoom, float pan_x,
                            float pan_y, int selected_tick, int edit_kind, int edit_tick, float edit_x, float edit_y,
                            bool mirror) {
    return preview_variant(p::motion_path_in_viewport(plain_of(sequence), clip.toStdString(), vw, vh, zoom, pan_x,
                                                      pan_y, selected_tick, edit_kind, edit_tick, edit_x, edit_y,
                                                      mirror));
  });
  preview.on_resolve_motion_path_drag([](const Sequence& sequence, const QString& clip, int tick, float x, float y,
                                         float vw, float vh, float zoom, float pan_x, float pan_y, int edit_kind,
                                         int keyframe_tick) {
    return preview_variant(p::resolve_motion_path_drag(plain_of(sequence), clip.toStdString(), tick, x, y, vw, vh, zoom,
                                                       pan_x, pan_y, edit_kind, keyframe_tick));
  });
  preview.on_motion_path_select_keyframe([store](int tick) {
    if (auto* s = store.upgrade()) s->set_motion_selected_tick(tick);
  });
  preview.on_motion_path_commit_keyframe(
      [w = sender(), project_store](const QString& clip_id, int tick, float x, float y) mutable {
        const EditorStore* editor_store = project_store.upgrade();
        if (editor_store == nullptr) return;
        const std::string id = clip_id.toStdString();
        const std::optional<p::Clip> clip = p::find_projected_clip(plain_of(editor_store->get_project().sequence), id);
        if (!clip) return;
        for (const p::ParamKeyframe& keyframe : clip->kf_position) {
          if (keyframe.tick != tick) continue;
          const p::PositionCommitBits bits = p::position_keyframe_commit_bits(keyframe);
          std::optional<models::SpatialTangents> tangents;
          if (bits.has_tangents) {
            tangents = models::SpatialTangents{.out_t = {bits.out[0], bits.out[1]}, .in_t = {bits.in[0], bits.in[1]}};
          }
          w.send(msg::SetParamKeyframe{.clip = id,
                                       .param = models::ClipParam::position(),
                                       .tick = std::int64_t{tick},
                                       .value = models::ParamValue::vec2({x, y}),
                                       .easing = bits.easing,
                                       .tangents = tangents});
          return;
        }
      });
  preview.on_motion_path_commit_tangents(
      [w = sender()](const QString& clip, int tick, float ox, float oy, float ix, float iy) mutable {
        w.send(msg::SetParamKeyframeTangents{.clip = clip.toStdString(),
                                             .tick = std::int64_t{tick},
                                             .tangents = models::SpatialTangents{.out_t = {ox, oy}, .in_t = {ix, iy}}});
      });
  preview.on_resolve_drag([](const Sequence& sequence, const QString& clip, int tick, float sx, float sy, float cx,
                             float cy, float vw, float vh, float zoom, float pan_x, float pan_y, float snap) {
    return preview_variant(p::resolve_drag_in_viewport(plain_of(sequence), clip.toStdString(), tick, sx, sy, cx, cy, vw,
                                                       vh, zoom, pan_x, pan_y, snap));
  });
  preview.on_nudge([](const Sequence& sequence, const QString& clip, int tick, float dx, float dy) {
    return preview_variant(p::nudge_in_canvas(plain_of(sequence), clip.toStdString(), tick, dx, dy));
  });
  preview.on_resolve_scale([](const Sequence& sequence, const QString& clip, int tick, float sx, float sy, float cx,
                              float cy, float vw, float vh, float zoom, float pan_x, float pan_y) {
    return preview_variant(p::resolve_scale_in_viewport(plain_of(sequence), clip.toStdString(), tick, sx, sy, cx, cy,
                                                        vw, vh, zoom, pan_x, pan_y));
  });
  preview.on_resolve_rotate([](const Sequence& sequence, const QString& clip, int tick, float sx, float sy, float cx,
                               float cy, float vw, float vh, float zoom, float pan_x, float pan_y, float snap) {
    return preview_variant(p::resolve_rotate_in_viewport(plain_of(sequence), clip.toStdString(), tick, sx, sy, cx, cy,
                                                         vw, vh, zoom, pan_x, pan_y, snap));
  });
  preview.on_resolve_anchor([](const Sequence& sequence, const QString& clip, int tick, float sx, float sy, float cx,
                               float cy, float vw, float vh, float zoom, float pan_x, float pan_y) {
    return preview_variant(p::resolve_anchor_in_viewport(plain_of(sequence), clip.toStdString(), tick, sx, sy, cx, cy,
                                                         vw, vh, zoom, pan_x, pan_y));
  });
  preview.on_clamp_view([](float cw, float ch, float vw, float vh, float zoom, float pan_x, float pan_y) {
    return preview_variant(p::clamp_view({cw, ch, vw, vh}, zoom, pan_x, pan_y));
  });
  preview.on_zoom_to([](float cw, float ch, float vw, float vh, float zoom, float pan_x, float pan_y, float fx,
                        float fy, float requested) {
    return preview_variant(p::zoom_to({cw, ch, vw, vh}, zoom, pan_x, pan_y, fx, fy, requested));
  });
  preview.on_pan_view(
      [](float cw, float ch, float vw, float vh, float zoom, float pan_x, float pan_y, float dx, float dy) {
        return preview_variant(p::pan_view({cw, ch, vw, vh}, zoom, pan_x, pan_y, dx, dy));
      });

  editor.on_on_preview_transform_overridden([w = sender()](const QString& clip, float px, float py, float ax, float ay,
                                                           float sx, float sy, float rotation, float opacity,
                                                           int tick) mutable {
    w.send(msg::TransformOverride{.clip = clip.toStdString(),
                                  .transform = gesture_transform(px, py, ax, ay, sx, sy, rotation, opacity),
                                  .tick = std::int64_t{tick}});
  });
  editor.on_on_preview_gesture_started([w = sender()](const QString& clip, int tick) mutable {
    w.send(msg::BeginTransformGesture{.clip = clip.toStdString(), .tick = std::int64_t{tick}});
  });
  editor.on_on_preview_gesture_abandoned([w = sender()]() mutable { w.send(msg::AbandonTransformGesture{}); });
  editor.on_on_preview_override_cleared(
      [w = sender()](int tick) mutable { w.send(msg::ClearPreviewOverride{.tick = std::int64_t{tick}}); });
  editor.on_on_clip_transform_committed([w = sender()](const QString& clip, float px, float py, float ax, float ay,
                                                       float sx, float sy, float rotation, float opacity,
                                                       int tick) mutable {
    w.send(msg::SetClipTransform{.clip = clip.toStdString(),
                                 .transform = gesture_transform(px, py, ax, ay, sx, sy, rotation, opacity),
                                 .tick = std::int64_t{tick}});
  });
}

}  // namespace velmora::ui
