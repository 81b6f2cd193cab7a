#include "action/edit/project_settings.hpp"

#include <utility>

namespace velmora::engine::edit {

ActionResult RestoreCanvasAction::apply(EditContext& context) {
  return set_canvas::set_canvas(context, canvas_.aspect, canvas_.background);
}

ActionResult RestoreProjectNameAction::apply(EditContext& context) {
  return set_project_name::set_project_name(context, std::move(name_));
}

namespace set_canvas {

ActionPtr set_canvas(EditContext& context, models::CanvasAspect aspect, std::array<std::uint8_t, 3> background) {
  models::CanvasSettings& canvas = context.project.timeline.canvas;
  auto inverse = std::make_unique<RestoreCanvasAction>(canvas);
  canvas = models::CanvasSettings{aspect, background};
  return inverse;
}

}  // namespace set_canvas

namespace set_project_name {

ActionPtr set_project_name(EditContext& context, std::string name) {
  std::swap(context.project.name, name);
  return std::make_unique<RestoreProjectNameAction>(std::move(name));
}

}  // namespace set_project_name

}  // namespace velmora::engine::edit
