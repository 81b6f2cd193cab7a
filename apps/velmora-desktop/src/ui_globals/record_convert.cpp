#include "ui_globals/record_convert.hpp"

#include <limits>
#include <type_traits>

#include <QtCore/QMetaProperty>

namespace velmora::ui {

namespace {

// The face type of a plain record, for the lists.
template <class Plain>
struct FaceType;
#define VELMORA_UI_FACE_TYPE(Record, LIST) \
  template <>                              \
  struct FaceType<projection::Record> {    \
    using type = Record;                   \
  };
VELMORA_UI_RECORD_FACES(VELMORA_UI_FACE_TYPE)
#undef VELMORA_UI_FACE_TYPE

template <class T>
concept HasFace = requires { typename FaceType<T>::type; };

// The records C++ handlers take back from QML keep the record they were made
// from; the small ones are rebuilt on the rare way back instead, which spares
// an allocation per keyframe row and time value when a project is published.
template <class T>
constexpr bool kKeepsSource = std::is_same_v<T, projection::Clip> || std::is_same_v<T, projection::Track> ||
                              std::is_same_v<T, projection::Sequence> || std::is_same_v<T, projection::Project>;

void release_owner(void* info) { delete static_cast<std::shared_ptr<const void>*>(info); }

int qt_value(std::int32_t value) { return value; }
float qt_value(float value) { return value; }
bool qt_value(bool value) { return value; }
int qt_value(projection::TrackKind kind) { return static_cast<int>(kind); }
QString qt_value(const projection::Text& text) {
  const std::string_view view = text.view();
  return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}
QColor qt_value(const projection::Color& color) { return {color.r, color.g, color.b, color.a}; }
QImage qt_value(const projection::Image& image) {
  if (image.empty()) return {};
  const auto& pixels = image.pixels;
  return image_over_pixels(pixels, pixels->pixels.data(), pixels->width, pixels->height, QImage::Format_RGBA8888);
}
[[maybe_unused]] QStringList qt_value(const projection::List<projection::Text>& list) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(list.size()));
  for (const auto& item : list) out.append(qt_value(item));
  return out;
}
template <class T>
  requires HasFace<T>
typename FaceType<T>::type qt_value(const T& record) {
  return face_of(record);
}
template <class T>
QVariantList qt_value(const projection::List<T>& list) {
  if (list.empty()) return {};  // most keyframe lists: no allocation
  QVariantList out;
  out.reserve(static_cast<qsizetype>(list.size()));
  for (const auto& item : list) out.append(QVariant::fromValue(qt_value(item)));
  return out;
}

void plain_assign(std::int32_t& out, int value) { out = value; }
void plain_assign(float& out, float value) { out = value; }
void plain_assign(bool& out, bool value) { out = value; }
void plain_assign(projection::TrackKind& out, int value) {
  out = value >= 0 && value <= static_cast<int>(projection::TrackKind::Adjustment) ? projection::TrackKind(value)
                                                                                   : projection::TrackKind::Video;
}
void plain_assign(projection::Text& out, const QString& value) { out = projection::Text(value.toStdString()); }
void plain_assign(projection::Color& out, const QColor& value) {
  const QColor rgb = value.toRgb();
  out = projection::Color{static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
                          static_cast<std::uint8_t>(rgb.blue()), static_cast<std::uint8_t>(rgb.alpha())};
}
void plain_assign(projection::Image& out, const QImage& value) {
  if (value.isNull()) {
    out = {};
    return;
  }
  const QImage rgba = value.convertToFormat(QImage::Format_RGBA8888);
  core::RgbaImage image;
  image.width = static_cast<std::uint32_t>(rgba.width());
  image.height = static_cast<std::uint32_t>(rgba.height());
  image.pixels.reserve(std::size_t{image.width} * image.height * 4);
  for (int y = 0; y < rgba.height(); ++y) {
    const uchar* row = rgba.constScanLine(y);
    image.pixels.insert(image.pixels.end(), row, row + std::size_t{image.width} * 4);
  }
  out.pixels = std::make_shared<const core::RgbaImage>(std::move(image));
}
[[maybe_unused]] void plain_assign(projection::List<projection::Text>& out, const QStringList& value) {
  out = plain_ids(value);
}
template <class T>
  requires HasFace<T>
void plain_assign(T& out, const typename FaceType<T>::type& face) {
  out = plain_of(face);
}
template <class T>
void plain_assign(projection::List<T>& out, const QVariantList& value) {
  std::vector<T> items;
  items.reserve(static_cast<std::size_t>(value.size()));
  for (const QVariant& item : value) {
    if constexpr (HasFace<T>) {
      items.push_back(plain_of(item.value<typename FaceType<T>::type>()));
    } else {
      items.push_back(item.value<T>());
    }
  }
  out = projection::List<T>(std::move(items));
}

}  // namespace

QVariantMap record_fields(const QVariant& record) {
  QVariantMap map = record.toMap();
  const QMetaObject* meta = record.metaType().metaObject();
  if (map.isEmpty() && meta != nullptr) {
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
      const QMetaProperty property = meta->property(i);
      map.insert(QString::fromLatin1(property.name()), property.readOnGadget(record.constData()));
    }
  }
  return map;
}

projection::List<projection::Text> plain_ids(const QStringList& ids) {
  std::vector<projection::Text> items;
  items.reserve(static_cast<std::size_t>(ids.size()));
  for (const QString& id : ids) items.emplace_back(id.toStdString());
  return projection::List<projection::Text>(std::move(items));
}

QImage image_over_pixels(std::shared_ptr<const void> owner, const std::uint8_t* data, std::uint32_t width,
                         std::uint32_t height, QImage::Format format) {
  constexpr auto kMaxSide = static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4);
  if (owner == nullptr || data == nullptr || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    return {};
  }
  const int w = static_cast<int>(width);
  // The const-data constructor makes the image read-only: a writer gets its
  // own copy and never touches the shared bytes.
  return {static_cast<const uchar*>(data),
          w,
          static_cast<int>(height),
          static_cast<qsizetype>(w) * 4,
          format,
          &release_owner,
          new std::shared_ptr<const void>(std::move(owner))};
}

#define VELMORA_UI_FACE_FIELD(type, name, init) face.name = qt_value(record.name);
#define VELMORA_UI_PLAIN_FIELD(type, name, init) plain_assign(record.name, face.name);
#define VELMORA_UI_EQUAL_FIELD(type, name, init) &&a.name == b.name
#define VELMORA_UI_DEFINE_CONVERSIONS(Record, LIST)                     \
  Record face_of(const projection::Record& record) {                    \
    Record face;                                                        \
    LIST(VELMORA_UI_FACE_FIELD)                                         \
    if constexpr (kKeepsSource<projection::Record>) {                   \
      face.source = std::make_shared<const projection::Record>(record); \
    }                                                                   \
    return face;                                                        \
  }                                                                     \
  projection::Record plain_of(const Record& face) {                     \
    if (face.source) return *face.source;                               \
    projection::Record record;                                          \
    LIST(VELMORA_UI_PLAIN_FIELD)                                        \
    return record;                                                      \
  }                                                                     \
  bool operator==(const Record& a, const Record& b) { return true LIST(VELMORA_UI_EQUAL_FIELD); }

using namespace projection;  // the field lists name their types unqualified
VELMORA_UI_RECORD_FACES(VELMORA_UI_DEFINE_CONVERSIONS)

}  // namespace velmora::ui
