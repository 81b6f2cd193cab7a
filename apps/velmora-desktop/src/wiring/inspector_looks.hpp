#pragma once
// The clip inspector's look section: blend mode, filter, adjustments and
// their live preview, mask, chroma key, crop, motion blur and fit. Each
// callback queues one request; the mask and chroma edits that depend on the
// clip's current record are built by the worker from its own project.

#include <QtCore/QVariant>

#include "velmora/core/values.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/motion_blur.hpp"
#include "worker/handle.hpp"

namespace velmora::ui {

class GlobalHolder;

// A ClipAdjust (a JS object or a gadget with its eleven float fields) as
// constant channels; a missing or unreadable field is 0.
models::ColorAdjustments adjustments_from_ui(const QVariant& adjust);
// The region kept by cutting fractions off each edge; an extent below 0.01
// (or NaN) becomes 0.01.
core::CropRect crop_from_edges(float left, float top, float right, float bottom);
// Negative samples mean the default 8; otherwise 2..32.
std::uint32_t motion_blur_samples(int samples);

void install_look_handlers(GlobalHolder& globals, const worker::WorkerHandle& worker);

}  // namespace velmora::ui
