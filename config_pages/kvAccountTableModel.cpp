#include "kvAccountTableModel.h"

#include "CXmlLanguage.h"
#include "KvAccountLog.h"
#include "KvAppSettingItem.h"
#include "KvHookAmend.h"
#include "KvChannelRightTable.h"
#include "KvUser.h"
#include "Model_MsgHelper.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <algorithm>

namespace {
kvAccountTableModel::Seams &seams()
{
    static kvAccountTableModel::Seams s;
    return s;
}

KvUser *currentUser() { return seams().current ? seams().current() : nullptr; }

QMutex g_idsMutex;
QList<qint64> g_accountIds;

constexpr int kHeaderTexts[] = {154, 300, 834, 760};
constexpr int kAdminTypeText = 647;
constexpr int kOrdinaryTypeText = 688;
constexpr int kAdminInCheckedText = 857;
constexpr int kMessageMs = 3000;
const char kAdminName[] = "admin";
constexpr qint64 kFirstAccountId = 1;
constexpr int kAccountLoginKind = 0;
const char kLastLoginTypeKey[] = "Login/LastLoginType";
} // namespace

void kvAccountTableModel::setSeams(Seams s) { seams() = std::move(s); }

void kvAccountTableModel::amendSeams(Seams s)
{
    Seams &now = seams();
    kvhooks::amend(now.setCurrent, s.setCurrent);
    kvhooks::amend(now.current, s.current);
    kvhooks::amend(now.liveWindowsOpen, s.liveWindowsOpen);
    kvhooks::amend(now.stopLiveWindows, s.stopLiveWindows);
    kvhooks::amend(now.confirmSwitch, s.confirmSwitch);
    kvhooks::amend(now.writeLog, s.writeLog);
    kvhooks::amend(now.forgetAccount, s.forgetAccount);
    kvhooks::amend(now.setLoginKind, s.setLoginKind);
    kvhooks::amend(now.rightsChanged, s.rightsChanged);
}

void kvAccountTableModel::setLiveWindowSeams(std::function<bool()> open, std::function<void()> stop)
{
    seams().liveWindowsOpen = std::move(open);
    seams().stopLiveWindows = std::move(stop);
}

void kvAccountTableModel::setRightsChangedSeam(std::function<void()> changed)
{
    seams().rightsChanged = std::move(changed);
}

void kvAccountTableModel::setForgetAccountSeam(std::function<void(qint64)> forget)
{
    seams().forgetAccount = std::move(forget);
}

kvAccountTableModel::kvAccountTableModel(QObject *parent) : QAbstractTableModel(parent) {}

QList<qint64> kvAccountTableModel::accountIds()
{
    QMutexLocker lock(&g_idsMutex);
    return g_accountIds;
}

void kvAccountTableModel::refreshAccountIds()
{
    QList<qint64> ids;
    KvUserTable table;
    for (KvUser *u : table.getAllUsers()) {
        ids << u->ID;
        delete u;
    }
    QMutexLocker lock(&g_idsMutex);
    g_accountIds = ids;
}

kvAccountTableModel::~kvAccountTableModel()
{
    if (m_current && currentUser() == m_current.get() && seams().setCurrent)
        seams().setCurrent(nullptr);
    qDeleteAll(m_users);
}

void kvAccountTableModel::reload()
{
    beginResetModel();
    m_checked.clear();
    qDeleteAll(m_users);
    m_users.clear();
    const KvUser *current = currentUser();
    KvUserTable table;
    if (current && current->userType() == 1) {
        // An ordinary user sees only itself.
        m_users.append(new KvUser(*current));
    } else {
        if (KvUser *super = table.getSuperUser())
            m_users.append(super);
        m_users.append(table.getSubUsers());
    }
    endResetModel();
    refreshAccountIds();
}

int kvAccountTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_users.size(); }

int kvAccountTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const KvUser *current = currentUser();
    return current && current->userType() == 1 ? ColumnCount - 1 : ColumnCount;
}

QVariant kvAccountTableModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole || section >= columnCount())
        return QVariant();
    if (section < 0)
        return QString();
    if (section < ColCheck)
        return LoadStringFromID(kHeaderTexts[section]);
    return QStringLiteral(" ");
}

QVariant kvAccountTableModel::data(const QModelIndex &index, int role) const
{
    const KvUser *u = index.isValid() ? m_users.value(index.row()) : nullptr;
    if (!u)
        return QVariant();
    const KvUser *current = currentUser();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == ColNumber)
            return index.row() + 1;
        if (index.column() == ColName)
            return u->Name;
        if (index.column() == ColType)
            return u->Type == 0 ? LoadStringFromID(kAdminTypeText)
                                : (u->Type == 1 ? LoadStringFromID(kOrdinaryTypeText) : QVariant());
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        return index.column() == ColCheck ? QVariant(m_checked.contains(const_cast<KvUser *>(u)) ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    case kEditableRole:
        return u->Type != 0 && (!current || u->ID != current->ID);
    case kDeletableRole:
        return deletable(u);
    default:
        return QVariant();
    }
}

Qt::ItemFlags kvAccountTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == ColCheck)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool kvAccountTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    KvUser *u = index.isValid() ? m_users.value(index.row()) : nullptr;
    if (role != Qt::CheckStateRole || !u || !value.isValid())
        return false;
    const int state = value.toInt();
    if (state == Qt::Unchecked)
        m_checked.removeAll(u);
    else if (state == Qt::Checked && !m_checked.contains(u))
        m_checked.append(u);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    analyseDataChange();
    return true;
}

bool kvAccountTableModel::deletable(const KvUser *u)
{
    return u && u->Name != QLatin1String(kAdminName) && u->ID != kFirstAccountId;
}

void kvAccountTableModel::analyseDataChange()
{
    int n = 0;
    for (const KvUser *u : m_checked)
        n += deletable(u) ? 1 : 0;
    const int rows = m_users.size();
    Qt::CheckState state = Qt::Checked;
    if (n == 0)
        state = Qt::Unchecked;
    else if (n < qMax(1, rows - 1))
        state = Qt::PartiallyChecked;
    emit dataChangeToheader(state);
}

void kvAccountTableModel::checkStateChange(int state)
{
    beginResetModel();
    m_checked = state == Qt::Checked ? m_users : QList<KvUser *>();
    endResetModel();
}

void kvAccountTableModel::sort(int column, Qt::SortOrder order)
{
    if (!m_sortAllowed || (column != ColName && column != ColType))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    KvUser::s_Sortline = column;
    beginResetModel();
    std::stable_sort(m_users.begin(), m_users.end(),
                     order == Qt::AscendingOrder ? &KvUser::AscendingtoData : &KvUser::DescendingtoData);
    endResetModel();
    analyseDataChange();
}

KvUser *kvAccountTableModel::getUserByID(qint64 id) const
{
    for (KvUser *u : m_users)
        if (u->ID == id)
            return u;
    return nullptr;
}

void kvAccountTableModel::setUserAutoLogin(const KvUser &user)
{
    if (KvUser *listed = getUserByID(user.ID))
        listed->AutoLogin = user.AutoLogin;
}

bool kvAccountTableModel::checkuser(const QString &name) const
{
    for (const KvUser *u : m_users)
        if (u->Name == name)
            return true;
    return false;
}

void kvAccountTableModel::forget(const KvUser &user)
{
    KvChannelRightTable rights;
    rights.deleteUserRights(user.ID);
    if (seams().forgetAccount)
        seams().forgetAccount(user.ID);
    writeLog(LogKind::DeleteAccount, user);
}

void kvAccountTableModel::deleteUserInfo(int row)
{
    KvUser *u = m_users.value(row);
    if (!u)
        return;
    beginResetModel();
    KvUserTable table;
    table.deleteUser(u->Name);
    forget(*u);
    m_checked.removeAll(u);
    delete m_users.takeAt(row);
    endResetModel();
    refreshAccountIds();
}

bool kvAccountTableModel::deleteUsersInfo()
{
    QList<KvUser *> candidates;
    for (KvUser *u : m_users) {
        if (!m_checked.contains(u) || !deletable(u))
            continue;
        if (u->userType() == 0) {
            Msg()->setMsg(LoadStringFromID(kAdminInCheckedText), kMessageMs);
            return false;
        }
        candidates.append(u);
    }
    if (candidates.isEmpty())
        return false;
    beginResetModel();
    KvUserTable table;
    for (KvUser *u : candidates) {
        forget(*u);
        table.deleteUser(u->Name);
        m_checked.removeAll(u);
        m_users.removeAll(u);
        delete u;
    }
    endResetModel();
    refreshAccountIds();
    analyseDataChange();
    return true;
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
    sort(m_sortColumn, m_sortOrder);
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

bool kvAccountTableModel::addUser(KvUser *user) { return addUser(user, {}); }

bool kvAccountTableModel::addUser(KvUser *user, const QList<KvChannelRight *> &rights)
{
    KvUserTable table;
    if (!user || !table.addUser(user, rights))
        return false;
    beginInsertRows(QModelIndex(), m_users.size(), m_users.size());
    m_users.append(user);
    endInsertRows();
    refreshAccountIds();
    return true;
}

int kvAccountTableModel::userlogin(const QString &name, const QString &password, bool autoLogin, bool rememberPwd,
                                   bool switchUser)
{
    startAccountLogin();
    return finishLogin(std::unique_ptr<KvUser>(KvUser::login(name, password, autoLogin, rememberPwd)), switchUser);
}

int kvAccountTableModel::userloginRemembered(const QString &name, bool autoLogin, bool rememberPwd, bool switchUser)
{
    startAccountLogin();
    return finishLogin(std::unique_ptr<KvUser>(KvUser::loginRemembered(name, autoLogin, rememberPwd)), switchUser);
}

void kvAccountTableModel::startAccountLogin()
{
    if (QSettings *settings = KvAppSettingItemBase::settings())
        settings->setValue(QLatin1String(kLastLoginTypeKey), false);
    if (seams().setLoginKind)
        seams().setLoginKind(kAccountLoginKind);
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
        writeLog(LogKind::Logoff, *old);
    }
    makeCurrent(std::move(user));
    reload();
    writeLog(LogKind::Login, *m_current);
    if (switching)
        emit curUserChangeSingal();
    if (seams().rightsChanged)
        seams().rightsChanged();
    return LoggedIn;
}

bool kvAccountTableModel::checkPwd(KvUser *user) const
{
    KvUserTable table;
    return table.checkPwd(user);
}

namespace {
// Hands every sort to the account model, which orders its own rows.
class AccountSortProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void sort(int column, Qt::SortOrder order) override
    {
        if (sourceModel())
            sourceModel()->sort(column, order);
    }
};
} // namespace

QSortFilterProxyModel *kvAccountTableModel::getTableModel()
{
    if (!m_proxy) {
        m_proxy = new AccountSortProxy(this);
        m_proxy->setSourceModel(this);
    }
    return m_proxy;
}

void kvAccountTableModel::updateSort()
{
    const bool allowed = m_sortAllowed;
    m_sortAllowed = true;
    sort(m_sortColumn, m_sortOrder);
    m_sortAllowed = allowed;
}

void kvAccountTableModel::updataUserInfo()
{
    reload();
    updateSort();
}

bool kvAccountTableModel::ModifyUserInfo(int row, KvUser *user)
{
    if (!user || m_users.value(row) != user)
        return false;
    KvUserTable table;
    const bool stored = table.modifyUser(*user);
    updateSort();
    return stored;
}

bool kvAccountTableModel::ModifyCopyUserInfo(KvUser *user)
{
    if (!user)
        return false;
    KvUserTable table;
    if (!table.modifyUser(*user))
        return false;
    // The model's own record of that account follows.
    for (KvUser *u : qAsConst(m_users))
        if (u != user && u->ID == user->ID)
            *u = *user;
    return true;
}

QList<KvUser *> kvAccountTableModel::getUserList() const
{
    KvUserTable table;
    return table.getSubUsers();
}

void kvAccountTableModel::writeLog(LogKind kind, const KvUser &user)
{
    if (seams().writeLog)
        seams().writeLog(kind, user);
    else
        KvAccountLog::write(kind, user, currentUser());
}
