# P2P helper controller, e-mail manager, cloud share, scale helper and
# watchdog client. The fakes of the outside programs are under fakes/.
kv_add_test(appservices_p2p_tests LABEL unit
  SOURCES appservices_p2p_test.cpp
  LIBS kv_appservices
  TIMEOUT 120
)

# The e-mail manager against aiosmtpd (the SMTP tests' peer script); what it
# tells the operator shows in the message pop-up.
kv_add_test(appservices_email_tests LABEL peer GUI
  SOURCES appservices_email_test.cpp ../database/DbTestSupport.cpp
  LIBS kv_appservices kv_database kv_widgets Qt5::Network
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/smtp
  DEPENDS qsqlcipher kv_db_templates
  ENV KV_TIME_SCALE=10
  TIMEOUT 120
)

kv_add_test(appservices_watchdog_tests LABEL unit
  SOURCES appservices_watchdog_test.cpp
  LIBS kv_appservices
  ENV KV_TIME_SCALE=100
)

kv_add_test(appservices_scale_tests LABEL gui GUI
  SOURCES appservices_scale_test.cpp
  LIBS kv_appservices
)

# The cloud share against a fake object store (PyJWT checks the token).
kv_add_test(appservices_cloud_tests LABEL peer
  SOURCES appservices_cloud_test.cpp
  LIBS kv_appservices Qt5::Network
  ENV KV_TIME_SCALE=100
  TIMEOUT 120
)

# The same on a workstation whose own locale writes other digits (Persian):
# the heartbeat still carries its time in Latin digits.
kv_add_test_variant(appservices_watchdog_tests persian_locale ENV LC_ALL=fa_IR.UTF-8)
