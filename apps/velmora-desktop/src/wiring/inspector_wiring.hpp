#pragma once
// Wiring of the clip inspector, the keyframe strip and the effects library:
// every handler of their callbacks (but the LUT ones), the catalogue lists
// they show, filled once, and the installed font families, listed on a
// short-lived thread and handed to the UI thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;
class InspectorBackend;

// The rows of each catalogue list, in the catalogue's order.
struct InspectorCatalogues {
  QVariantList blend_modes;
  QVariantList mask_kinds;
  QVariantList filters;
  QVariantList in_animations;
  QVariantList out_animations;
  QVariantList combo_animations;
  QVariantList text_in_animations;
  QVariantList text_out_animations;
  QVariantList text_combo_animations;
  QVariantList effects;
  QVariantList transitions;
  QVariantList stickers;
};
InspectorCatalogues inspector_catalogues();

// The rows whose text contains the query, both lower-cased; every row for an
// empty query. Order is kept.
QStringList filter_fonts(const QString& query, const QStringList& rows);

// Lists the families on a thread of its own and sets `font_families` on the
// UI thread; dropped when the inspector or the event loop is gone by then,
// or once the lister was stopped. The owner joins the thread.
class FontFamilyLister {
 public:
  FontFamilyLister(InspectorBackend& inspector, std::function<std::vector<std::string>()> list_families);
  FontFamilyLister(const FontFamilyLister&) = delete;
  FontFamilyLister& operator=(const FontFamilyLister&) = delete;
  ~FontFamilyLister();

  // Nothing is delivered from now on; joins the thread. A listing still
  // running at `deadline` is logged and waited for: the system's font
  // library must not be in use while the program exits. False when it ran
  // past the deadline.
  bool stop(std::chrono::steady_clock::time_point deadline);

 private:
  std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
  std::future<void> listed_;
  std::thread thread_;
};

// Installs the handlers, fills the lists and starts listing the font
// families; the lister is the caller's to stop.
[[nodiscard]] std::unique_ptr<FontFamilyLister> wire_inspector(GlobalHolder& globals,
                                                               const worker::WorkerHandle& worker);

}  // namespace velmora::ui
