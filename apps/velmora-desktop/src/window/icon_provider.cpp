#include "window/icon_provider.hpp"

#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

namespace velmora::window {

QImage render_icon(const QString& name, QSize size, const QColor& color) {
  // Only plain names: the id comes from QML and must not walk the resources.
  for (const QChar c : name) {
    if (!(c.isLower() || c.isDigit() || c == u'-')) {
      return {};
    }
  }
  QFile file(QStringLiteral(":/velmora/icons/") + name + QStringLiteral(".svg"));
  if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    return {};
  }
  QSvgRenderer renderer(file.readAll());
  if (!renderer.isValid()) {
    return {};
  }
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), color);
  painter.end();
  return image;
}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
  const qsizetype slash = id.indexOf(u'/');
  const QString name = slash < 0 ? id : id.left(slash);
  QColor color(Qt::white);
  if (slash >= 0) {
    bool ok = false;
    const uint argb = id.mid(slash + 1).toUInt(&ok, 16);
    if (ok) {
      color = QColor::fromRgba(argb);
    }
  }
  const QSize out = requested.isValid() && !requested.isEmpty() ? requested : QSize(24, 24);
  QImage image = render_icon(name, out, color);
  if (size != nullptr) {
    *size = image.size();
  }
  return image;
}

}  // namespace velmora::window
