#pragma once
// First password and network settings of a device found on the local
// network, or only the network settings of an activated one; for a recorder
// whose firmware offers it, also the activation password of its cameras. The
// page checks the entries; the opener sends them.
#include "PSW_Vertify_info.h"
#include "Widget_DialogBase.h"

class DevinceInfo;
class KvAlarmConfigBtn;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Widget_CipherStrength;
class kvLineEdit;

class widget_Device_Initialize : public Widget_DialogBase {
    Q_OBJECT
public:
    // Shown in the camera activation password field while the recorder keeps
    // the one it has.
    static const QString &placeholder();

    explicit widget_Device_Initialize(QWidget *parent = nullptr);

    void setCurNet(DevinceInfo *device);
    // Only the password rows: the device is not connected by cable.
    void noIswireConnect();
    // Network change of an activated device: no confirmation, no meter.
    void modifyNet();
    // After acceptance: the entries, written into the device record as well.
    void GetParamInfo(QString &user, QString &password, DevinceInfo *&device, bool &changed);
    static int getDeviceType(quint64 code);

    QLineEdit *userEdit() const { return m_pLineUser; }
    kvLineEdit *passwordEdit() const { return m_pLinePassword; }
    kvLineEdit *confirmEdit() const { return m_pLineConfirm; }
    KvAlarmConfigBtn *dhcpSwitch() const { return m_pWidisDHCP; }
    QLabel *dhcpLabel() const { return m_pLabDHCP; }
    QLineEdit *ipEdit() const { return m_pLineIp; }
    QLineEdit *maskEdit() const { return m_pLineMask; }
    QLineEdit *gatewayEdit() const { return m_pLineGateway; }
    QCheckBox *activationBox() const { return m_pChkActivation; }
    kvLineEdit *activationPwdEdit() const { return m_pLineActivationPwd; }
    QLabel *activationPwdLabel() const { return m_pLabActivationPwd; }
    Widget_CipherStrength *strength() const { return m_pWidStrength; }
    QPushButton *modifyButton() const { return m_pBtnModify; }
    bool activationPwdEdited() const { return m_bActivationEdited; }

public slots:
    void setDisableDHCP(bool on);
    void onModifyClicked();
    void setStateChanged(int state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setAddressRowsEnabled(bool enabled);
    void setAddressRowsVisible(bool visible);
    bool passwordAccepted(const QString &password);
    bool networkAccepted();

    PSW_Vertify_info m_rule;
    DevinceInfo *m_device = nullptr;
    bool m_bActivationEdited = false;

    QLabel *m_pLabUser = nullptr;
    QLineEdit *m_pLineUser = nullptr;
    QLabel *m_pLabPassword = nullptr;
    kvLineEdit *m_pLinePassword = nullptr;
    Widget_CipherStrength *m_pWidStrength = nullptr;
    QLabel *m_pLabconfirm = nullptr;
    kvLineEdit *m_pLineConfirm = nullptr;
    QLabel *m_pLabDHCP = nullptr;
    KvAlarmConfigBtn *m_pWidisDHCP = nullptr;
    QLabel *m_pLabIp = nullptr;
    QLineEdit *m_pLineIp = nullptr;
    QLabel *m_pLabMask = nullptr;
    QLineEdit *m_pLineMask = nullptr;
    QLabel *m_pLabGateway = nullptr;
    QLineEdit *m_pLineGateway = nullptr;
    QCheckBox *m_pChkActivation = nullptr;
    QLabel *m_pLabActivationPwd = nullptr;
    kvLineEdit *m_pLineActivationPwd = nullptr;
    QPushButton *m_pBtnModify = nullptr;
};
