# Sources of the model compiled on their own in unity builds. None today: the
# files' file-local helpers have distinct names, so any batch of them compiles.
# A file whose helpers cannot be told apart goes here; the fuzz build shares
# the list.
set(VELMORA_MODELS_UNITY_SKIP)
