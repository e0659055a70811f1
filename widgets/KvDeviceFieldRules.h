#pragma once
// What the device dialogs take as a device's user name or password (a text
// the device table keeps in its stored-password form) and as a subnet mask.
#include "KvAddressRules.h"
#include "KvAes.h"

#include <QString>
#include <QStringList>

namespace kvdevicefields {

// Bytes of UTF-8 the stored-password form holds: a longer text is stored as
// nothing at all, so the fields take no more.
constexpr int kStoredCredentialBytes = 32;

// True when the text comes back whole from its stored form. An empty text
// is stored as empty; a text of more than 32 bytes of UTF-8, or one with a
// character the form cannot keep (a zero, half of a letter), is not.
inline bool storesWhole(const QString &text)
{
    return text.isEmpty() || kv::decodeStoredPassword(kv::encodeStoredPassword(text)) == text;
}

// An IPv4 address whose one bits all come before its zero bits, with at
// least one of them: 255.255.255.0 is a mask, 255.0.255.0 and 0.0.0.0 are not.
inline bool isSubnetMask(const QString &text)
{
    if (!kvaddress::isIpv4(text))
        return false;
    quint32 bits = 0;
    for (const QString &part : text.split(QLatin1Char('.')))
        bits = (bits << 8) | quint32(part.toUInt());
    if (bits == 0)
        return false;
    // The ones first: inverted, the zeros form 2^k - 1.
    const quint32 zeros = ~bits;
    return (zeros & (zeros + 1)) == 0;
}

} // namespace kvdevicefields
