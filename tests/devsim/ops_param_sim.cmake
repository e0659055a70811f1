# The parameter store: records per message for queries and sets.
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ParamStore.cpp)
# The demo's recorder: its settings from fixtures/demo and its channel abilities.
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DemoRecorder.cpp)

# The demo's recorder through the client's parameter pages, and the demo
# program's recordings of today.
kv_add_test(devsim_demo_recorder_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_recorder_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core
  DEPENDS devsim_server
  TIMEOUT 120
)
