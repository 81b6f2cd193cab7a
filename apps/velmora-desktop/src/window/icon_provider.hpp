#pragma once
// Serves the Lucide icons tinted: "image://icon/<name>/<aarrggbb>". Qt 6.4
// has no colourising effect, so the stroke is drawn in black and the colour
// is laid over it, keeping the stroke's alpha.

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtQuick/QQuickImageProvider>

namespace velmora::window {

class IconProvider : public QQuickImageProvider {
 public:
  IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
  QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;
};

// Renders the named icon at `size` in `color`; a null image for an unknown name.
QImage render_icon(const QString& name, QSize size, const QColor& color);

}  // namespace velmora::window
