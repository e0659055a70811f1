#pragma once
// The stored row of a simulated switch that the client logs in to over HTTPS.
#include "StoredDevices.h"

namespace switchtest {

inline KvDeviceRecord httpsSwitchRecord(quint16 port, const QString &password)
{
    KvDeviceRecord record;
    record.m_name = QStringLiteral("PoE-8");
    record.m_address = QStringLiteral("127.0.0.1");
    record.m_port = record.m_mediaPort = record.m_webPort = port;
    record.m_loginPortType = 1;
    record.m_user = QStringLiteral("admin");
    record.m_password = password;
    return record;
}

} // namespace switchtest
