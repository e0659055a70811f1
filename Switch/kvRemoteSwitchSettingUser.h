#pragma once
// The user page of the switch settings: the account's user name and a new
// password with its confirmation, a strength meter and the switch's password
// rules as the field's tooltip. The page builds the change request: the new
// password sealed for the switch, the current one proven by its derivation.
#include "useRecoverPwdInfo.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class Widget_CipherStrength;
class kvBaseLineEdit;
class kvLineEdit;

class kvRemoteSwitchSettingUser : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpChangePassword = 149;

    explicit kvRemoteSwitchSettingUser(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingUser() override;

    void Init();
    void setPassword(QString password);
    void setCurUserInfo(QJsonObject reply);
    void getPassWordRule(QJsonObject reply);
    QString getPassword() const;
    QJsonObject getSendJsonObj(QJsonObject transKeyReply) const;

    bool refreshPending = false;

    kvBaseLineEdit *m_pLineUser = nullptr;
    kvLineEdit *m_pLinePassword = nullptr;
    kvBaseLineEdit *m_pLineConfirm = nullptr;
    Widget_CipherStrength *widget = nullptr;
    QCheckBox *m_pChkLogpermission = nullptr;
    QCheckBox *m_pChkParameterpermission = nullptr;
    QCheckBox *m_pChkRebootpermission = nullptr;
    QCheckBox *m_pChkUpgradepermission = nullptr;
    QCheckBox *m_pChkResetpermission = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;

signals:
    void UserSettingOperateSig(int code);
    void refreshUser();

public slots:
    void onSaveClicked();

private:
    void buildForm();
    void CreateConnect();

    QString loginPassword;
    useRecoverPwdInfo passwordRules;
    QLabel *label_2 = nullptr;
    QWidget *line_2 = nullptr;
};
