# Fisheye correction: state and C interface, meshes, GL programs, transforms,
# interaction and frame drawing; compiled into kv_render.
list(APPEND KV_FISHEYE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/fisheye/FishMath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fisheye/FishModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fisheye/FishMesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fisheye/FishGL.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fisheye/FishRender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fisheye/FishCorrect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fisheye/FishEyeCtrl.cpp
)
