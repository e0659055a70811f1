# Record download by file and by time over the media port and the download
# stream client, with pause and resume.
list(APPEND KV_NET_OPS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/record_download.cpp
)
