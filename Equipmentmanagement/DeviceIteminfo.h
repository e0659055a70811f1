#pragma once
#include "KvDbRecords.h"

#include <QObject>

// One configured recorder, camera or switch with its login state.
class DeviceIteminfo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void logout(bool notify, bool removeSessions, bool stopAlarms, bool waitDone);
    bool isLoggedIn() const { return m_loggedIn; }

    // The stored fields (columns of TDevice).
    void setStored(const KvDeviceRecord &record) { m_stored = record; }
    const KvDeviceRecord &stored() const { return m_stored; }
    quint64 deviceId() const { return quint64(m_stored.m_id); }

    // Vendor of a stored factory type: 6 and 7 are the line's own devices (0);
    // every other value is its own vendor.
    static int getVendor(int factoryType) { return (factoryType == 6 || factoryType == 7) ? 0 : factoryType; }

    // Set once by the close and logout sequence; from then on the device worker
    // thread takes no jobs and device reports are ignored.
    static bool s_bLogoutAllDev;

private:
    KvDeviceRecord m_stored;
    bool m_loggedIn = false;

    // >>> device operations: HTTP queue, channels, upgrade, alarms, information replies
    // <<< device operations
};
