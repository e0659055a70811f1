#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class KvUser;

// The local user accounts and the place where an account login is decided.
// The current user and the neighbours a login touches (the service registry,
// the live view, the logs) are reached through seams that start-up installs.
class kvAccountTableModel : public QObject {
    Q_OBJECT
public:
    enum SwitchResult { LoggedIn = 0, NoSuchAccount = -1, SwitchDeclined = 1 };
    enum class LogKind { Login = 1, Logoff };

    struct Seams {
        // The registry's current user: set (the record stays the model's) and read.
        std::function<void(KvUser *)> setCurrent;
        std::function<KvUser *()> current;
        // Live windows that show a channel now; stopped after a confirmed switch.
        std::function<bool()> liveWindowsOpen;
        std::function<void()> stopLiveWindows;
        // "Switch user?" asked while live windows are open: true for yes.
        std::function<bool()> confirmSwitch;
        std::function<void(LogKind, const KvUser &)> writeLog;
    };
    static void setSeams(Seams seams);

    using QObject::QObject;
    ~kvAccountTableModel() override;

    // Loads the accounts and makes the one used most recently current.
    void InitData();
    // The accounts in display order (the model owns them).
    const QList<KvUser *> &users() const { return m_users; }
    // The registry's current user (null before the first one).
    KvUser *current() const;
    // The super user ("admin") of the list, or null when none is stored.
    KvUser *getSuperUser() const;
    // Stores a new account (password in stored form); on success the model
    // owns it, on failure the caller keeps it.
    bool addUser(KvUser *user);
    // The account login with the typed password: LoggedIn, NoSuchAccount or
    // SwitchDeclined (another user was current, live windows were open and
    // the operator declined).
    int userlogin(const QString &name, const QString &password, bool autoLogin, bool rememberPwd, bool switchUser);
    // The same with the account's remembered password (no typed one): only
    // while it remembers its password and the password is unchanged.
    int userloginRemembered(const QString &name, bool autoLogin, bool rememberPwd, bool switchUser);
    // True while the user's password is unchanged since its last login.
    bool checkPwd(KvUser *user) const;

signals:
    void curUserChangeSingal();

private:
    int finishLogin(std::unique_ptr<KvUser> user, bool switchUser);
    void reload();
    void makeCurrent(std::unique_ptr<KvUser> user);

    QList<KvUser *> m_users;
    std::unique_ptr<KvUser> m_current;
};
