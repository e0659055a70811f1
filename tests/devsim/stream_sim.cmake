# The device side of the stream protocol (live, playback, download, talk).
find_package(PkgConfig REQUIRED)
pkg_check_modules(KV_STREAMSIM_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/StreamSim.cpp)
target_link_libraries(kv_devsim PUBLIC PkgConfig::KV_STREAMSIM_JSONCPP)
