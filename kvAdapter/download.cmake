# Record download: the download_record session and the device's download
# entries.
list(APPEND KV_ADAPTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/download_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_device.cpp
)
