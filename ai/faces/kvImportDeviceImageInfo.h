#pragma once
// Completes one face record around one picture before it is added to a
// device's face library: personal fields, alarm channels and voice prompts.
// It only builds the add request; the opener sends it.
#include "Widget_DialogBase.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvFacePicWidget;
class KvXPComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class kvImportDeviceImageInfo : public Widget_DialogBase {
    Q_OBJECT
public:
    kvImportDeviceImageInfo(const QByteArray &picture, QWidget *parent = nullptr);
    ~kvImportDeviceImageInfo() override;

    void setDevice(DeviceIteminfo *device);
    void setImageGroup(int groupId) { m_nGroupId = groupId; }
    void setSimpleInfo(const QString &name, const QString &age, int sex);

    QLineEdit *nameEdit() const { return m_EdtName; }
    QLineEdit *ageEdit() const { return m_EdtAge; }
    KvXPComboBox *sexCombo() const { return m_ComSex; }
    QPushButton *addButton() const { return m_pBtnAdd; }
    QWidget *alarmButton() const;
    QWidget *promptsButton() const;

    QJsonObject m_JsonFaceInfo;
    QJsonArray m_EnableChnAlarm;
    QJsonArray m_VoicePromptsChn;
    QJsonArray m_VoicePromptsSel;
    QJsonArray m_VoicePromptsTm;

public slots:
    void OnAddBtnClicked();
    void OnCancelBtnClicked();
    void VoicePrompts();
    void ShowChannelList();

signals:
    void sendwidgetPromptsRes(int type, QJsonObject obj, int res);

private:
    QLineEdit *addField(class QGridLayout *grid, int labelId, int row, int column, int span);

    DeviceIteminfo *m_pDevice = nullptr;
    int m_nGroupId = 0;
    QByteArray m_PicData;
    QLineEdit *m_EdtName = nullptr;
    QLineEdit *m_EdtAge = nullptr;
    QLineEdit *m_EdtCountry = nullptr;
    QLineEdit *m_EdtNation = nullptr;
    QLineEdit *m_EdtNativePlace = nullptr;
    QLineEdit *m_EdtPhoneNum = nullptr;
    QLineEdit *m_EdtEmail = nullptr;
    QLineEdit *m_EdtIdCode = nullptr;
    QLineEdit *m_EdtOccupation = nullptr;
    QLineEdit *m_EdtDomicile = nullptr;
    QLineEdit *m_EdtRemark = nullptr;
    KvXPComboBox *m_ComSex = nullptr;
    KvFacePicWidget *m_LabMatchedPic = nullptr;
    QLabel *m_labAlarm = nullptr;
    QLabel *m_LabPrompts = nullptr;
    KvClientSvgPushBtn *m_AlarmChannelbtn = nullptr;
    KvClientSvgPushBtn *m_PromptsBtn = nullptr;
    QPushButton *m_pBtnAdd = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
};
