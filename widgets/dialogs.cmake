# Dialog frame, confirm box, file dialogs, message helper, waiting dialog.
list(APPEND KV_WIDGETS_DIALOG_SOURCES
  Dialog_Base.cpp
  Model_MsgHelper.cpp
)
