# Record search and the record index, local, remote and synchronous playback,
# file conversion and file time.
list(APPEND KV_ADAPTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/record_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playback_util.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_playback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_playback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/remote_playback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_file_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playback_api.cpp
)
