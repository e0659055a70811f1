# Sources kept out of the unity builds, each with the reason. Included at the
# end of the top-level CMakeLists.txt, once every target exists.

# kv_unity_skip(<target> <source> ...): compile these sources of <target> alone.
function(kv_unity_skip target)
  if(NOT TARGET ${target})
    return()
  endif()
  foreach(src IN LISTS ARGN)
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${src}")
      message(WARNING "kv_unity_skip: ${src} does not exist (moved?)")
    endif()
    set_source_files_properties("${PROJECT_SOURCE_DIR}/${src}" TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# spandsp's telephony.h redeclares lrint()/lrintf() in a way that breaks once
# <cmath> was included earlier in the same unit.
kv_unity_skip(kv_recordfile player/record/G7xx.cpp)

# Declares every name of the flat interface as `void name()` to check that
# each one links; the real declarations of the other files contradict them.
kv_unity_skip(test_KvNet tests/KvNet/ops_api_names_test.cpp)
# Test files that bring whole namespaces of shared test aids into scope
# (`using namespace kvnettest`, `mediatest`, `streamtest`) and also define
# file-local helpers of the same names (user, wait_until, wait_ms, Device,
# HttpDevice, Sink, temp_path): in one unit the names become ambiguous.
kv_unity_skip(test_KvNet
  tests/KvNet/live_http_preview_test.cpp
  tests/KvNet/login_peer_test.cpp
  tests/KvNet/stream_message_test.cpp
  tests/KvNet/ops_api_request_test.cpp
  tests/KvNet/ops_media_tools_test.cpp
  tests/KvNet/ops_alarm_http_test.cpp
  tests/KvNet/ops_media_upgrade_test.cpp
  tests/KvNet/ops_download_http_test.cpp
  tests/KvNet/ops_lan_peer_test.cpp
  tests/KvNet/srp_loopback_test.cpp
  tests/KvNet/query_peer_test.cpp
  tests/KvNet/ops_download_media_test.cpp
)
# Includes Xlib, whose macros (Bool, None, Status) break Qt headers that
# follow it in the same unit.
kv_unity_skip(test_player tests/player/render/window_surface_test.cpp)
# Own byte writers and sample constants (be32, kStart, kStep, kVf) of the same
# names as the other MP4 tests'.
kv_unity_skip(test_player tests/player/mp4_demuxer_test.cpp tests/player/mp4_golden_test.cpp)
# File-local recorders and builders (on_text, new_entry, Caller, time_request)
# of the same names as other wrapper tests'.
kv_unity_skip(test_kvAdapter tests/kvAdapter/playback_peer_test.cpp tests/kvAdapter/download_device_test.cpp)
# Its put_text helper is found in another namespace than core_session_test's
# file-local put_text of another signature, which then hides it.
kv_unity_skip(test_kvAdapter tests/kvAdapter/alarm_login_reply_test.cpp)

# File-local constants and helpers of the same names as their neighbours' (kVendorOnvif, matches,
# kDeviceRootId, kChecked, kDevTypeIpc, kColUpgradeInfo, kColAutoPreview,
# kMediaPortProtocol).
kv_unity_skip(kv_comm comm/KvDevParamWrap.cpp)
kv_unity_skip(kv_treemodel model/kvChannelData.cpp model/kvTreeModelDrag.cpp model/kvTreeModelSelect.cpp)
kv_unity_skip(kv_equipment
  Equipmentmanagement/DeviceIteminfo_upgrade.cpp
  Equipmentmanagement/DeviceIteminfo_alarms.cpp
  Equipmentmanagement/DeviceIteminfo_info.cpp
  Equipmentmanagement/KvNetworkSerial.cpp
)
# The slice constants and slicedButton() of the tree view again.
kv_unity_skip(kv_treeviews model/kvDevTableView.cpp)
# The main window's file-local kMessageMs, TextId and editions() again.
kv_unity_skip(kv_appshell app/KvWindBase.cpp app/TitleBar.cpp app/KvTab.cpp)
# File-local fixtures and case tables (SliderCase, the VideoSetting fixture)
# whose names other live view tests use for their own.
kv_unity_skip(test_preview tests/preview/preview_video_setting_test.cpp
  tests/preview/preview_video_setting_http_test.cpp)
