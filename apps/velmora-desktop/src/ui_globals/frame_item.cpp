#include "ui_globals/frame_item.hpp"

#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGSimpleTextureNode>
#include <QtQuick/QSGTexture>

namespace velmora::ui {

QRectF fitted_rect(QSizeF size, QRectF bounds) {
  if (size.isEmpty() || bounds.isEmpty()) return {};
  const QSizeF fitted = size.scaled(bounds.size(), Qt::KeepAspectRatio);
  return {bounds.x() + (bounds.width() - fitted.width()) / 2.0, bounds.y() + (bounds.height() - fitted.height()) / 2.0,
          fitted.width(), fitted.height()};
}

FrameItem::FrameItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void FrameItem::set_image(const QImage& image) {
  const bool size_changed = image.size() != image_.size();
  image_ = image;
  image_dirty_ = true;
  Q_EMIT image_changed();
  if (size_changed) Q_EMIT painted_rect_changed();
  update();
}

QRectF FrameItem::painted_rect() const { return fitted_rect(QSizeF(image_.size()), boundingRect()); }

void FrameItem::geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) {
  QQuickItem::geometryChange(new_geometry, old_geometry);
  if (new_geometry.size() != old_geometry.size()) {
    Q_EMIT painted_rect_changed();
    update();
  }
}

QSGNode* FrameItem::updatePaintNode(QSGNode* old_node, UpdatePaintNodeData* /*data*/) {
  auto* node = static_cast<QSGSimpleTextureNode*>(old_node);
  const QRectF rect = painted_rect();
  if (image_.isNull() || rect.isEmpty() || window() == nullptr) {
    delete node;
    return nullptr;
  }
  if (node == nullptr) {
    node = new QSGSimpleTextureNode();
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    image_dirty_ = true;
  }
  if (image_dirty_) {
    node->setTexture(window()->createTextureFromImage(image_));
    image_dirty_ = false;
  }
  node->setRect(rect);
  return node;
}

}  // namespace velmora::ui
