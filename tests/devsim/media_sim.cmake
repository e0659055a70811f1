# The media side of the simulated device: fixtures and the live, playback
# and talk streamers.
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MediaSim.cpp ${CMAKE_CURRENT_LIST_DIR}/RecorderSim.cpp)
