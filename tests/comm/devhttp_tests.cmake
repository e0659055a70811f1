# Device HTTP clients against scripted local HTTP(S) devices (loopback only).
set(_devhttp_fixture devhttp/FakeDeviceServer.cpp devhttp/FakeDeviceServer.h devhttp/DevHttpTestAids.h)
kv_add_test(devhttp_codec_tests LABEL unit
  SOURCES devhttp_codec_test.cpp
  LIBS kv_devhttp
)
kv_add_test(devhttp_client_tests LABEL peer
  SOURCES devhttp_client_test.cpp ${_devhttp_fixture}
  LIBS kv_devhttp Qt5::Network Qt5::Test
)
kv_add_test(devhttp_tls_tests LABEL peer
  SOURCES devhttp_tls_test.cpp ${_devhttp_fixture}
  LIBS kv_devhttp Qt5::Network
)
kv_add_test(devhttp_param_tests LABEL peer
  SOURCES devhttp_param_test.cpp ${_devhttp_fixture}
  LIBS kv_devhttp Qt5::Network
)
kv_add_test(certstore_tests LABEL peer
  SOURCES certstore_test.cpp ${_devhttp_fixture}
  LIBS kv_comm kv_devhttp Qt5::Network
)
