#pragma once
#include "Widget_DialogBase.h"

#include <memory>

class KvUser;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class kvAccountTableModel;

// The login page. With the local accounts handed in (setAccountLogin) it is
// the account login: a user, a password, "remember password" and "log in
// automatically". A remembered password is shown as a placeholder, never as
// the password itself; left unedited it logs in only while the account's
// password is unchanged since that login. Without accounts (the direct device
// login is not part of this build) the page lets the client through.
class Widget_UserLogin : public Widget_DialogBase {
    Q_OBJECT
public:
    Widget_UserLogin(QWidget *parent, bool switchUser);
    ~Widget_UserLogin() override;

    void setAccountLogin(kvAccountTableModel *accounts);
    void lastLoginByDevice(bool byDevice);
    void setDefaultFouce();
    void setRememberPwdVisible(bool visible);

    QComboBox *userList() const { return m_users; }
    QLineEdit *passwordField() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    QCheckBox *autoLoginBox() const { return m_autoLogin; }
    QLabel *tipLabel() const { return m_tip; }
    QPushButton *loginButton() const { return m_login; }
    QLabel *forgotLink() const { return m_forgot; }
    // True while the password field holds the untouched placeholder.
    bool showsRememberedPassword() const;

public slots:
    void loginResponse();
    // The forgotten-password link: the administrator's password reset.
    void openUrl();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selectUser(const QString &name);
    void FillPassword();
    void OnAccountPwdEdit(const QString &text);

    bool m_switchUser = false;
    kvAccountTableModel *m_accounts = nullptr;
    std::unique_ptr<KvUser> m_selected;
    bool m_pwdEdited = false;
    bool m_resetAccepted = false;
    QString m_placeholder;
    QComboBox *m_users = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
    QCheckBox *m_autoLogin = nullptr;
    QLabel *m_tip = nullptr;
    QPushButton *m_login = nullptr;
    QLabel *m_forgot = nullptr;
};
