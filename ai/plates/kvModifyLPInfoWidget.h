#pragma once
// The dialog content in which the operator enters or edits one licence-plate
// entry: number, colour, vehicle and owner details, the alarm channels and
// (through the voice prompts page) the voice prompts. It writes the entry it
// is given in place and reports only Save (1) or Exit (-1).
#include "Widget_DialogBase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QValidator>

#include "KvLicensePlateInfo.h"

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvXPComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Plate numbers: upper case, at most 15 UTF-8 bytes.
class LPNumberValidator : public QValidator {
    Q_OBJECT
public:
    static constexpr int kMaxBytes = 15;
    explicit LPNumberValidator(QObject *parent = nullptr) : QValidator(parent) {}
    State validate(QString &input, int &pos) const override;
};

class kvModifyLPInfoWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    kvModifyLPInfoWidget(_LICENSEPLATEINFO *info, DeviceIteminfo *device, int mode, bool isNew,
                         QWidget *parent = nullptr);
    ~kvModifyLPInfoWidget() override;

    // Written by the opener before the dialog is shown; -1 for none.
    qint64 m_groupId = -1;

    // The plate group's alarm channel array; empty for no or an unknown group.
    QJsonArray getGroupChn() const;

    QLineEdit *plateEdit() const { return m_EditLPNumber; }
    KvXPComboBox *colorBox() const { return m_EidtColor; }
    KvXPComboBox *genderBox() const { return m_ComGender; }
    QLineEdit *ownerEdit() const { return m_EditOwner; }
    // The owner's address ("Domicile") and job ("Job").
    QLineEdit *addressEdit() const { return m_EditAddress; }
    QLineEdit *jobEdit() const { return m_EditJob; }
    QLineEdit *remarkEdit() const { return m_EditRemark; }
    QLabel *alarmLabel() const { return m_labAlarm; }
    QLabel *promptsLabel() const { return m_LabPrompts; }
    KvClientSvgPushBtn *alarmButton() const { return m_AlarmChannelbtn; }
    KvClientSvgPushBtn *promptsButton() const { return m_PromptsBtn; }
    QPushButton *saveButton() const { return m_BtnSave; }
    QPushButton *exitButton() const { return m_BtnExit; }

signals:
    void sendwidgetPromptsRes(int type, QJsonObject obj, int res);

private slots:
    void ShowChannelList();
    void VoicePrompts();
    void onSave();
    void onExit();

private:
    void buildForm();
    QLineEdit *lineEdit(int width = 0);
    QLabel *label(int width = 0);

    _LICENSEPLATEINFO *m_info = nullptr;
    DeviceIteminfo *m_device = nullptr;
    int m_mode = 0;
    bool m_isNew = false;

    QLabel *m_LabLPNumber = nullptr;
    QLineEdit *m_EditLPNumber = nullptr;
    QLabel *m_LabTips = nullptr;
    QLabel *m_LabtColor = nullptr;
    KvXPComboBox *m_EidtColor = nullptr;
    QLabel *m_LabCarBrand = nullptr;
    QLineEdit *m_EditCarBrand = nullptr;
    QLabel *m_LabCarType = nullptr;
    QLineEdit *m_EditCarType = nullptr;
    QLabel *m_LabOwner = nullptr;
    QLineEdit *m_EditOwner = nullptr;
    QLabel *m_LabGender = nullptr;
    KvXPComboBox *m_ComGender = nullptr;
    QLabel *m_LabIdCode = nullptr;
    QLineEdit *m_EditIdCode = nullptr;
    QLabel *m_LabAddress = nullptr;
    QLineEdit *m_EditAddress = nullptr;
    QLabel *m_LabPhone = nullptr;
    QLineEdit *m_EditPhone = nullptr;
    QLabel *m_LabJob = nullptr;
    QLineEdit *m_EditJob = nullptr;
    QLabel *m_LabRemark = nullptr;
    QLineEdit *m_EditRemark = nullptr;
    QLabel *m_labAlarm = nullptr;
    KvClientSvgPushBtn *m_AlarmChannelbtn = nullptr;
    QLabel *m_LabPrompts = nullptr;
    KvClientSvgPushBtn *m_PromptsBtn = nullptr;
    QPushButton *m_BtnSave = nullptr;
    QPushButton *m_BtnExit = nullptr;
};
