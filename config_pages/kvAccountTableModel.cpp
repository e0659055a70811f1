#include "kvAccountTableModel.h"

#include "KvUser.h"

// Accounts are not stored yet (the user table and login rules come with the
// users subsystem): the model holds what it is given for this run only.
kvAccountTableModel::~kvAccountTableModel() { qDeleteAll(m_users); }

KvUser *kvAccountTableModel::getSuperUser() const
{
    for (KvUser *u : m_users)
        if (u->userType() == 0)
            return u;
    return nullptr;
}

void kvAccountTableModel::addUser(KvUser *user)
{
    if (user)
        m_users.append(user);
}

// No account can log in until accounts are stored and checked.
int kvAccountTableModel::userlogin(const QString &, const QString &, bool, bool, bool) { return -1; }
bool kvAccountTableModel::checkPwd(KvUser *) const { return false; }
