#pragma once
// The direct device login of the login dialog: the device page (address or
// P2P identifier, port, user, password, remembered logins) and the password
// setup page of a device that must get a new password. It logs in with the
// registry's spare device; a success ends the login dialog.
#include "KvDeviceLoginPane.h"
#include "PSW_Vertify_info.h"
#include "useRecoverPwdInfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

class DeviceIteminfo;
class KvP2PIdExchange;
class KvComboBox;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class kvLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class devBase;
class widget_ChangePwd;

class KvDeviceLoginPage : public KvDeviceLoginPane {
    Q_OBJECT
public:
    static constexpr int kDevicePage = 0;
    static constexpr int kPasswordPage = 1;
    static constexpr int kProgressMs = 500;
    static constexpr int kLoginTimeoutMs = 60000;
    static constexpr int kLockTickMs = 1000;
    static constexpr int kUserListMessage = 505;

    explicit KvDeviceLoginPage(QWidget *parent = nullptr);
    ~KvDeviceLoginPage() override;

    // Makes this page the login dialog's device side.
    static void install();

    void loginResponse() override;
    void cancelResponse() override;
    void setDefaultFocus() override;

    // ---- the form, for the dialog's tests ----
    KvComboBox *addressList() const { return m_EdtDeviceIP; }
    QLineEdit *portField() const { return m_EdtDevicePort; }
    QLineEdit *userField() const { return m_EdtDeviceName; }
    kvLineEdit *passwordField() const { return m_EdtDevicePwd; }
    QCheckBox *rememberBox() const { return m_pChkRemeber; }
    QLabel *tipLabel() const { return m_pLabDevTips; }
    QPushButton *loginButton() const { return m_pBtnDeviceLogin; }
    QLabel *recoverLink() const { return m_pLabRecoverPwd; }
    QAction *eyeAction() const { return m_eye; }
    widget_ChangePwd *passwordPage() const { return m_changePwd; }
    int currentPage() const;
    bool lockCountingDown() const;
    bool loggingIn() const;
    KvP2PIdExchange *exchange() const { return m_exchange; }

public slots:
    // ---- the direct login ----
    void DeviceloginResponse(int unused);
    void recvDevConnectStatus(int status, bool afterSuccess, int p2pType);
    void OnTimeOut();
    void OnLoginTimeOut(bool cancelled);
    void ResetRealPort();
    void OnDevComboxIndexChange(int index);
    void removeItemRspForDev(qint64 id);
    void OnDevicePwdChange(const QString &text);
    // ---- the identifier exchange of the Mirad edition ----
    void getRealP2PID(const QString &id);
    void setRealP2PID(const QString &id);
    void stopGetP2P();

    // ---- a new password at login, and the recovery ----
    void encMiradInitPasswordApi(int unused);
    void recvGetPasswordResSlot(int type, QJsonObject answer, int status);
    void recvEncryPwdChange(QString password, QString confirm);
    void recvGetPublicKeySlot(int type, QJsonObject answer, int status);
    void recieveChangepwd(QString password);
    void recvSetEncyPwdSuccess(int type, QJsonObject answer, int status);
    void OnDevLoginCancel(void *connection);
    void delayLogin();
    void OnRecoverPwdClicked(const QString &unused);
    void recvRecoverPswAuthRange(int type, QJsonObject answer, int status);
    void recvRecoverPswAuth(int type, QJsonObject answer, int status);
    void recvRecoverPswAuthSet(int type, QJsonObject answer, int status);

protected:
    void customEvent(QEvent *event) override;
    // Tab in the user field goes on to the password, ready to type at its end.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DeviceIteminfo *device() const;
    void fillList();
    void setFieldsEnabled(bool enabled);
    void showPasswordPage();
    void showDevicePage();
    void startLogin(const QString &p2pId);
    void onLockTick();
    void rememberLogin(int p2pType);
    void GetPasswordRuleRes();
    void getPublicKeyBaseX(DeviceIteminfo *dev);
    void setPassword();
    void getRecoverPwdRange();
    void onRecoverSetupOver();
    void getRecoverPwdAuthRange(DeviceIteminfo *dev);
    void getRecoverPwdAuth(DeviceIteminfo *dev);
    void showUseRecoverPwdPage(DeviceIteminfo *dev);
    void refillDevice();
    static QString statusText(int status);

    QStackedWidget *m_pages = nullptr;
    KvComboBox *m_EdtDeviceIP = nullptr;
    QLineEdit *m_EdtDevicePort = nullptr;
    QLineEdit *m_EdtDeviceName = nullptr;
    kvLineEdit *m_EdtDevicePwd = nullptr;
    QAction *m_eye = nullptr;
    QCheckBox *m_pChkRemeber = nullptr;
    QLabel *m_pLabDevTips = nullptr;
    QPushButton *m_pBtnDeviceLogin = nullptr;
    QLabel *m_pLabRecoverPwd = nullptr;
    widget_ChangePwd *m_changePwd = nullptr;
    QTimer *m_progressTimer = nullptr;
    QTimer *m_loginTimer = nullptr;
    QTimer *m_lockTimer = nullptr;
    KvP2PIdExchange *m_exchange = nullptr;

    int m_remembered = 0;
    int m_progress = 0;
    QString m_realP2PId;
    QString m_heldPassword;
    bool m_pwdEdited = false;

    PSW_Vertify_info m_vinfo;
    useRecoverPwdInfo m_useRecover;
    QString m_newPassword;
    QJsonArray m_users;
    devBase *m_connection = nullptr;
    int m_recoverReplies = 0;
    bool m_recoverSetupAsked = false;
};
