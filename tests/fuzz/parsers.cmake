# The parsers of device replies, mail server replies and language files: an
# entry library per area, a libFuzzer program per parser with its seed corpus
# (corpus/<parser>, written by make_parser_corpus.py) and one corpus replay.
kv_fuzz_library(kv_fuzz_smtp_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/smtp_reply_fuzz_entry.cpp LIBS KvSmtpWire)
kv_fuzz_library(kv_fuzz_sdk_replies SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdk_reply_fuzz_entries.cpp
  LIBS kv_net PkgConfig::KV_FUZZ_JSONCPP)
kv_fuzz_library(kv_fuzz_wrapper_replies SOURCES ${CMAKE_CURRENT_LIST_DIR}/wrapper_reply_fuzz_entries.cpp
  LIBS kv_sdkwrapper)
kv_fuzz_library(kv_fuzz_language SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_fuzz_entry.cpp LIBS kv_appcore)
kv_fuzz_library(kv_fuzz_workbook SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_fuzz_entry.cpp LIBS kv_devices)
kv_fuzz_library(kv_fuzz_screen_layouts SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_layouts_fuzz_entry.cpp
  LIBS kv_videolayout)
kv_fuzz_library(kv_fuzz_window_state SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_state_fuzz_entry.cpp
  LIBS kv_shellrules)
kv_fuzz_library(kv_fuzz_upgrade_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/upgrade_reply_fuzz_entry.cpp
  LIBS kv_upgradereply kv_devhttp)

kv_fuzz_library(kv_fuzz_export_header SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_header_fuzz_entry.cpp
  LIBS kv_localconfig)

kv_add_test(fuzz_parser_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/parser_corpus_test.cpp
  LIBS kv_fuzz_smtp_reply kv_fuzz_sdk_replies kv_fuzz_wrapper_replies kv_fuzz_language
)

kv_add_test(fuzz_workbook_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_corpus_test.cpp
  LIBS kv_fuzz_workbook
)

kv_fuzz_library(kv_fuzz_mp4_journal SOURCES ${CMAKE_CURRENT_LIST_DIR}/mp4_journal_fuzz_entry.cpp
  LIBS kv_recordfile Qt5::Core)

kv_add_test(fuzz_mp4_journal_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mp4_journal_corpus_test.cpp
  LIBS kv_fuzz_mp4_journal
)

kv_add_test(fuzz_export_header_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_header_corpus_test.cpp
  LIBS kv_fuzz_export_header
)

kv_add_test(fuzz_layout_upgrade_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_upgrade_corpus_test.cpp
  LIBS kv_fuzz_screen_layouts kv_fuzz_upgrade_reply kv_fuzz_window_state
)

# parser:entry library[:dictionary]
foreach(parser
    smtp_reply:kv_fuzz_smtp_reply
    digest_challenge:kv_fuzz_sdk_replies
    http_response:kv_fuzz_sdk_replies:json.dict
    record_search:kv_fuzz_sdk_replies:json.dict
    tool_answer:kv_fuzz_sdk_replies
    lan_search:kv_fuzz_wrapper_replies
    login_reply:kv_fuzz_wrapper_replies:json.dict
    channel_status:kv_fuzz_wrapper_replies
    face_report:kv_fuzz_wrapper_replies
    language_xml:kv_fuzz_language
    workbook:kv_fuzz_workbook
    screen_layouts:kv_fuzz_screen_layouts
    window_state:kv_fuzz_window_state
    upgrade_reply:kv_fuzz_upgrade_reply
    export_header:kv_fuzz_export_header
    mp4_journal:kv_fuzz_mp4_journal)
  string(REPLACE ":" ";" parts "${parser}")
  list(GET parts 0 name)
  list(GET parts 1 library)
  set(dict "")
  list(LENGTH parts n)
  if(n GREATER 2)
    list(GET parts 2 file)
    set(dict DICT ${file})
  endif()
  kv_fuzz_target(${name} ENTRY kvfuzz_${name} LIBRARY ${library} CORPUS corpus/${name} ${dict})
endforeach()
