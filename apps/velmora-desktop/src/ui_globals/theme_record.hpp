#pragma once
// The theme as QML reads it: `AppStore.theme.accent`,
// `AppStore.theme.typography.label.size`. Every record points at one of the
// three constant looks, so reading costs no copy.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>

#include "shell/theme.hpp"

namespace velmora::ui {

class TextStyle {
  Q_GADGET
  Q_PROPERTY(qreal size READ size CONSTANT)
  Q_PROPERTY(int weight READ weight CONSTANT)
  Q_PROPERTY(bool italic READ italic CONSTANT)

 public:
  TextStyle() = default;
  explicit TextStyle(shell::TextStyle style) : style_(style) {}
  [[nodiscard]] qreal size() const { return style_.size; }
  [[nodiscard]] int weight() const { return style_.weight; }
  [[nodiscard]] bool italic() const { return style_.italic; }
  friend bool operator==(const TextStyle&, const TextStyle&) = default;

 private:
  shell::TextStyle style_;
};

class Typography {
  Q_GADGET
  Q_PROPERTY(QString family READ family CONSTANT)
  Q_PROPERTY(QString mono_family READ mono_family CONSTANT)
  Q_PROPERTY(velmora::ui::TextStyle body READ body CONSTANT)
  Q_PROPERTY(velmora::ui::TextStyle caption READ caption CONSTANT)
  Q_PROPERTY(velmora::ui::TextStyle title READ title CONSTANT)
  Q_PROPERTY(velmora::ui::TextStyle heading READ heading CONSTANT)
  Q_PROPERTY(velmora::ui::TextStyle label READ label CONSTANT)
  Q_PROPERTY(velmora::ui::TextStyle small READ small CONSTANT)

 public:
  Typography() = default;
  explicit Typography(const shell::Typography* values) : values_(values) {}
  // An empty family is the platform's UI font. Handed to QML as "", a text
  // would ask for a font without a family, which fontconfig may answer with a
  // serif face; the application font names the platform's choice.
  [[nodiscard]] QString family() const {
    return values_->family.empty() ? QGuiApplication::font().family() : from_view(values_->family);
  }
  [[nodiscard]] QString mono_family() const { return from_view(values_->mono_family); }
  [[nodiscard]] TextStyle body() const { return TextStyle(values_->body); }
  [[nodiscard]] TextStyle caption() const { return TextStyle(values_->caption); }
  [[nodiscard]] TextStyle title() const { return TextStyle(values_->title); }
  [[nodiscard]] TextStyle heading() const { return TextStyle(values_->heading); }
  [[nodiscard]] TextStyle label() const { return TextStyle(values_->label); }
  [[nodiscard]] TextStyle small() const { return TextStyle(values_->small); }
  friend bool operator==(const Typography& a, const Typography& b) { return a.values_ == b.values_; }

 private:
  static QString from_view(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  const shell::Typography* values_ = &shell::theme_for_index(shell::kDarkBlue).typography;
};

class Theme {
  Q_GADGET
  Q_PROPERTY(velmora::ui::Typography typography READ typography CONSTANT)
  Q_PROPERTY(QColor accent_alt READ accent_alt CONSTANT)
  Q_PROPERTY(QColor accent_hover READ accent_hover CONSTANT)
  Q_PROPERTY(QColor on_accent READ on_accent CONSTANT)
  Q_PROPERTY(QColor accent READ accent CONSTANT)
  Q_PROPERTY(qreal radius_dialog READ radius_dialog CONSTANT)
  Q_PROPERTY(qreal radius_popup READ radius_popup CONSTANT)
  Q_PROPERTY(qreal zero_length READ zero_length CONSTANT)
  Q_PROPERTY(qreal radius_control READ radius_control CONSTANT)
  Q_PROPERTY(qreal pane_max_width READ pane_max_width CONSTANT)
  Q_PROPERTY(qreal timeline_max_height READ timeline_max_height CONSTANT)
  Q_PROPERTY(qreal pane_min_width READ pane_min_width CONSTANT)
  Q_PROPERTY(qreal timeline_min_height READ timeline_min_height CONSTANT)
  Q_PROPERTY(qreal grip_size READ grip_size CONSTANT)
  Q_PROPERTY(qreal bar_height READ bar_height CONSTANT)
  Q_PROPERTY(qreal space_16 READ space_16 CONSTANT)
  Q_PROPERTY(qreal space_10 READ space_10 CONSTANT)
  Q_PROPERTY(qreal space_0 READ space_0 CONSTANT)
  Q_PROPERTY(qreal space_8 READ space_8 CONSTANT)
  Q_PROPERTY(qreal space_24 READ space_24 CONSTANT)
  Q_PROPERTY(qreal space_4 READ space_4 CONSTANT)
  Q_PROPERTY(qreal space_30 READ space_30 CONSTANT)
  Q_PROPERTY(qreal hairline READ hairline CONSTANT)
  Q_PROPERTY(qreal spare_length READ spare_length CONSTANT)
  Q_PROPERTY(qreal space_2 READ space_2 CONSTANT)
  Q_PROPERTY(qreal scrollbar_size READ scrollbar_size CONSTANT)
  Q_PROPERTY(QColor scrollbar_thumb READ scrollbar_thumb CONSTANT)
  Q_PROPERTY(QColor scrollbar_thumb_pressed READ scrollbar_thumb_pressed CONSTANT)
  Q_PROPERTY(QColor scrollbar_thumb_hover READ scrollbar_thumb_hover CONSTANT)
  Q_PROPERTY(qreal scrollbar_thumb_width READ scrollbar_thumb_width CONSTANT)
  Q_PROPERTY(qreal scrollbar_thumb_min READ scrollbar_thumb_min CONSTANT)
  Q_PROPERTY(qreal scrollbar_thumb_radius READ scrollbar_thumb_radius CONSTANT)
  Q_PROPERTY(QColor scrollbar_track READ scrollbar_track CONSTANT)
  Q_PROPERTY(QColor grip_active READ grip_active CONSTANT)
  Q_PROPERTY(QColor grip READ grip CONSTANT)
  Q_PROPERTY(QColor danger READ danger CONSTANT)
  Q_PROPERTY(QColor surface READ surface CONSTANT)
  Q_PROPERTY(QColor card READ card CONSTANT)
  Q_PROPERTY(QColor card_border READ card_border CONSTANT)
  Q_PROPERTY(QColor text_disabled READ text_disabled CONSTANT)
  Q_PROPERTY(QColor toggle_off READ toggle_off CONSTANT)
  Q_PROPERTY(QColor hover_overlay READ hover_overlay CONSTANT)
  Q_PROPERTY(QColor active_overlay READ active_overlay CONSTANT)
  Q_PROPERTY(QColor accent_soft READ accent_soft CONSTANT)
  Q_PROPERTY(QColor surface_raised READ surface_raised CONSTANT)
  Q_PROPERTY(QColor surface_high READ surface_high CONSTANT)
  Q_PROPERTY(qreal radius_panel READ radius_panel CONSTANT)
  Q_PROPERTY(QColor bg READ bg CONSTANT)
  Q_PROPERTY(QColor media_bg READ media_bg CONSTANT)
  Q_PROPERTY(QColor divider READ divider CONSTANT)
  Q_PROPERTY(QColor text_muted READ text_muted CONSTANT)
  Q_PROPERTY(QColor text READ text CONSTANT)
  Q_PROPERTY(QColor text_secondary READ text_secondary CONSTANT)
  Q_PROPERTY(QColor track_lane READ track_lane CONSTANT)
  Q_PROPERTY(QColor spare_color READ spare_color CONSTANT)
  Q_PROPERTY(qreal clip_extent READ clip_extent CONSTANT)
  Q_PROPERTY(qreal clip_radius READ clip_radius CONSTANT)
  Q_PROPERTY(qreal spare_extent READ spare_extent CONSTANT)

 public:
  Theme() = default;
  explicit Theme(const shell::Theme& values) : values_(&values) {}
  [[nodiscard]] Typography typography() const { return Typography(&values_->typography); }
  [[nodiscard]] QColor accent_alt() const { return QColor::fromRgba(values_->accent_alt); }
  [[nodiscard]] QColor accent_hover() const { return QColor::fromRgba(values_->accent_hover); }
  [[nodiscard]] QColor on_accent() const { return QColor::fromRgba(values_->on_accent); }
  [[nodiscard]] QColor accent() const { return QColor::fromRgba(values_->accent); }
  [[nodiscard]] qreal radius_dialog() const { return values_->radius_dialog; }
  [[nodiscard]] qreal radius_popup() const { return values_->radius_popup; }
  [[nodiscard]] qreal zero_length() const { return values_->zero_length; }
  [[nodiscard]] qreal radius_control() const { return values_->radius_control; }
  [[nodiscard]] qreal pane_max_width() const { return values_->pane_max_width; }
  [[nodiscard]] qreal timeline_max_height() const { return values_->timeline_max_height; }
  [[nodiscard]] qreal pane_min_width() const { return values_->pane_min_width; }
  [[nodiscard]] qreal timeline_min_height() const { return values_->timeline_min_height; }
  [[nodiscard]] qreal grip_size() const { return values_->grip_size; }
  [[nodiscard]] qreal bar_height() const { return values_->bar_height; }
  [[nodiscard]] qreal space_16() const { return values_->space_16; }
  [[nodiscard]] qreal space_10() const { return values_->space_10; }
  [[nodiscard]] qreal space_0() const { return values_->space_0; }
  [[nodiscard]] qreal space_8() const { return values_->space_8; }
  [[nodiscard]] qreal space_24() const { return values_->space_24; }
  [[nodiscard]] qreal space_4() const { return values_->space_4; }
  [[nodiscard]] qreal space_30() const { return values_->space_30; }
  [[nodiscard]] qreal hairline() const { return values_->hairline; }
  [[nodiscard]] qreal spare_length() const { return values_->spare_length; }
  [[nodiscard]] qreal space_2() const { return values_->space_2; }
  [[nodiscard]] qreal scrollbar_size() const { return values_->scrollbar_size; }
  [[nodiscard]] QColor scrollbar_thumb() const { return QColor::fromRgba(values_->scrollbar_thumb); }
  [[nodiscard]] QColor scrollbar_thumb_pressed() const { return QColor::fromRgba(values_->scrollbar_thumb_pressed); }
  [[nodiscard]] QColor scrollbar_thumb_hover() const { return QColor::fromRgba(values_->scrollbar_thumb_hover); }
  [[nodiscard]] qreal scrollbar_thumb_width() const { return values_->scrollbar_thumb_width; }
  [[nodiscard]] qreal scrollbar_thumb_min() const { return values_->scrollbar_thumb_min; }
  [[nodiscard]] qreal scrollbar_thumb_radius() const { return values_->scrollbar_thumb_radius; }
  [[nodiscard]] QColor scrollbar_track() const { return QColor::fromRgba(values_->scrollbar_track); }
  [[nodiscard]] QColor grip_active() const { return QColor::fromRgba(values_->grip_active); }
  [[nodiscard]] QColor grip() const { return QColor::fromRgba(values_->grip); }
  [[nodiscard]] QColor danger() const { return QColor::fromRgba(values_->danger); }
  [[nodiscard]] QColor surface() const { return QColor::fromRgba(values_->surface); }
  [[nodiscard]] QColor card() const { return QColor::fromRgba(values_->card); }
  [[nodiscard]] QColor card_border() const { return QColor::fromRgba(values_->card_border); }
  [[nodiscard]] QColor text_disabled() const { return QColor::fromRgba(values_->text_disabled); }
  [[nodiscard]] QColor toggle_off() const { return QColor::fromRgba(values_->toggle_off); }
  [[nodiscard]] QColor hover_overlay() const { return QColor::fromRgba(values_->hover_overlay); }
  [[nodiscard]] QColor active_overlay() const { return QColor::fromRgba(values_->active_overlay); }
  [[nodiscard]] QColor accent_soft() const { return QColor::fromRgba(values_->accent_soft); }
  [[nodiscard]] QColor surface_raised() const { return QColor::fromRgba(values_->surface_raised); }
  [[nodiscard]] QColor surface_high() const { return QColor::fromRgba(values_->surface_high); }
  [[nodiscard]] qreal radius_panel() const { return values_->radius_panel; }
  [[nodiscard]] QColor bg() const { return QColor::fromRgba(values_->bg); }
  [[nodiscard]] QColor media_bg() const { return QColor::fromRgba(values_->media_bg); }
  [[nodiscard]] QColor divider() const { return QColor::fromRgba(values_->divider); }
  [[nodiscard]] QColor text_muted() const { return QColor::fromRgba(values_->text_muted); }
  [[nodiscard]] QColor text() const { return QColor::fromRgba(values_->text); }
  [[nodiscard]] QColor text_secondary() const { return QColor::fromRgba(values_->text_secondary); }
  [[nodiscard]] QColor track_lane() const { return QColor::fromRgba(values_->track_lane); }
  [[nodiscard]] QColor spare_color() const { return QColor::fromRgba(values_->spare_color); }
  [[nodiscard]] qreal clip_extent() const { return values_->clip_extent; }
  [[nodiscard]] qreal clip_radius() const { return values_->clip_radius; }
  [[nodiscard]] qreal spare_extent() const { return values_->spare_extent; }
  [[nodiscard]] const shell::Theme& values() const { return *values_; }
  friend bool operator==(const Theme& a, const Theme& b) { return a.values_ == b.values_; }

 private:
  const shell::Theme* values_ = &shell::theme_for_index(shell::kDarkBlue);
};

}  // namespace velmora::ui
