# Device side of the parameter and transfer requests.
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ApiSim.cpp)
