#pragma once
// A firmware file that a media-port device of the simulator takes in one
// plain transfer (file kind 7): a row of its own messages, so every part of
// it arrives whole; payload bytes above 127 too.
#include "MediaToolsSim.h"

#include <QByteArray>

namespace upgradetest {

inline QByteArray mediaPortFirmware(int messages = 5, int payloadBytes = 1500)
{
    constexpr std::uint16_t kMainPlainUpgrade = 730;
    QByteArray file;
    for (std::uint32_t i = 0; i < std::uint32_t(messages); ++i) {
        devsim::Bytes payload(static_cast<std::size_t>(payloadBytes));
        for (std::size_t k = 0; k < payload.size(); ++k)
            payload[k] = std::uint8_t(k * 13 + i * 31);
        const devsim::Bytes m = devsim::message(kMainPlainUpgrade, 999, i + 1, 0, payload);
        file.append(reinterpret_cast<const char *>(m.data()), int(m.size()));
    }
    return file;
}

} // namespace upgradetest
