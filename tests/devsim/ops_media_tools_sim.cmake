# The device side of thumbnails, timing, capture, pictures and the upgrade.
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MediaToolsSim.cpp)
