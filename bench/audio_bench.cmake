velmora_bench(audio_bench velmora_desktop_media velmora_decoder)
# The paced fake sound card of the media tests.
target_include_directories(audio_bench PRIVATE ${PROJECT_SOURCE_DIR}/apps/velmora-desktop/tests/media)
