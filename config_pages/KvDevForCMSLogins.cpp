#include "KvDevForCMSLogins.h"

#include "KvDevForCMSLoginTable.h"

namespace {
constexpr int kForgottenRealPort = -1;
constexpr int kNegotiate = 3;
} // namespace

KvDevForCMSLogins::KvDevForCMSLogins(QObject *parent) : QObject(parent)
{
    KvDevForCMSLoginTable table;
    table.getDevs(m_entries);
    for (KvDevForCMSLogin *e : m_entries) {
        e->setParent(nullptr);
        // Only a remembered password is kept.
        if (!e->rememberPwd)
            e->password.clear();
    }
}

KvDevForCMSLogins::~KvDevForCMSLogins() { qDeleteAll(m_entries); }

bool KvDevForCMSLogins::addDev(KvDevForCMSLogin *dev)
{
    if (!dev)
        return false;
    if (!dev->rememberPwd)
        dev->password.clear();
    KvDevForCMSLoginTable table;
    if (!table.addDev(*dev) || dev->ID <= 0)
        return false;
    m_entries.append(dev);
    return true;
}

bool KvDevForCMSLogins::modDev(KvDevForCMSLogin *dev)
{
    if (!dev)
        return false;
    if (!dev->rememberPwd)
        dev->password.clear();
    KvDevForCMSLoginTable table;
    return table.modDev(*dev);
}

void KvDevForCMSLogins::delDev(qint64 id)
{
    KvDevForCMSLoginTable table;
    table.delDev(id);
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries[i]->ID != id)
            continue;
        if (m_current == m_entries[i])
            m_current = nullptr;
        delete m_entries.takeAt(i);
    }
}

KvDevForCMSLogin *KvDevForCMSLogins::getCurDev(qint64 id) const
{
    for (KvDevForCMSLogin *e : m_entries)
        if (e->ID == id)
            return e;
    return nullptr;
}

bool KvDevForCMSLogins::clearLastLogin()
{
    KvDevForCMSLoginTable table;
    return table.clearLastLogin();
}

KvDevForCMSLogin *KvDevForCMSLogins::find(const QString &ip, int port) const
{
    for (KvDevForCMSLogin *e : m_entries)
        if (e->IP == ip && e->port == port)
            return e;
    return nullptr;
}

bool KvDevForCMSLogins::isNewDev(const QString &ip, int port, int &realPort, int &loginPortType, int &webPort,
                                 int &mediaPort)
{
    KvDevForCMSLogin *e = find(ip, port);
    if (!e)
        return false;
    m_current = e;
    realPort = e->realPort;
    loginPortType = e->loginPortType;
    webPort = e->webPort;
    mediaPort = e->mediaPort;
    return true;
}

void KvDevForCMSLogins::ClearRealPort(const QString &ip, int port)
{
    KvDevForCMSLogin *e = find(ip, port);
    if (!e)
        return;
    m_current = e;
    e->realPort = kForgottenRealPort;
    e->webPort = 0;
    e->loginPortType = kNegotiate;
    e->mediaPort = 0;
    modDev(e);
}
