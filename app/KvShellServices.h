#pragma once
// What the application shell needs from services that later parts of the
// client provide (current user's rights, the lock screen's password check,
// the feature pages). Each is a small seam with a safe default, installed by
// the provider at start-up.
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

class KvAppSettings;
class QWidget;

// The current user's rights, as the shell tests them.
struct KvUserRights {
    bool alarmConfig = false;
    bool log = false;
    bool aiSearch = false;
    bool aiScene = false;
    bool dataAnalyze = false;
    bool topology = false;
    bool attendance = false;
    bool aiConfig = false;
    bool emap = false;
    bool device = false;
    static KvUserRights superUser();
};

class KvShellServices : public QObject {
    Q_OBJECT
public:
    static KvShellServices *instance();

    // Rights of the current user, from the source the accounts install at
    // start-up; without one every right is given.
    void setRightsSource(std::function<KvUserRights()> source);
    KvUserRights rights() const;
    // The settings' AI switch (on unless cleared).
    void setAiEnabled(bool on) { m_aiEnabled = on; }
    bool aiEnabled() const { return m_aiEnabled; }

    // The lock screen unlocks only when this accepts the password; without
    // a checker the screen cannot be locked at all (a lock that can never be
    // opened would end the session).
    void setPasswordChecker(std::function<bool(const QString &)> checker);
    bool canLock() const { return bool(m_checker); }
    bool checkPassword(const QString &password) const { return m_checker && m_checker(password); }

    // Feature pages by page number; a number without a creator opens an
    // empty page carrying the page's title.
    using PageCreator = std::function<QWidget *(QWidget *parent)>;
    void registerPage(int kind, PageCreator creator);
    PageCreator pageCreator(int kind) const;

    // The title bar's switch user: opens the login in switch-user mode.
    // Without a switcher, or when it has no other user to offer (false), the
    // title bar says there is only one user.
    void setUserSwitcher(std::function<bool(QWidget *parent)> switcher) { m_switcher = std::move(switcher); }
    bool switchUser(QWidget *parent) const { return m_switcher && m_switcher(parent); }

    // Shows a short message to the operator.
    static void message(const QString &text, int durationMs = 3000);

signals:
    // The current user changed (switch user, login).
    void curUserChangeSingal();

private:
    std::function<KvUserRights()> m_rights;
    std::function<bool(const QString &)> m_checker;
    std::function<bool(QWidget *)> m_switcher;
    QMap<int, PageCreator> m_pages;
    bool m_aiEnabled = true;
};
