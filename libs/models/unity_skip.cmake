# Sources of the model compiled on their own in unity builds: their
# file-local helpers (invalid, end_of, format_f32, read_named, ...) share names
# with other files', which a batch would merge. Shared with the fuzz build.
set(VELMORA_MODELS_UNITY_SKIP
  bundle.cpp
  clip.cpp
  easing.cpp
  effects.cpp
  json/clip_json.cpp
  json/look_json.cpp
  json/text_style_json.cpp
  mask.cpp
  project_audio.cpp
  project_effects.cpp
  project_file.cpp
  project_look.cpp
  project_params.cpp
  project_placement.cpp
  project_retiming.cpp
  project_transitions.cpp
  retiming.cpp
  shape.cpp
  styles.cpp
  text_style.cpp
  timeline.cpp
)
