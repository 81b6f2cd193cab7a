#pragma once
// Canvas settings and the project's name: whole-value exchanges that cannot
// fail, each undone by an action holding the value it replaced.

#include <array>
#include <cstdint>
#include <string>

#include "velmora/engine/action.hpp"
#include "velmora/models/canvas.hpp"

namespace velmora::engine::edit {

class RestoreCanvasAction final : public EditAction {
 public:
  explicit RestoreCanvasAction(models::CanvasSettings canvas) : canvas_(canvas) {}
  ActionResult apply(EditContext& context) override;

 private:
  models::CanvasSettings canvas_;
};

class RestoreProjectNameAction final : public EditAction {
 public:
  explicit RestoreProjectNameAction(std::string name) : name_(std::move(name)) {}
  ActionResult apply(EditContext& context) override;

 private:
  std::string name_;
};

namespace set_canvas {
ActionPtr set_canvas(EditContext& context, models::CanvasAspect aspect, std::array<std::uint8_t, 3> background);
}  // namespace set_canvas

namespace set_project_name {
// Only the document's name; nothing on disk changes.
ActionPtr set_project_name(EditContext& context, std::string name);
}  // namespace set_project_name

}  // namespace velmora::engine::edit
