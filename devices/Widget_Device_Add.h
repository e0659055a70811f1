#pragma once
// The add and edit dialog of one device (by address or P2P identifier), and
// the rules that tell an address from a P2P identifier and name the P2P
// kind of an identifier; the rules need no dialog and other pages call them.
#include "Widget_Device_AddWaitCause.h"
#include "Widget_DialogBase.h"

class DeviceIteminfo;
class KvEquipmentModel;
class KvXPComboBox;
class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;
class kvBaseLineEdit;
class kvLineEdit;

class Widget_Device_Add : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kWaitTicks = 30;
    static constexpr int kTickMs = 1000;
    static constexpr int kMessageMs = 3000;
    static constexpr int kLockedState = 12;

    // device: the device to edit, null to add a new one.
    Widget_Device_Add(QObject *device, QWidget *parent = nullptr);
    ~Widget_Device_Add() override;

    // ---- login kind of a typed address or identifier ----
    // General rules: trims text in place; an identifier sets isAddress false
    // and p2pKind to its kind; an address keeps both (kind 12 for the DDNS
    // word). The two middle parameters are not used.
    static void setDeviceLoginType(bool &isAddress, int &p2pKind, int &unused1, int &unused2, QString &text);
    // True for an identifier of the line's own P2P service (kind 11).
    static bool isKvTypeP2P(const QString &text);
    // The MIRAD edition's rules; the text is not trimmed.
    static void setMIRADdevLoginType(bool &isAddress, int &p2pKind, int &unused1, int &unused2, QString text);
    // Hands these rules to the lower layers (the login dialog, the service
    // registry) through KvLoginKindRules; start-up calls it once.
    static void installLoginKindRules();

    void setDefaultFouce();
    // The device list the duplicate checks use (the registry's by default).
    void setModel(KvEquipmentModel *model) { m_model = model; }

    // The record being edited or added; read by the table after the dialog.
    DeviceIteminfo *device = nullptr;
    // The name field differed from the stored name at confirmation.
    bool m_bNameChanged = false;

    // ---- form ----
    QLabel *labDevice = nullptr;
    kvBaseLineEdit *m_pDeviceName = nullptr;
    QLabel *labLogin = nullptr;
    KvXPComboBox *m_pLoginType = nullptr;
    QLabel *labIp = nullptr;
    kvBaseLineEdit *m_pIpAddress = nullptr;
    QLabel *labAgreenment = nullptr;
    KvXPComboBox *m_pAgreementType = nullptr;
    QLabel *m_LabPortType = nullptr;
    QCheckBox *m_ChePortType = nullptr;
    KvXPComboBox *m_pComPortType = nullptr;
    QLabel *labPort = nullptr;
    kvBaseLineEdit *m_pPort = nullptr;
    QLabel *labUser = nullptr;
    kvLineEdit *m_pUserName = nullptr;
    QLabel *labPwd = nullptr;
    kvLineEdit *m_plinepassword = nullptr;
    QLabel *labLoginStatus = nullptr;
    QLabel *m_pDevLoginStatus = nullptr;
    QLabel *m_labtime = nullptr;
    QPushButton *m_pAddDevice = nullptr;
    QPushButton *m_pCancel = nullptr;

    QAction *eyeAction() const { return m_eyeAction; }
    QTimer *waitTimer() const { return m_waitTimer; }
    QTimer *lockTimer() const { return m_lockTimer; }
    bool handedOver() const { return m_handedOver; }

signals:
    void SendAddDevSig(DeviceIteminfo *dev);

public slots:
    void addDevice();
    void Canceladd();
    void ModifyLoginType(int index);
    void ModifyAgreementType(int index);
    void changePortLabText(int index);
    void OnDevicePwdEdit(const QString &text);
    void ShowpassWord();
    void RevDevStatus(int status);
    void ShowCountDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    void Init();
    bool checkInput(int &kind, int &port);
    void fail(QWidget *field, const QString &text);
    void setPortLabelByKind(int kind);
    void selectProtocol(int factoryType);
    int selectedProtocol() const;
    void lockTick();
    void portCheckClicked(bool checked);
    void endWait(ResultType result, int message);
    void showEye();

    bool m_addMode = true;
    int m_editMode = 0;
    bool m_pwdUntouched = true;
    bool m_handedOver = false;
    bool m_ownsRecord = false;
    int m_waitCount = kWaitTicks;
    Widget_Device_AddWaitCause m_waitCause;
    QAction *m_eyeAction = nullptr;
    QTimer *m_waitTimer = nullptr;
    QTimer *m_lockTimer = nullptr;
    QGridLayout *m_grid = nullptr;
    KvEquipmentModel *m_model = nullptr;
};
