#include "KvWebAddressRules.h"

#include "CXmlLanguage.h"
#include "KvAddressRules.h"

#include <QJsonDocument>
#include <QJsonObject>

KvWebAddressRules::KvWebAddressRules(QObject *parent) : QObject(parent) {}

QString KvWebAddressRules::networkProblem(const QString &parts) const
{
    const QJsonObject given = QJsonDocument::fromJson(parts.toUtf8()).object();
    const auto part = [&given](const char *key, unsigned bit, unsigned &have) {
        const QJsonValue v = given.value(QLatin1String(key));
        if (v.isString())
            have |= bit;
        return v.toString();
    };
    unsigned have = 0;
    const QString address = part("address", kvaddress::kAddressPart, have);
    const QString mask = part("mask", kvaddress::kMaskPart, have);
    const QString gateway = part("gateway", kvaddress::kGatewayPart, have);
    const kvaddress::NetworkProblem problem = kvaddress::fixedNetworkProblem(address, mask, gateway, have);
    QString field;
    switch (problem) {
    case kvaddress::NetworkProblem::Address: field = QStringLiteral("address"); break;
    case kvaddress::NetworkProblem::Mask:
    case kvaddress::NetworkProblem::MaskTooNarrow: field = QStringLiteral("mask"); break;
    case kvaddress::NetworkProblem::Gateway:
    case kvaddress::NetworkProblem::GatewayOutside: field = QStringLiteral("gateway"); break;
    case kvaddress::NetworkProblem::None: break;
    }
    const int text = kvaddress::networkProblemTextId(problem);
    const QJsonObject answer{{QStringLiteral("field"), field},
                             {QStringLiteral("problem"), text ? LoadStringFromID(text) : QString()}};
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}
