/*
 * Lets a web page ask the kvaddress rules about typed addresses, with text going in and compact
 * JSON text coming back. Each check gets a problem code from kvaddress, maps it to a text ID and
 * loads the client's text for it. An ID of 0 means there is nothing to say and becomes an empty
 * "problem". The object keeps no state between calls, so their order does not matter.
 */
#include "KvWebAddressRules.h"

#include "CXmlLanguage.h"
#include "KvAddressRules.h"

#include <QJsonDocument>
#include <QJsonObject>

KvWebAddressRules::KvWebAddressRules(QObject *parent) : QObject(parent) {}

QString KvWebAddressRules::networkProblem(const QString &parts) const
{
    // Text that is not a JSON object yields an empty object, so no part counts as given.
    const QJsonObject given = QJsonDocument::fromJson(parts.toUtf8()).object();
    const auto part = [&given](const char *key, unsigned bit, unsigned &have) {
        const QJsonValue v = given.value(QLatin1String(key));
        // The bit records that the page has the part, not that it is filled in: "" sets it, while
        // a missing key or a number leaves it clear and reads as empty text.
        if (v.isString())
            have |= bit;
        return v.toString();
    };
    unsigned have = 0;
    const QString address = part("address", kvaddress::kAddressPart, have);
    const QString mask = part("mask", kvaddress::kMaskPart, have);
    const QString gateway = part("gateway", kvaddress::kGatewayPart, have);
    // have must be complete by now, as it tells the rules which of the three texts to check.
    const kvaddress::NetworkProblem problem = kvaddress::fixedNetworkProblem(address, mask, gateway, have);
    const unsigned wrong = kvaddress::networkProblemPart(problem);
    const QString field = wrong == kvaddress::kAddressPart ? QStringLiteral("address")
                          : wrong == kvaddress::kMaskPart ? QStringLiteral("mask")
                          : wrong == kvaddress::kGatewayPart ? QStringLiteral("gateway")
                                                             : QString();
    const int text = kvaddress::networkProblemTextId(problem, address, gateway);
    const QJsonObject answer{{QStringLiteral("field"), field},
                             {QStringLiteral("problem"), text ? LoadStringFromID(text) : QString()}};
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

QString KvWebAddressRules::hostProblem(const QString &text) const
{
    const kvaddress::HostProblem problem = kvaddress::deviceServerProblem(text);
    // A text that names no host is said with the field's own text.
    const int refusal = kvaddress::hostProblemTextId(problem, 0);
    // The two values are separate: a refused text without a message of its own gives "host" false
    // with an empty "problem", which leaves the wording to the page.
    const QJsonObject answer{{QStringLiteral("host"), problem == kvaddress::HostProblem::None},
                             {QStringLiteral("problem"), refusal ? LoadStringFromID(refusal) : QString()}};
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

QString KvWebAddressRules::dnsServerProblem(const QString &text) const
{
    constexpr int kNotIpv4Text = 3735;
    const kvaddress::HostProblem problem = kvaddress::dnsServerProblem(text);
    // The IDs are chosen here instead of through hostProblemTextId. An accepted server falls to 0
    // and gives "host" true with an empty "problem".
    const int refusal = problem == kvaddress::HostProblem::NoHostAddress ? kvaddress::noDnsServerTextId()
                        : problem == kvaddress::HostProblem::NotAHost    ? kNotIpv4Text
                                                                         : 0;
    const QJsonObject answer{{QStringLiteral("host"), problem == kvaddress::HostProblem::None},
                             {QStringLiteral("problem"), refusal ? LoadStringFromID(refusal) : QString()}};
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}
