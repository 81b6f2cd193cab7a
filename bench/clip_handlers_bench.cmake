velmora_bench(clip_handlers_bench velmora_desktop_worker)
# Handlers are timed without their publish: see the seam in the source.
target_link_options(clip_handlers_bench PRIVATE
  "-Wl,--wrap=_ZN7velmora6worker18publish_projectionERNS_6engine6EngineERNS0_6UiSinkE")
