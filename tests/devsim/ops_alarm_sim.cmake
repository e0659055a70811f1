# The alarm side of the simulated device: AI report subscription and the
# alarm parameter channel.
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/AlarmSim.cpp)
