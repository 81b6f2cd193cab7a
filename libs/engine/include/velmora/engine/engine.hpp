#pragma once
// The undoable editing core over one open project. It owns the project, the
// renderer that draws it, the undo history, the path the project is bound to,
// the live overrides that change how one clip is drawn without touching the
// document, and two counters from which its owner tells whether there are
// unsaved changes. An engine belongs to one thread and takes no lock.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "velmora/commands/command.hpp"
#include "velmora/commands/outcome.hpp"
#include "velmora/core/frame_sink.hpp"
#include "velmora/core/image.hpp"
#include "velmora/core/time.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/engine/renderer_iface.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/render_error.hpp"
#include "velmora/models/styles.hpp"
#include "velmora/models/transform.hpp"

namespace velmora::engine {

// The live transform of one clip while the user drags it in the viewer.
struct TransformOverride {
  models::ClipId clip;
  models::ClipTransform transform;
  friend bool operator==(const TransformOverride&, const TransformOverride&) = default;
};

// The live look of one clip while a look slider is dragged.
struct LookOverride {
  models::ClipId clip;
  std::optional<models::Filter> filter;  // absent: drawn without a filter
  models::ColorAdjustments adjust;
  friend bool operator==(const LookOverride&, const LookOverride&) = default;
};

struct StylesOverride {
  models::ClipId clip;
  models::LayerStyles styles;
  friend bool operator==(const StylesOverride&, const StylesOverride&) = default;
};

struct GeneratorOverride {
  models::ClipId clip;
  models::Generator generator;
  friend bool operator==(const GeneratorOverride&, const GeneratorOverride&) = default;
};

// A renderer, or the reason none could be built.
using RendererResult = std::expected<std::unique_ptr<Renderer>, models::RenderError>;

class Engine {
 public:
  // The untitled empty project (24/1, no tracks) with an empty history of
  // max(depth, 1) steps. Fails when the renderer could not be built.
  static std::expected<Engine, EngineError> create(std::size_t depth, RendererResult renderer);
  static std::expected<Engine, EngineError> with_project(std::size_t depth, models::Project project,
                                                         RendererResult renderer);

  Engine(Engine&&) noexcept = default;
  Engine& operator=(Engine&&) noexcept = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() = default;

  // Written directly by the owner while a transform gesture runs.
  std::optional<TransformOverride> transform_override;

  // ---- the document and its replacement ----
  [[nodiscard]] const models::Project& project() const { return project_; }
  // A fresh untitled project with one Video track "Main", handed to
  // reset_project. Fails, changing nothing, only when ids run out.
  std::expected<void, EngineError> new_session();
  // Replaces the project; clears the history, the bound path and every
  // override; drops the renderer's media caches; the result counts as saved.
  void reset_project(models::Project project);

  // ---- commands and history ----
  std::expected<commands::ApplyOutcome, EngineError> apply(commands::Command command);
  bool undo();
  bool redo();
  void begin_group();
  void commit_group();
  void rollback_group();
  [[nodiscard]] const History& history() const { return history_; }

  // ---- state read by the owner ----
  // Names the document's state: equal revisions mean equal documents, so a
  // rolled-back group returns to the revision it started from, and a number
  // once left behind is never given to another state.
  [[nodiscard]] std::uint64_t revision() const { return revision_; }
  [[nodiscard]] std::uint64_t saved_revision() const { return saved_revision_; }
  [[nodiscard]] bool has_unsaved_changes() const { return revision_ != saved_revision_; }
  [[nodiscard]] const std::optional<std::filesystem::path>& project_path() const { return project_path_; }

  // Per-project rules for the assistant. Outside the history: a change cannot
  // be undone, but counts as unsaved.
  void set_agent_rules(std::string text);

  // ---- live overrides (not in the history, no counter change) ----
  void set_look_override(std::optional<LookOverride> value) { look_override_ = std::move(value); }
  void set_styles_override(std::optional<StylesOverride> value) { styles_override_ = std::move(value); }
  void set_generator_override(std::optional<GeneratorOverride> value) { generator_override_ = std::move(value); }
  [[nodiscard]] const std::optional<LookOverride>& look_override() const { return look_override_; }
  [[nodiscard]] const std::optional<StylesOverride>& styles_override() const { return styles_override_; }
  [[nodiscard]] const std::optional<GeneratorOverride>& generator_override() const { return generator_override_; }

  // ---- proxies ----
  void set_media_proxy(models::MediaId media, const std::filesystem::path& path);
  void clear_media_proxy(models::MediaId media);

  // ---- frames (the renderer's result, its failure as EngineError::Render) ----
  std::expected<core::RgbaImage, EngineError> get_frame_fit(core::RationalTime time, std::uint32_t max_width,
                                                            std::uint32_t max_height);
  std::expected<void, EngineError> get_frame_into(core::RationalTime time, std::uint32_t policy, core::FrameSink& sink);
  std::expected<void, EngineError> get_frame_fit_into(core::RationalTime time, std::uint32_t max_width,
                                                      std::uint32_t max_height, std::uint32_t policy,
                                                      core::FrameSink& sink);
  // Drawn without any live override.
  std::expected<std::optional<GestureFrames>, EngineError> get_gesture_frames(core::RationalTime time,
                                                                              models::ClipId clip, std::uint32_t width,
                                                                              std::uint32_t height);
  // What the renderer's last composited frame cost.
  [[nodiscard]] FrameCost last_frame_cost() const { return renderer_->last_frame_cost(); }
  // The generator's content size on the project's canvas, resolved at `at`.
  std::optional<PixelSize> generator_content_size(const models::Generator& generator, std::int64_t at);

 private:
  Engine(std::size_t depth, models::Project project, std::unique_ptr<Renderer> renderer);

  [[nodiscard]] RenderOverrides render_overrides() const;
  EditContext context() { return EditContext{project_, project_path_, history_, renderer_.get()}; }
  std::expected<commands::ApplyOutcome, EngineError> export_project(const std::filesystem::path& path);
  void ensure_main_track();

  std::unique_ptr<Renderer> renderer_;
  models::Project project_;
  History history_;
  std::optional<std::filesystem::path> project_path_;
  std::optional<LookOverride> look_override_;
  std::optional<StylesOverride> styles_override_;
  std::optional<GeneratorOverride> generator_override_;
  // A fresh revision for a changed document.
  void advance_revision();

  std::uint64_t revision_ = 0;
  std::uint64_t last_revision_ = 0;  // the highest ever given
  std::uint64_t saved_revision_ = 0;
  // The revision when the open undo group began, while every change since
  // is one the group's rollback takes back.
  std::optional<std::uint64_t> group_base_revision_;
};

}  // namespace velmora::engine
