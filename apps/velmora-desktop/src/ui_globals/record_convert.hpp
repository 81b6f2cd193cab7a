#pragma once
// Between the plain UI records and their Qt faces. `face_of` runs where the
// records are made (the worker thread for the projection); `plain_of` gives a
// C++ handler the record behind a face, rebuilding it only for a face QML made.

#include <cstdint>
#include <memory>

#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include "ui_globals/record_faces.hpp"

namespace velmora::ui {

#define VELMORA_UI_DECLARE_CONVERSIONS(Record, LIST) \
  Record face_of(const projection::Record& record);  \
  projection::Record plain_of(const Record& face);
VELMORA_UI_RECORD_FACES(VELMORA_UI_DECLARE_CONVERSIONS)
#undef VELMORA_UI_DECLARE_CONVERSIONS

// The fields of a record QML hands over: a JS object arrives as a map, a
// record a handler returned may come back as a gadget.
QVariantMap record_fields(const QVariant& record);

// The UI's id list as the projection's text list.
projection::List<projection::Text> plain_ids(const QStringList& ids);

// A read-only image over RGBA bytes that `owner` keeps alive: no copy.
QImage image_over_pixels(std::shared_ptr<const void> owner, const std::uint8_t* data, std::uint32_t width,
                         std::uint32_t height, QImage::Format format);

}  // namespace velmora::ui
