#pragma once
// The globals of the library's catalogues, the assistant, settings, export
// and the small back ends whose members are plain values.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include "ui_globals/ui_global.hpp"

namespace velmora::ui {

class AgentStore : public UiGlobal {
  Q_OBJECT
  VELMORA_LIST(entries)
  VELMORA_PROPERTY(QStringList, chat_ids, {})
  VELMORA_PROPERTY(QStringList, chat_labels, {})
  VELMORA_PROPERTY(QString, active_chat_id, {})
  VELMORA_PROPERTY(bool, approval_pending, false)
  VELMORA_PROPERTY(QString, approval_title, {})
  VELMORA_PROPERTY(QString, approval_detail, {})
  VELMORA_PROPERTY(QStringList, plan_lines, {})
  VELMORA_PROPERTY(bool, plan_pending, false)
  VELMORA_PROPERTY(QString, config_path, {})
  VELMORA_PROPERTY(bool, busy, false)
  VELMORA_PROPERTY(bool, ai_configured, true)
  VELMORA_PROPERTY(bool, preview_before_applying, true)
  VELMORA_PROPERTY(bool, undo_available, false)
  VELMORA_PROPERTY(bool, rules_truncated, false)
  VELMORA_CALLBACK0(void, apply_plan)
  VELMORA_CALLBACK0(void, approve_system_tool)
  VELMORA_CALLBACK0(void, cancel)
  VELMORA_CALLBACK1(void, copy_text, const QString&)
  VELMORA_CALLBACK0(void, deny_system_tool)
  VELMORA_CALLBACK0(void, discard_plan)
  VELMORA_CALLBACK0(void, new_chat)
  VELMORA_CALLBACK1(void, select_chat, const QString&)
  VELMORA_CALLBACK1(void, send, const QString&)
  VELMORA_CALLBACK0(void, session_changed)
  VELMORA_CALLBACK1(void, set_project_rules, const QString&)

 public:
  static constexpr int kSlot = 0;
  using UiGlobal::UiGlobal;
};

class AiBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(bool, busy, false)
  VELMORA_PROPERTY(QString, error_text, {})
  VELMORA_PROPERTY(QString, kind, QStringLiteral("image"))
  VELMORA_PROPERTY(bool, has_key, false)
  VELMORA_PROPERTY(QString, route_text, {})
  VELMORA_LIST(media_items)
  VELMORA_LIST(tts_items)
  VELMORA_PROPERTY(QString, media_prompt, {})
  VELMORA_PROPERTY(QString, tts_prompt, {})
  VELMORA_CALLBACK2(void, generate, const QString&, const QString&)
  VELMORA_CALLBACK2(void, import, const QString&, int)
  VELMORA_CALLBACK0(void, refresh_route)

 public:
  static constexpr int kSlot = 1;
  using UiGlobal::UiGlobal;
};

class CanvasBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_CALLBACK2(void, set_canvas, int, const QColor&)

 public:
  static constexpr int kSlot = 4;
  using UiGlobal::UiGlobal;
};

class CloudBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(QString, error_text, {})
  VELMORA_PROPERTY(bool, has_more, false)
  VELMORA_LIST(items)
  VELMORA_PROPERTY(QString, kind, QStringLiteral("video"))
  VELMORA_PROPERTY(bool, loading_more, false)
  VELMORA_PROPERTY(QString, query, {})
  VELMORA_PROPERTY(QString, state, QStringLiteral("idle"))
  VELMORA_CALLBACK1(void, stock_import, int)
  VELMORA_CALLBACK0(void, stock_load_more)
  VELMORA_CALLBACK0(void, stock_search)

 public:
  static constexpr int kSlot = 5;
  using UiGlobal::UiGlobal;
};

class EffectsBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_LIST(effects)
  VELMORA_LIST(stickers)
  VELMORA_LIST(transitions)
  VELMORA_CALLBACK2(void, add_effect, const QString&, const QString&)
  VELMORA_CALLBACK2(void, add_transition, const QString&, const QString&)
  VELMORA_CALLBACK2(void, remove_effect, const QString&, int)
  VELMORA_CALLBACK1(void, remove_transition, const QString&)
  VELMORA_CALLBACK4(void, set_effect_param, const QString&, int, const QString&, float)
  VELMORA_CALLBACK7(void, set_effect_param_color, const QString&, int, const QString&, int, int, int, int)
  VELMORA_CALLBACK5(void, set_effect_param_vec2, const QString&, int, const QString&, float, float)
  VELMORA_CALLBACK2(void, set_transition, const QString&, int)

 public:
  static constexpr int kSlot = 8;
  using UiGlobal::UiGlobal;
};

class ExportBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(bool, done, false)
  VELMORA_PROPERTY(bool, failed, false)
  VELMORA_PROPERTY(int, frames_done, 0)
  VELMORA_PROPERTY(int, frames_total, 0)
  VELMORA_PROPERTY(QString, output_path, {})
  VELMORA_PROPERTY(float, progress, 0.0F)
  VELMORA_PROPERTY(bool, running, false)
  VELMORA_PROPERTY(QString, status_text, {})
  VELMORA_CALLBACK0(void, browse_output_clicked)
  VELMORA_CALLBACK0(void, cancel)
  VELMORA_CALLBACK0(void, reveal_output_clicked)
  VELMORA_CALLBACK3(void, start, const QString&, int, int)

 public:
  static constexpr int kSlot = 9;
  using UiGlobal::UiGlobal;

  // Back to "no job": the chosen output file stays.
  Q_INVOKABLE void reset_job_state();
};

// The catalogue back ends share their three members; each is its own global.
#define VELMORA_CATALOGUE_MEMBERS           \
  VELMORA_PROPERTY(QString, error_text, {}) \
  VELMORA_LIST(items)                       \
  VELMORA_PROPERTY(QString, state, QStringLiteral("idle"))

class LottieBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_CATALOGUE_MEMBERS
  VELMORA_CALLBACK0(void, refresh)

 public:
  static constexpr int kSlot = 13;
  using UiGlobal::UiGlobal;
};

class SfxBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_CATALOGUE_MEMBERS
  VELMORA_CALLBACK1(void, import, int)
  VELMORA_CALLBACK0(void, refresh)

 public:
  static constexpr int kSlot = 19;
  using UiGlobal::UiGlobal;
};

class TemplatesBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(QString, category, QStringLiteral("all"))
  VELMORA_CATALOGUE_MEMBERS
  VELMORA_CALLBACK1(void, refresh, const QString&)
  VELMORA_CALLBACK1(void, use_template, int)

 public:
  static constexpr int kSlot = 21;
  using UiGlobal::UiGlobal;
};

class TextPresetsBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_CATALOGUE_MEMBERS
  VELMORA_CALLBACK0(void, refresh)

 public:
  static constexpr int kSlot = 22;
  using UiGlobal::UiGlobal;
};

class RulerBackend : public UiGlobal {
  Q_OBJECT
  // [RulerTick]
  VELMORA_CALLBACK5(QVariantList, ticks, float, float, float, int, int)

 public:
  static constexpr int kSlot = 16;
  using UiGlobal::UiGlobal;
};

class SettingsBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(QString, ai_source, QStringLiteral("local"))
  VELMORA_PROPERTY(QString, ai_api_protocol, QStringLiteral("chat_completions"))
  VELMORA_PROPERTY(QString, ai_reasoning_summary, QStringLiteral("auto"))
  VELMORA_PROPERTY(QString, ai_base_url, {})
  VELMORA_PROPERTY(QString, ai_model, {})
  VELMORA_PROPERTY(QString, ai_api_key, {})
  VELMORA_PROPERTY(QString, ai_api_key_env, {})
  VELMORA_LIST(ai_model_rows)
  VELMORA_PROPERTY(bool, ai_busy, false)
  VELMORA_PROPERTY(QString, ai_status, {})
  VELMORA_PROPERTY(bool, ai_status_ok, false)
  VELMORA_LIST(cache_rows)
  VELMORA_PROPERTY(bool, cache_refreshing, false)
  VELMORA_PROPERTY(QString, cache_busy_id, {})
  VELMORA_PROPERTY(QString, cache_status, {})
  VELMORA_PROPERTY(QString, cache_error, {})
  VELMORA_PROPERTY(bool, cache_move_supported, false)
  VELMORA_PROPERTY(QString, storage_root, {})
  VELMORA_PROPERTY(bool, storage_root_editable, false)
  VELMORA_PROPERTY(QString, download_quota_mib, {})
  VELMORA_PROPERTY(QString, save_error, {})
  VELMORA_PROPERTY(QString, config_path, {})
  VELMORA_CALLBACK1(void, clear_cache, const QString&)
  VELMORA_CALLBACK0(void, refresh_caches)
  VELMORA_CALLBACK0(void, refresh_local_models)
  VELMORA_CALLBACK1(void, relocate_cache, const QString&)
  VELMORA_CALLBACK1(void, reveal_cache, const QString&)
  VELMORA_CALLBACK0(void, reveal_config)
  VELMORA_CALLBACK0(bool, save)
  VELMORA_CALLBACK0(void, test_connection)
  VELMORA_CALLBACK0(void, choose_storage_root)

 public:
  static constexpr int kSlot = 18;
  using UiGlobal::UiGlobal;
};

class StripBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(int, generation, 0)
  // [StripTile]
  VELMORA_CALLBACK10(QVariantList, filmstrip_tiles, const QString&, float, int, int, int, float, float, int, int, int)
  VELMORA_CALLBACK10(QVariantList, waveform_tiles, const QString&, float, int, int, int, float, float, int, int, int)

 public:
  static constexpr int kSlot = 20;
  using UiGlobal::UiGlobal;
};

class TransportBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_CALLBACK7(int, playback_tick, int, int, int, int, int, int, int)
  VELMORA_CALLBACK0(void, request_stop)
  VELMORA_CALLBACK0(void, transport_pause)
  VELMORA_CALLBACK3(void, transport_play, int, int, int)

 public:
  static constexpr int kSlot = 25;
  using UiGlobal::UiGlobal;
};

class UpdateBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(bool, available, false)
  VELMORA_PROPERTY(QString, version, {})
  VELMORA_CALLBACK0(void, open_update)

 public:
  static constexpr int kSlot = 28;
  using UiGlobal::UiGlobal;
};

class LibraryState : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(QString, active_tab, QStringLiteral("media"))
  VELMORA_PROPERTY(QString, audio_source, QStringLiteral("local"))
  VELMORA_PROPERTY(QString, media_source, QStringLiteral("local"))
  VELMORA_PROPERTY(QString, sticker_source, QStringLiteral("shapes"))
  VELMORA_PROPERTY(QString, text_source, QStringLiteral("titles"))

 public:
  static constexpr int kSlot = 31;
  using UiGlobal::UiGlobal;
};

}  // namespace velmora::ui
