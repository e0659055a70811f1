# Dialog frame, confirm box, file dialogs, message helper, waiting dialog,
# and the shared controls of the same family.
list(APPEND KV_WIDGETS_DIALOG_SOURCES
  KvDialogsSupport.cpp
  KvReplaceQuestion.cpp
  KvWindowStacking.cpp
  Widget_DialogBase.cpp
  Dialog_Base.cpp
  Model_MsgHelper.cpp
  kvWaitingDialog.cpp
  KvFileDialog.cpp
  kvLineEdit.cpp
  KvAlarmConfigBtn.cpp
  KvTableView.cpp
  KvFaceDevBtn.cpp
  kvSetupScheduleFrame.cpp
  KvTreeView.cpp
  kvVerifyPassWord.cpp
  kvCorrectionsPortWidget.cpp
  KvTagWidget.cpp
  Widget_Video.cpp
)
