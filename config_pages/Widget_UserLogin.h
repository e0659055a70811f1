#pragma once
#include "Widget_DialogBase.h"
#include "kvLineEdit.h"

#include <memory>

class KvComboBox;
class KvDeviceLoginPane;
class QAction;
class KvUser;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QAbstractButton;
class QFrame;
class QStackedWidget;
class KvClientSvgPushBtn;
class kvAccountTableModel;

// The login page. With the local accounts handed in (setAccountLogin) it is
// the account login: a user, a password, "remember password" and "log in
// automatically". A remembered password is shown as a placeholder, never as
// the password itself; left unedited it logs in only while the account's
// password is unchanged since that login. The direct device login is the
// device pages' pane (KvDeviceLoginPane), on the second page; without
// accounts it is the only page.
class Widget_UserLogin : public Widget_DialogBase {
    Q_OBJECT
public:
    Widget_UserLogin(QWidget *parent, bool switchUser);
    ~Widget_UserLogin() override;

    void setAccountLogin(kvAccountTableModel *accounts);
    void lastLoginByDevice(bool byDevice);
    void setDefaultFouce();
    void setRememberPwdVisible(bool visible);

    KvComboBox *userList() const { return m_users; }
    QLineEdit *passwordField() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    QCheckBox *autoLoginBox() const { return m_autoLogin; }
    QLabel *tipLabel() const { return m_tip; }
    QPushButton *loginButton() const { return m_login; }
    QLabel *forgotLink() const { return m_forgot; }
    QPushButton *accountTypeButton() const { return m_accountType; }
    QPushButton *deviceTypeButton() const { return m_deviceType; }
    QAbstractButton *closeButton() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *logoLabel() const { return m_logo; }
    QLabel *headingLabel() const { return m_heading; }
    QLabel *webLinkLabel() const { return m_webLink; }
    KvDeviceLoginPane *devicePane() const { return m_device; }
    bool showsDevicePage() const;
    QAction *accountEye() const { return m_eye; }
    // A login-type text wider than width (Verdana 14 px bold) is broken in its middle.
    static QString wordWrap(const QString &text, int width);
    // True while the password field holds the untouched placeholder.
    bool showsRememberedPassword() const;

public slots:
    void loginResponse();
    // The forgotten-password link: the administrator's password reset.
    void openUrl();
    // The close button: ends a device login under way, then the dialog with -1.
    void cancelResponse();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void selectUser(const QString &name);
    void FillPassword();
    void OnAccountPwdEdit(const QString &text);
    void updateLoginTypes();

    bool m_switchUser = false;
    kvAccountTableModel *m_accounts = nullptr;
    std::unique_ptr<KvUser> m_selected;
    bool m_pwdEdited = false;
    bool m_resetAccepted = false;
    bool m_dragging = false;
    QPoint m_dragPos;
    QString m_placeholder;
    KvComboBox *m_users = nullptr;
    kvLineEdit *m_password = nullptr;
    QAction *m_eye = nullptr;
    QCheckBox *m_remember = nullptr;
    QCheckBox *m_autoLogin = nullptr;
    QLabel *m_tip = nullptr;
    QPushButton *m_login = nullptr;
    QLabel *m_forgot = nullptr;
    QPushButton *m_accountType = nullptr;
    QPushButton *m_deviceType = nullptr;
    QStackedWidget *m_stack = nullptr;
    KvClientSvgPushBtn *m_close = nullptr;
    QFrame *m_frame = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_webLink = nullptr;
    KvDeviceLoginPane *m_device = nullptr;
};
