#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/view_globals.hpp"

namespace velmora::ui {

void ExportBackend::reset_job_state() {
  set_running(false);
  set_done(false);
  set_failed(false);
  set_frames_done(0);
  set_frames_total(0);
  set_progress(0.0F);
  set_status_text(QString());
}

void TimelineStore::apply_selection(const SelectionUpdate& update) {
  set_selected_ids(update.ids);
  set_selected_track_id(update.track_id);
  set_selected_clip_id(update.clip_id);
}

}  // namespace velmora::ui
