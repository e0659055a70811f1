# The core services and device session layer, against a recording fake of the
# device SDK wrapper (tests/comm/core/FakeSdk.cpp replaces the wrapper's calls).
set(_kv_core "${CMAKE_CURRENT_LIST_DIR}/core")

kv_add_test(core_session_tests LABEL unit
  SOURCES
    ${_kv_core}/FakeSdk.cpp
    ${_kv_core}/dispatch_test.cpp
    ${_kv_core}/session_test.cpp
    ${_kv_core}/local_playback_test.cpp
    ${_kv_core}/search_test.cpp
  LIBS kv_comm
)

kv_add_test(core_worker_tests LABEL unit
  SOURCES
    ${_kv_core}/FakeSdk.cpp
    ${_kv_core}/devthread_test.cpp
    ${_kv_core}/devwrap_test.cpp
    ${_kv_core}/multicast_test.cpp
  LIBS kv_comm kv_equipment
)

kv_add_test(core_ability_tests LABEL unit
  SOURCES
    ${_kv_core}/FakeSdk.cpp
    ${_kv_core}/paramwrap_test.cpp
    ${_kv_core}/status_record_test.cpp
    ${_kv_core}/ability_test.cpp
    ${_kv_core}/report_test.cpp
  LIBS kv_comm kv_equipment Qt5::Test
)

kv_add_test(core_registry_tests LABEL gui GUI
  SOURCES
    ${_kv_core}/FakeSdk.cpp
    ${_kv_core}/startup_load_test.cpp
    ${_kv_core}/registry_test.cpp
    ${_kv_core}/registry_services_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/database/DbTestSupport.cpp
  LIBS kv_comm kv_equipment kv_theme
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/database
  DEPENDS qsqlcipher kv_db_templates
)

# The multicast discovery exchange: messages, sealing and dispatch without a
# network, and round trips with the simulated devices of
# tests/devsim/multicast_responder.py.
kv_add_test(core_multicast_tests LABEL unit
  SOURCES
    ${_kv_core}/FakeSdk.cpp
    ${_kv_core}/multicast_exchange_test.cpp
  LIBS kv_comm Qt5::Test
)

kv_add_test(core_multicast_peer_tests LABEL peer
  SOURCES
    ${_kv_core}/FakeSdk.cpp
    ${_kv_core}/multicast_roundtrip_test.cpp
  LIBS kv_comm Qt5::Test
  TIMEOUT 120
)

# The multicast transport draws its local port from the seconds since midnight
# and binds it shared: transports of two test processes started in the same
# second would hold one port and take each other's datagrams. The groups that
# test the draw itself take turns; the others give their transports a free port.
set_tests_properties(core_worker_tests core_multicast_tests
  PROPERTIES RESOURCE_LOCK kv_multicast_port)

# The same on a workstation whose own locale writes other digits (Persian):
# the transport's lines still carry their times in Latin digits.
kv_add_test_variant(core_worker_tests persian_locale ENV LC_ALL=fa_IR.UTF-8)
