// Values and small helpers that the DeviceIteminfo source files have in common.
#pragma once

#include "KvAppSettings.h"
#include "Model_ServiceLocator.h"

#include <QJsonObject>
#include <QString>

namespace kvdeviceitem {
// Protocol of a device reached through its media port (no HTTP API of its own).
constexpr int kMediaPortProtocol = 2;
// Login types of the client: through the account, or straight to one device.
constexpr int kAccountMode = 0;
constexpr int kDeviceLoginMode = 1;
// Result code of an HTTP answer that carries a JSON body.
constexpr int kStatusJson = 0;
constexpr int kRequestTimeoutSec = 20;
// How long a pop-up message stays.
constexpr int kPopupMs = 3000;

inline KvAppSettings *settings() { return KvAppSettings::instance(); }
inline bool mirad() { return settings() && settings()->isMirad; }
inline bool directMode() { return Model_ServiceLocator::kv_nLoginType == kDeviceLoginMode; }

// An empty request of the HTTP API.
inline QJsonObject envelope()
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), QJsonObject()}};
}
} // namespace kvdeviceitem
