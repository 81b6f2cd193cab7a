# Compiled on its own in unity builds: its file-local plan helpers share names
# with freeze_frame.cpp. Shared with the fuzz build.
set(VELMORA_ENGINE_UNITY_SKIP action/edit/freeze_extract_audio.cpp)
