#pragma once
// The bytes of UTF-8 a channel's name may take where a device of the line
// keeps it in a record of its channel-name parameter (message 573): 40 bytes
// for the name, 128 for the long name of a channel the device flags with 165.
// The editors leave the last byte for the terminator. A letter other than A
// to Z takes two to four bytes, so the device's limit of letters alone would
// let a name through that the record keeps cut.
#include "DeviceIteminfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace kvchannelname {

constexpr int kNameBytes = 39;
constexpr int kLongNameBytes = 127;
constexpr int kLongNameFlag = 165;
constexpr int kMediaPortProtocol = 2;
constexpr int kOwnVendor = 0;

// The bytes of the record that keeps the name of `channel` of `device`: the
// long one when the device's last channel-name answer flags the channel,
// else the short one; 0 where the name goes out without a byte record (a
// device reached over HTTP sends it as JSON, another maker's device keeps it
// in the client only).
inline int recordBytes(const DeviceIteminfo *device, int channel)
{
    if (!device || device->getfactoryType() != kOwnVendor || device->httpProtocol() != kMediaPortProtocol)
        return 0;
    const QJsonArray names = device->m_chNameDoc.array();
    const bool longName = channel >= 0 && channel < names.size()
                          && names.at(channel).toObject().value(QStringLiteral("NewNameFlag")).toInt() == kLongNameFlag;
    return longName ? kLongNameBytes : kNameBytes;
}

} // namespace kvchannelname
