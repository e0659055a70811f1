# Playback thumbnails (remote and local) and the remote upgrade.
list(APPEND KV_ADAPTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/remote_playback_thumbnails.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_playback_thumbnails.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upgrade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_tools_api.cpp
)
