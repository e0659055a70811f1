#pragma once
// Installs the upgraders of the three protocols into the device's batch
// upgrade: 0 plain HTTP, 1 HTTPS, 2 the SDK's media port.
class QNetworkAccessManager;

namespace kvupgrade {
enum Protocol { ProtocolHttp = 0, ProtocolHttps = 1, ProtocolMedia = 2 };
// manager: the client's shared network manager for the HTTPS upgrader.
void installUpgraders(QNetworkAccessManager *manager);
} // namespace kvupgrade
