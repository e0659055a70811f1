# The rest of the flat interface: query-set requests, parameter requests and
# own-socket requests against the simulated device; the presence of every
# name of the interface.
kv_add_test(kvnet_ops_api_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ops_api_request_test.cpp
  LIBS kv_devsim kv_net Qt5::Core
  TIMEOUT 180
)

kv_add_test(kvnet_ops_api_names_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ops_api_names_test.cpp
  LIBS kv_net
)
