#include "KvUpgraders.h"

#include "KvHttpUpgrade.h"
#include "KvHttpsUpgrade.h"
#include "KvPrivateUpgrade.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace kvupgrade {

void installUpgraders(QNetworkAccessManager *manager)
{
    QPointer<QNetworkAccessManager> shared(manager);
    batchUpgrade::setUpgraderFactory([shared](int protocol, QObject *parent) -> KvFirmwareUpgrader * {
        switch (protocol) {
        case ProtocolHttp:
            return new KvHttpUpgrade(parent);
        case ProtocolHttps:
            return new KvHttpsUpgrade(shared.data(), parent);
        case ProtocolMedia:
            return new KvPrivateUpgrade(parent);
        default:
            return nullptr;
        }
    });
}

} // namespace kvupgrade
