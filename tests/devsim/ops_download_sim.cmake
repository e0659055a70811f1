# The record download side of the simulated device.
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DownloadSim.cpp)
