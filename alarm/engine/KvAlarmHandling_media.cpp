// Binary alarm records of the network SDK and the ONVIF alarm status.
#include "KvAlarmHandling.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <cmath>

namespace {

// Byte layout of the bitmap form: the mask of channels 0 to 31 is at 0 and their states at 4.
// Channels 32 to 287 take eight words each for mask (28 to 59) and state (60 to 91). The flags
// word is at 100.
const int kBitmapStateOffset = 4;
const int kBitmapHighMaskOffset = 28;
const int kBitmapHighStateOffset = 60;
const int kBitmapFlagsOffset = 100;
// The single form holds a 32-bit channel number at 0, one state byte at 4 and the flags word at
// 24.
const int kSingleStateOffset = 4;
const int kSingleFlagsOffset = 24;
const int kBitmapLowChannels = 32;

// Reads without a bounds check, so callers compare the record size first. The conversion also
// copes with offsets that are not aligned in memory.
quint32 word(const QByteArray &record, int offset)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(record.constData()) + offset);
}

// Mask or state bit of one channel of the bitmap form (channel < 288).
bool bitmapBit(const QByteArray &record, int lowOffset, int highOffset, int channel)
{
    if (channel < kBitmapLowChannels)
        return (word(record, lowOffset) >> channel) & 1u;
    // Channel 70 gives rest 38, that is word 1, bit 6; its state is then read from the word at 60
    // + 4 = 64.
    const int rest = channel - kBitmapLowChannels;
    return (word(record, highOffset + 4 * (rest / 32)) >> (rest % 32)) & 1u;
}

} // namespace

// Maps the message kind of a record to the alarm type used as state key, or -1 if there is none.
// The flags matter only for kind 251.
int KvAlarmHandling::alarmTypeOfKind(int kind, quint32 flags)
{
    switch (kind) {
    case 187: return 8;
    case 189: return 2;
    case 191: return 0;
    case 192: return 1;
    case 207: return 9;
    case 215: return 6;
    case 216: return 7;
    case 218: return 5;
    case 248: return 10;
    case 249: return 11;
    case 250: return 12;
    case 259: return 13;
    case 272:
    case 861: return 14;
    case 251: {
        const struct {
            quint32 bit;
            int type;
        } bits[] = {{0x8, 6}, {0x20, 7}, {0x40, 5}, {0x80, 10}, {0x100, 11}, {0x200, 12}, {0x400, 14}};
        // The first match in table order wins, so one record yields one type: flags 0x60 contain
        // 0x20 and 0x40 and give 7.
        for (const auto &b : bits) {
            if (flags & b.bit)
                return b.type;
        }
        // Reached only if none of the listed bits is set: 0x800 gives 9, while 0x10 alone gives -1
        // and is ignored.
        return flags >= 0x800 ? 9 : -1;
    }
    default: return -1;
    }
}

// The device's alarmChannelsFlag, not the record itself, decides which of the two layouts is read.
// A record too short for its layout is dropped before any field is read and without submitting.
void KvAlarmHandling::processMediaAlarm(quint64 devId, int kind, const QByteArray &record)
{
    const AlarmDeviceInfo info = m_devices.value(devId);
    if (info.alarmChannelsFlag != 0) {
        if (record.size() < kBitmapRecordBytes) {
            qDebug() << "**media** short bitmap record, kind" << kind << "bytes" << record.size();
            return;
        }
        const quint32 flags = word(record, kBitmapFlagsOffset);
        // Channels from 288 on have no bits in the record.
        const int channels = qMin(info.channelNum, kBitmapChannels);
        for (int i = 0; i < channels; ++i) {
            // The mask tells which channels the record speaks about. A channel without its mask
            // bit is skipped, not treated as cleared.
            if (!bitmapBit(record, 0, kBitmapHighMaskOffset, i))
                continue;
            const bool on = bitmapBit(record, kBitmapStateOffset, kBitmapHighStateOffset, i);
            fillAlarmStatus(devId, kind, on ? 1 : 0, i, flags);
        }
    } else {
        if (record.size() < kSingleRecordBytes) {
            qDebug() << "**media** short record, kind" << kind << "bytes" << record.size();
            return;
        }
        // Read as signed, so that 0xFFFFFFFF becomes -1 and fails the range test below.
        const qint32 channel = qint32(word(record, 0));
        const char state = record.at(kSingleStateOffset);
        if (channel >= 0 && channel < info.channelNum)
            fillAlarmStatus(devId, kind, state, channel, word(record, kSingleFlagsOffset));
    }
    submitAlarm(devId);
}

// Shared end of both record forms. The bitmap form passes 0 or 1, whereas the single form hands on
// its state byte unchanged. Kinds without a type are logged but leave no state.
void KvAlarmHandling::fillAlarmStatus(quint64 devId, int kind, char state, int channel, quint32 flags)
{
    qDebug() << "**media**"
             << "msg:" << kind << "state:" << int(state) << "index:" << channel;
    const int type = alarmTypeOfKind(kind, flags);
    if (type >= 0)
        setPending(devId, channel, type, state);
}

void KvAlarmHandling::processClientAlarm(quint64 devId, const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // An empty object and a top-level array are refused too, as object() is empty for both.
    if (error.error != QJsonParseError::NoError || doc.object().isEmpty()) {
        qWarning() << "alarm status of device" << devId << "refused:"
                   << (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("no object"));
        return;
    }
    // The order is a priority: the loop below stops at the first key with a value, so an item with
    // "motion" 0 and "io" 1 sets only type 0.
    const struct {
        const char *key;
        int type;
    } keys[] = {{"motion", 0}, {"io", 1}, {"video loss", 2}, {"vt", 9}};
    const int channels = m_devices.value(devId).channelNum;
    const QJsonArray items = doc.object().value(QStringLiteral("data")).toArray();
    for (const QJsonValue &v : items) {
        const QJsonObject item = v.toObject();
        // A channel the device does not have (or no number at all) would
        // alias another channel once narrowed to the state key: refused.
        const QJsonValue number = item.value(QStringLiteral("channel"));
        const double raw = number.toDouble(0);
        // An item without a channel member passes as channel 0. A string or null fails the type
        // test, 1.5 fails the comparison with its floor, and with 4 channels the number 4 is out
        // of range.
        if ((!number.isUndefined() && !number.isDouble()) || raw != std::floor(raw) || raw < 0 || raw >= channels) {
            qWarning() << "alarm status of device" << devId << "refused for channel" << number;
            continue;
        }
        const int channel = int(raw);
        for (const auto &k : keys) {
            const QJsonValue value = item.value(QLatin1String(k.key));
            if (value.isUndefined() || value.isNull())
                continue;
            setPending(devId, channel, k.type, char(value.toInt(0)));
            break;
        }
    }
    // One submit covers all items, including the case where each of them was refused.
    submitAlarm(devId);
}
