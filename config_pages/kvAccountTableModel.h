#pragma once
#include <QObject>
#include <QString>

class KvUser;

// The local user accounts; decides account logins.
class kvAccountTableModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~kvAccountTableModel() override;
    // The super user ("admin"), or null when none is stored.
    KvUser *getSuperUser() const;
    // Takes ownership of the user.
    void addUser(KvUser *user);
    int userlogin(const QString &name, const QString &password, bool switchUser, bool remember, bool autoLogin);
    // True when the user's remembered password still matches the account.
    bool checkPwd(KvUser *user) const;

private:
    QList<KvUser *> m_users;
};
