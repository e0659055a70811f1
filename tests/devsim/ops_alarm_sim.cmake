# The alarm side of the simulated device: AI report subscription, the alarm
# parameter channel and its AI requests (answered with jsoncpp).
find_package(PkgConfig REQUIRED)
pkg_check_modules(KV_DEVSIM_JSON REQUIRED IMPORTED_TARGET jsoncpp)
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/AlarmSim.cpp ${CMAKE_CURRENT_LIST_DIR}/AlarmSim_ai.cpp)
target_link_libraries(kv_devsim PRIVATE PkgConfig::KV_DEVSIM_JSON)

# The AI answers of the parameter channel against the HTTP device's.
kv_add_test(devsim_ai_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/alarm_sim_ai_test.cpp
  LIBS kv_devsim PkgConfig::KV_DEVSIM_JSON Qt5::Core
)
