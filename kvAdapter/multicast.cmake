# The messages of the multicast discovery protocol, generated at build time by
# Debian's protoc for the protobuf lite runtime (target kv_multicast_pb).
find_package(Protobuf REQUIRED)
set(_kv_mc_out "${CMAKE_CURRENT_BINARY_DIR}")
add_custom_command(
  OUTPUT "${_kv_mc_out}/multicast.pb.cc" "${_kv_mc_out}/multicast.pb.h"
  COMMAND protobuf::protoc --cpp_out=${_kv_mc_out} -I ${CMAKE_CURRENT_LIST_DIR}
          ${CMAKE_CURRENT_LIST_DIR}/multicast.proto
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/multicast.proto" protobuf::protoc
  COMMENT "Generating multicast.pb.cc"
  VERBATIM
)
add_library(kv_multicast_pb ${KV_LIBRARY_TYPE} "${_kv_mc_out}/multicast.pb.cc")
target_include_directories(kv_multicast_pb PUBLIC "${_kv_mc_out}")
target_link_libraries(kv_multicast_pb PUBLIC protobuf::libprotobuf-lite)
kv_target_defaults(kv_multicast_pb)
set_target_properties(kv_multicast_pb PROPERTIES AUTOMOC OFF)
