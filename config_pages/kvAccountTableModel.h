#pragma once
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class KvChannelRight;
class KvUser;

// The local user accounts and the place where an account login is decided.
// The current user and the neighbours a login touches (the service registry,
// the live view, the logs) are reached through seams that start-up installs.
class kvAccountTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum SwitchResult { LoggedIn = 0, NoSuchAccount = -1, SwitchDeclined = 1 };
    enum class LogKind { Login = 1, Logoff, DeleteAccount, AddAccount, ModifyAccount };
    enum Column { ColNumber = 0, ColName, ColType, ColButtons, ColCheck, ColumnCount };
    // Roles of the user page's row buttons.
    static constexpr int kEditableRole = Qt::UserRole + 1;  // not the administrator, not the current user
    static constexpr int kDeletableRole = Qt::UserRole + 2; // not named "admin", not id 1

    struct Seams {
        // The registry's current user: set (the record stays the model's) and read.
        std::function<void(KvUser *)> setCurrent;
        std::function<KvUser *()> current;
        // Live windows that show a channel now; stopped after a confirmed switch.
        std::function<bool()> liveWindowsOpen;
        std::function<void()> stopLiveWindows;
        // "Switch user?" asked while live windows are open: true for yes.
        std::function<bool()> confirmSwitch;
        // Replaces the system log seam (KvAccountLog) when set.
        std::function<void(LogKind, const KvUser &)> writeLog;
        // Removes what other subsystems keep of a deleted account (its logs).
        std::function<void(qint64 userId)> forgetAccount;
        // The registry's login kind: 0 an account login, 1 a direct device login.
        std::function<void(int kind)> setLoginKind;
        // The device tree follows the rights of a new current user (its
        // local record schedules start or stop).
        std::function<void()> rightsChanged;
    };
    // The whole set at once (tests start from a known set; {} empties it).
    static void setSeams(Seams seams);
    // An installer's part: the seams it gives replace those; the ones it
    // leaves empty keep what an earlier installer set.
    static void amendSeams(Seams seams);
    // The live view's part, installed once it exists: whether a live window
    // shows a channel, and the stop of those windows.
    static void setLiveWindowSeams(std::function<bool()> open, std::function<void()> stop);
    // The device tree's part: applies the rights of each new current user.
    static void setRightsChangedSeam(std::function<void()> changed);
    // The logs' part, installed once they exist: removes a deleted account's rows.
    static void setForgetAccountSeam(std::function<void(qint64)> forget);
    // The ids of every stored account as the last load or change left them;
    // safe from any thread (the database worker gives new channels rights
    // for every account).
    static QList<qint64> accountIds();

    explicit kvAccountTableModel(QObject *parent = nullptr);
    ~kvAccountTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The check state of column ColCheck; then the header state is worked out anew.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // By name (column 1) or type (column 2); other columns change nothing.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Checks or unchecks every row (no header state is sent).
    void checkStateChange(int state);
    QList<KvUser *> getCheckedItems() const { return m_checked; }
    // Works out and sends the header's check state.
    void analyseDataChange();
    // Deletes one user, or the checked ones; the administrator among the
    // checked ones refuses the whole deletion (message 857).
    void deleteUserInfo(int row);
    bool deleteUsersInfo();
    KvUser *GetUserByRow(int row) const { return m_users.value(row); }
    KvUser *getUserByID(qint64 id) const;
    // Copies user's automatic-login flag into the listed account of the same
    // id (memory only: the caller stores it).
    void setUserAutoLogin(const KvUser &user);
    bool checkuser(const QString &name) const;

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
    // The same with the account's channel rights, stored with it in one
    // transaction (both or neither).
    bool addUser(KvUser *user, const QList<KvChannelRight *> &rights);
    // The account login with the typed password: LoggedIn, NoSuchAccount or
    // SwitchDeclined (another user was current, live windows were open and
    // the operator declined).
    int userlogin(const QString &name, const QString &password, bool autoLogin, bool rememberPwd, bool switchUser);
    // The same with the account's remembered password (no typed one): only
    // while it remembers its password and the password is unchanged.
    int userloginRemembered(const QString &name, bool autoLogin, bool rememberPwd, bool switchUser);
    // True while the user's password is unchanged since its last login.
    bool checkPwd(KvUser *user) const;

    // The user page's view of the model: a proxy that passes sorting to the
    // model, which orders its own list (view rows are model rows).
    QSortFilterProxyModel *getTableModel();
    // Header clicks on columns other than name and type must not reorder.
    void setSortAllowed(bool allowed) { m_sortAllowed = allowed; }
    int getCurrentSortColumn() const { return m_sortColumn; }
    Qt::SortOrder getCurrentSortOrder() const { return m_sortOrder; }
    // Re-sorts by the current column whatever the header allows.
    void updateSort();
    // Rereads the accounts (the current user stays).
    void updataUserInfo();
    // Stores the row's record after an edit and re-sorts.
    bool ModifyUserInfo(int row, KvUser *user);
    // Stores a record whose rights were copied from another.
    bool ModifyCopyUserInfo(KvUser *user);
    // The ordinary users (copies the caller owns).
    QList<KvUser *> getUserList() const;
    // Writes a log entry through the logs' seam (KvAccountLog).
    static void writeLog(LogKind kind, const KvUser &user);

signals:
    void curUserChangeSingal();
    void dataChangeToheader(Qt::CheckState state);

private:
    int finishLogin(std::unique_ptr<KvUser> user, bool switchUser);
    // Every account login attempt: the next start offers the account page
    // and the client runs as an account login.
    static void startAccountLogin();
    void reload();
    void makeCurrent(std::unique_ptr<KvUser> user);

    static bool deletable(const KvUser *user);
    void forget(const KvUser &user);
    static void refreshAccountIds();

    QList<KvUser *> m_users;
    QList<KvUser *> m_checked;
    int m_sortColumn = ColName;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::unique_ptr<KvUser> m_current;
    QSortFilterProxyModel *m_proxy = nullptr;
    bool m_sortAllowed = true;
};
