# The media side of the simulated device: fixtures and the live, playback
# and talk streamers.
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MediaSim.cpp ${CMAKE_CURRENT_LIST_DIR}/RecorderSim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptedRecordings.cpp)
# Pictures of the simulated recordings, encoded as they play (libx264
# through libavcodec), so that no clip is stored for them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KV_DEVSIM_AV REQUIRED IMPORTED_TARGET libavcodec libavutil)
# The live pictures changed by a channel's image settings, made again the same way.
add_library(kv_devsim_recording ${KV_LIBRARY_TYPE} ${CMAKE_CURRENT_LIST_DIR}/RecordingPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiveImage.cpp)
target_link_libraries(kv_devsim_recording PUBLIC kv_devsim PRIVATE PkgConfig::KV_DEVSIM_AV)
kv_target_defaults(kv_devsim_recording)
set_target_properties(kv_devsim_recording PROPERTIES AUTOMOC OFF)
