# The parameter store: records per message for queries and sets.
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ParamStore.cpp)
