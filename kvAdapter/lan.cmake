# LAN device search and modification, remote network tests.
list(APPEND KV_ADAPTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CParamRemoteTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_modify.cpp
)
