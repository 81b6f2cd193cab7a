#pragma once
// The drag back end's answer to a clip trim.

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QVariantList>

namespace velmora::ui {

class ClipTrimResolution {
  Q_GADGET
  Q_PROPERTY(QVariantList ghosts MEMBER ghosts)
  Q_PROPERTY(int new_duration MEMBER new_duration)
  Q_PROPERTY(int new_start MEMBER new_start)
  Q_PROPERTY(int snap_tick MEMBER snap_tick)
  Q_PROPERTY(bool snapped MEMBER snapped)
  Q_PROPERTY(bool unchanged MEMBER unchanged)
  Q_PROPERTY(bool valid MEMBER valid)

 public:
  QVariantList ghosts;  // [GroupGhost]
  int new_duration = 0;
  int new_start = 0;
  int snap_tick = 0;
  bool snapped = false;
  bool unchanged = false;
  bool valid = false;

  // A refused trim: the UI ignores everything but `valid`, and `unchanged`
  // keeps a caller that reads it from moving anything.
  static ClipTrimResolution invalid() {
    ClipTrimResolution refused;
    refused.unchanged = true;
    return refused;
  }

  friend bool operator==(const ClipTrimResolution&, const ClipTrimResolution&) = default;
};

}  // namespace velmora::ui

Q_DECLARE_METATYPE(velmora::ui::ClipTrimResolution)
