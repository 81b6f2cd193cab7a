#pragma once
// Shows an image (the preview frame, a thumbnail) fitted into the item. The
// image is handed to the scene graph as it is: the texture is made on the
// render thread while the UI thread waits at the sync point, so a new 1080p
// frame costs the UI thread no copy and no conversion.

#include <QtGui/QImage>
#include <QtQuick/QQuickItem>

namespace velmora::ui {

class FrameItem : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(QImage image READ image WRITE set_image NOTIFY image_changed)
  // The rectangle the picture fills, inside the item (aspect kept).
  Q_PROPERTY(QRectF painted_rect READ painted_rect NOTIFY painted_rect_changed)

 public:
  explicit FrameItem(QQuickItem* parent = nullptr);

  [[nodiscard]] const QImage& image() const { return image_; }
  void set_image(const QImage& image);
  [[nodiscard]] QRectF painted_rect() const;

  Q_SIGNAL void image_changed();
  Q_SIGNAL void painted_rect_changed();

 protected:
  QSGNode* updatePaintNode(QSGNode* old_node, UpdatePaintNodeData* data) override;
  void geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) override;

 private:
  QImage image_;
  bool image_dirty_ = false;
};

// The largest rectangle of `size`'s aspect that fits `bounds`, centred.
QRectF fitted_rect(QSizeF size, QRectF bounds);

}  // namespace velmora::ui
