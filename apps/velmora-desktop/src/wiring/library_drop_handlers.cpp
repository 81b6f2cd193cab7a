#include "wiring/library_drop_handlers.hpp"

#include <QtCore/QTimer>

#include "projection/helpers.hpp"
#include "projection/library_keys.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "velmora/core/log.hpp"

namespace velmora::ui {
namespace {

constexpr std::string_view kDropLog = "velmora_desktop::wire_engine";
constexpr float kPickedLutIntensity = 0.8F;

std::optional<std::string> after_prefix(const std::string& key, std::string_view prefix) {
  if (!key.starts_with(prefix)) return std::nullopt;
  return key.substr(prefix.size());
}

std::string path_text(const std::filesystem::path& path) { return projection::lossy_text(path.string()); }

// An absolute path whose extension is "cube" in any letter case.
bool is_cube_file(const std::string& lut) {
  const std::filesystem::path path(lut);
  if (!path.is_absolute()) return false;
  const std::string extension = path.extension().string();
  if (extension.size() != 5) return false;
  std::string lower;
  for (const char c : extension.substr(1)) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  return lower == "cube";
}

}  // namespace

std::optional<worker::msg::AddGenerated> generated_drop(const TextPresetRegistry& presets, const LottieRegistry& lottie,
                                                        const std::string& key, std::string track, std::int64_t start,
                                                        std::int64_t length, std::int64_t row) {
  worker::msg::AddGenerated request;
  request.track = std::move(track);
  request.start = start;
  request.duration = length;
  request.row = row;
  request.effect = after_prefix(key, "effect:");
  if (const auto preset = after_prefix(key, "text-preset:")) {
    auto built = presets.with(*preset, [](const TextPreset& found) {
      return std::pair{text_presets::generator_for(found), text_presets::animations_for(found)};
    });
    if (!built) {
      core::log::warn(kDropLog, "ignoring drop of unknown text preset", {{"preset_id", *preset}});
      return std::nullopt;
    }
    request.generator = std::move(built->first);
    request.animations = std::move(built->second);
    return request;
  }
  if (const auto asset = after_prefix(key, "lottie:")) {
    auto built = lottie.with(*asset, [](const LottieAsset& found) {
      return models::Generator(models::Generator::Lottie{path_text(found.path), found.width, found.height});
    });
    if (!built) {
      core::log::warn(kDropLog, "ignoring drop of unknown lottie asset", {{"lottie_id", *asset}});
      return std::nullopt;
    }
    request.generator = std::move(*built);
    return request;
  }
  auto generator = projection::generator_from_key(key);
  if (!generator) {
    core::log::warn(kDropLog, "ignoring drop of unknown generator key", {{"generator", key}});
    return std::nullopt;
  }
  request.generator = std::move(*generator);
  return request;
}

void install_library_drop_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker,
                                   const CatalogRegistries& registries) {
  auto& editor = globals.get<EditorStore>();
  editor.on_on_clip_dropped(
      [w = worker](const QString& media, const QString& track, int start, int row, bool insert) mutable {
        w.send(worker::msg::AddClip{media.toStdString(), track.toStdString(), start, row, insert});
      });
  editor.on_on_generated_dropped([w = worker, presets = registries.text_presets, lottie = registries.lottie](
                                     const QString& key, const QString& track, int start, int length, int row) mutable {
    if (auto request = generated_drop(*presets, *lottie, key.toStdString(), track.toStdString(), start, length, row)) {
      w.send(std::move(*request));
    }
  });
}

void install_clip_lut_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker,
                               std::shared_ptr<LutRegistry> luts, std::shared_ptr<FileDialogs> dialogs) {
  auto& inspector = globals.get<InspectorBackend>();
  inspector.on_set_clip_lut(
      [w = worker, luts = std::move(luts)](const QString& clip, const QString& lut, float intensity) mutable {
        const std::string chosen = lut.toStdString();
        std::string path;
        if (!chosen.empty() && is_cube_file(chosen)) {
          path = chosen;
        } else if (!chosen.empty()) {
          auto found = luts->with(chosen, [](const std::filesystem::path& file) { return path_text(file); });
          if (!found) {
            core::log::warn(kDropLog, "set-clip-lut ignored: unknown catalog id", {{"lut", chosen}});
            return;
          }
          path = std::move(*found);
        }
        w.send(worker::msg::SetClipLut{clip.toStdString(), std::move(path), intensity});
      });
  if (!dialogs) return;
  // The dialog opens once the current UI event has been handled in full.
  inspector.on_pick_clip_lut(
      [w = worker, dialogs = std::move(dialogs), host = &inspector](const QString& clip) mutable {
        QTimer::singleShot(0, host, [w, dialogs, id = clip.toStdString()]() mutable {
          dialogs->open_files(false, {FileFilter{QStringLiteral("LUT"), {QStringLiteral("cube")}}},
                              [w, id](const FileDialogs::Paths& chosen) mutable {
                                if (!chosen.empty()) {
                                  w.send(worker::msg::SetClipLut{id, path_text(chosen.front()), kPickedLutIntensity});
                                }
                              });
        });
      });
}

}  // namespace velmora::ui
