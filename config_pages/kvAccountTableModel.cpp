#include "kvAccountTableModel.h"

#include "KvUser.h"

#include <QDebug>

namespace {
kvAccountTableModel::Seams &seams()
{
    static kvAccountTableModel::Seams s;
    return s;
}

KvUser *currentUser() { return seams().current ? seams().current() : nullptr; }
} // namespace

void kvAccountTableModel::setSeams(Seams s) { seams() = std::move(s); }

kvAccountTableModel::~kvAccountTableModel()
{
    if (m_current && currentUser() == m_current.get() && seams().setCurrent)
        seams().setCurrent(nullptr);
    qDeleteAll(m_users);
}

void kvAccountTableModel::reload()
{
    qDeleteAll(m_users);
    m_users.clear();
    KvUserTable table;
    if (KvUser *super = table.getSuperUser())
        m_users.append(super);
    m_users.append(table.getSubUsers());
}

void kvAccountTableModel::InitData()
{
    reload();
    KvUserTable table;
    const QStringList recent = table.getRecentUserNames();
    if (recent.isEmpty())
        return;
    std::unique_ptr<KvUser> user(table.getUser(recent.first()));
    if (user)
        makeCurrent(std::move(user));
}

void kvAccountTableModel::makeCurrent(std::unique_ptr<KvUser> user)
{
    // The registry drops the old record before it goes.
    std::unique_ptr<KvUser> old = std::move(m_current);
    m_current = std::move(user);
    if (seams().setCurrent)
        seams().setCurrent(m_current.get());
}

KvUser *kvAccountTableModel::current() const { return currentUser(); }

KvUser *kvAccountTableModel::getSuperUser() const
{
    for (KvUser *u : m_users)
        if (u->userType() == 0)
            return u;
    return nullptr;
}

bool kvAccountTableModel::addUser(KvUser *user)
{
    KvUserTable table;
    if (!user || !table.addUser(user))
        return false;
    m_users.append(user);
    return true;
}

int kvAccountTableModel::userlogin(const QString &name, const QString &password, bool autoLogin, bool rememberPwd,
                                   bool switchUser)
{
    return finishLogin(std::unique_ptr<KvUser>(KvUser::login(name, password, autoLogin, rememberPwd)), switchUser);
}

int kvAccountTableModel::userloginRemembered(const QString &name, bool autoLogin, bool rememberPwd, bool switchUser)
{
    return finishLogin(std::unique_ptr<KvUser>(KvUser::loginRemembered(name, autoLogin, rememberPwd)), switchUser);
}

int kvAccountTableModel::finishLogin(std::unique_ptr<KvUser> user, bool switchUser)
{
    if (!user)
        return NoSuchAccount;
    const QString name = user->Name;
    const KvUser *old = currentUser();
    const QString oldName = old ? old->Name : QString();
    const bool switching = switchUser && !oldName.isEmpty() && oldName != name;
    if (switching) {
        if (seams().liveWindowsOpen && seams().liveWindowsOpen()) {
            if (!seams().confirmSwitch || !seams().confirmSwitch())
                return SwitchDeclined;
            if (seams().stopLiveWindows)
                seams().stopLiveWindows();
        }
        // Written before the change, so that it names the old user.
        if (seams().writeLog)
            seams().writeLog(LogKind::Logoff, *old);
    }
    makeCurrent(std::move(user));
    reload();
    if (seams().writeLog)
        seams().writeLog(LogKind::Login, *m_current);
    if (switching)
        emit curUserChangeSingal();
    return LoggedIn;
}

bool kvAccountTableModel::checkPwd(KvUser *user) const
{
    KvUserTable table;
    return table.checkPwd(user);
}
