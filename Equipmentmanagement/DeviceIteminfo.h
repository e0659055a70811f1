#pragma once
#include <QObject>

// One configured recorder, camera or switch with its login state.
class DeviceIteminfo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void logout(bool notify, bool removeSessions, bool stopAlarms, bool waitDone);
    bool isLoggedIn() const { return m_loggedIn; }

private:
    bool m_loggedIn = false;
};
