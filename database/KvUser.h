#pragma once
#include <QString>

// One local user account of the client.
class KvUser {
public:
    KvUser(const QString &name, int userType) : m_name(name), m_type(userType) {}
    QString name() const { return m_name; }
    // 0 the super user ("admin"), 1 an ordinary user.
    int userType() const { return m_type; }
    void setPassword(const QString &password, int length) { m_password = password; m_passwordLength = length; }
    bool autoLogin() const { return m_autoLogin; }

private:
    QString m_name;
    int m_type = 1;
    QString m_password;
    int m_passwordLength = 0;
    bool m_autoLogin = false;
};
