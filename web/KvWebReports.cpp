#include "KvWebReports.h"

#include <QString>

#include <cstring>

namespace kvweb {
namespace {

// Little-endian reads inside [0, size) of a record; bytes outside read as 0.
class Record {
public:
    Record(const QByteArray &bytes, qint64 begin, qint64 length) : m_bytes(bytes), m_begin(begin), m_length(length)
    {
    }
    quint8 u8(qint64 offset) const
    {
        if (offset < 0 || offset >= m_length)
            return 0;
        const qint64 at = m_begin + offset;
        if (at < 0 || at >= m_bytes.size())
            return 0;
        return quint8(m_bytes.at(int(at)));
    }
    quint16 u16(qint64 offset) const { return quint16(u8(offset) | (u8(offset + 1) << 8)); }
    quint32 u32(qint64 offset) const
    {
        return quint32(u8(offset)) | quint32(u8(offset + 1)) << 8 | quint32(u8(offset + 2)) << 16
               | quint32(u8(offset + 3)) << 24;
    }
    qint8 i8(qint64 offset) const { return qint8(u8(offset)); }
    qint32 i32(qint64 offset) const { return qint32(u32(offset)); }
    QByteArray text(qint64 offset, int width) const
    {
        QByteArray out;
        for (int i = 0; i < width; ++i) {
            const char c = char(u8(offset + i));
            if (!c)
                break;
            out.append(c);
        }
        return out;
    }

private:
    const QByteArray &m_bytes;
    qint64 m_begin;
    qint64 m_length;
};

Json::Value alarmTime(const Record &r, int offset)
{
    return QString::asprintf("%04d-%02d-%02d-%02d-%02d-%02d", r.u16(offset), r.u8(offset + 2), r.u8(offset + 3),
                             r.u8(offset + 4), r.u8(offset + 5), r.u8(offset + 6))
        .toStdString();
}

Json::Value u32Array(const Record &r, int offset, int count)
{
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < count; ++i)
        a.append(Json::UInt(r.u32(offset + 4 * i)));
    return a;
}

Json::Value u8Array(const Record &r, int offset, int count, int padTo = 0)
{
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < count; ++i)
        a.append(Json::UInt(r.u8(offset + i)));
    for (int i = count; i < padTo; ++i)
        a.append(0);
    return a;
}

} // namespace

Json::Value channelAlarmReport(const QByteArray &payload, bool longForm)
{
    Json::Value v(Json::objectValue);
    if (longForm) {
        const Record r(payload, 0, kChannelAlarmLongBytes);
        v["Channel"] = Json::UInt(r.u32(0));
        v["Status"] = r.i32(4);
        v["AlarmTime"] = alarmTime(r, 8);
        v["RecState"] = r.i8(16);
        v["CurRecType"] = r.i8(17);
        v["Schedule"] = r.i8(18);
        v["RecEnable"] = r.i8(19);
        v["ProtocolType"] = Json::UInt(r.u32(20));
        v["Abilities"] = Json::UInt(r.u32(24));
        v["IPCDevTypeFlag"] = Json::UInt(r.u32(92));
        v["InputNum"] = Json::UInt(r.u8(97));
        v["OutputNum"] = Json::UInt(r.u8(98));
        v["bChnMode"] = Json::UInt(r.u8(552));
        v["AbilitiesEx"] = Json::UInt(r.u32(560));
        v["u8WirelessIpcType"] = Json::UInt(r.u8(564));
        v["AbilitiesArr"] = u32Array(r, 568, 8);
        return v;
    }
    const Record r(payload, 0, kChannelAlarmShortBytes);
    v["Channel"] = Json::UInt(r.u32(0));
    v["Status"] = r.i32(4);
    v["AlarmTime"] = alarmTime(r, 8);
    v["ProtocolType"] = Json::UInt(r.u32(16));
    v["Abilities"] = Json::UInt(r.u32(20));
    v["IPCDevTypeFlag"] = Json::UInt(r.u8(28));
    return v;
}

Json::Value ChnStatusRptToJson(const QByteArray &report)
{
    const Record r(report, 0, kAllStatusBytes);
    Json::Value v(Json::objectValue);
    v["AlarmTime"] = alarmTime(r, 0);
    v["RecordEnable"] = Json::UInt(r.u32(8));
    v["RecordStatus"] = Json::UInt(r.u32(12));
    v["MotionEnable"] = Json::UInt(r.u32(16));
    v["MotionStatus"] = Json::UInt(r.u32(20));
    v["IOEnable"] = Json::UInt(r.u32(24));
    v["IOStatus"] = Json::UInt(r.u32(28));
    v["VLossStatus"] = Json::UInt(r.u32(32));
    v["HddStatus"] = u8Array(r, 36, 8);
    v["RecordAllStatus"] = u8Array(r, 300, 32);
    v["FtpNewVersFlag"] = Json::UInt(r.u8(332));
    v["zeroChSwitch"] = Json::UInt(r.u8(335));
    v["AudioStatus"] = Json::UInt(r.u32(336));
    v["IntelligentChnStatus"] = Json::UInt(r.u32(344));
    v["IntelligentChnStatusExt"] = u32Array(r, 348, 6);
    v["IntelligentStatus"] = Json::UInt(r.u32(372));
    v["CameraCoverSwitch"] = Json::UInt(r.u32(376));
    v["CameraCoverState"] = Json::UInt(r.u32(380));
    v["MotionStatusExt"] = u32Array(r, 384, 8);
    v["IOStatusExt"] = u32Array(r, 416, 8);
    Json::Value ext(Json::arrayValue);
    for (int i = 0; i < 8; ++i)
        ext.append(u8Array(r, 448 + 32 * i, 32));
    v["RecordAllStatusExt"] = ext;
    v["PIRStatusExt"] = u32Array(r, 704, 8);
    v["SmokeStatusExt"] = u32Array(r, 736, 8);
    v["PageIntelligentChn"] = u8Array(r, 768, 128, 256);
    v["InputNum"] = u8Array(r, 896, 256);
    v["OutputNum"] = u8Array(r, 1152, 256);
    v["PirEnable"] = Json::UInt(r.u32(1408));
    v["PirStatus"] = Json::UInt(r.u32(1412));
    v["PlaybackState"] = Json::UInt(r.u8(1960));
    v["PageIntelligentChnExt"] = u8Array(r, 1993, 128, 256);
    return v;
}

namespace {
Json::Value channelInfo(const Record &r)
{
    Json::Value v(Json::objectValue);
    v["DevTypeL"] = Json::UInt(r.u32(0));
    v["DevTypeH"] = Json::UInt(r.u32(4));
    v["CurChnName"] = r.text(8, 20).toStdString();
    v["CurChnState"] = r.i8(28);
    v["RecState"] = r.i8(29);
    v["CurRecType"] = r.i8(30);
    v["MDState"] = r.i8(31);
    v["IOState"] = r.i8(32);
    v["VLossState"] = r.i8(33);
    v["HddState"] = r.i8(34);
    v["MDSchedule"] = r.i8(35);
    v["AlarmSchedule"] = r.i8(36);
    v["ChannelNum"] = Json::UInt(r.u8(37));
    v["IPCDevTypeFlag"] = Json::UInt(r.u8(38));
    v["ProtocolType"] = Json::UInt(r.u32(40));
    v["Abilities"] = Json::UInt(r.u32(44));
    v["chnMode"] = r.i8(176);
    v["u8WirelessIpcType"] = Json::UInt(r.u8(177));
    v["AbilitiesEx"] = Json::UInt(r.u32(184));
    v["AbilitiesArr"] = u32Array(r, 188, 8);
    return v;
}
} // namespace

Json::Value RemoteChnStatusRptToJson(const QByteArray &info)
{
    return channelInfo(Record(info, 0, info.size()));
}

Json::Value remoteChannelReport(const QByteArray &payload, int channelCount)
{
    Json::Value list(Json::arrayValue);
    const Record head(payload, 0, payload.size());
    // The entry length comes from the device: offsets are 64-bit and every
    // read is checked against the payload, so no length can reach outside it.
    const qint64 entryBytes = head.i32(0);
    for (int i = 0; i < channelCount; ++i) {
        if (entryBytes <= 0) {
            list.append(channelInfo(Record(payload, 0, 0)));
            continue;
        }
        const qint64 used = qMin<qint64>(entryBytes, kRemoteEntryUsedBytes) - kChannelInfoOffset;
        const qint64 begin = qint64(i) * entryBytes + kChannelInfoOffset;
        list.append(channelInfo(Record(payload, begin, qMax<qint64>(used, 0))));
    }
    return list;
}

Json::Value reportForPage(int kind, const QByteArray &payload, bool alarmChannels, int devType, int channelCount,
                          bool &send)
{
    send = true;
    switch (kind) {
    case kReportChannelAlarm:
        if (alarmChannels)
            return channelAlarmReport(payload, true);
        if (devType == kDevTypeNvr) {
            Json::Value v(Json::objectValue);
            v["Data"] = channelAlarmReport(payload, false);
            return v;
        }
        return Json::Value();
    case kReportAllStatus: {
        Json::Value v = ChnStatusRptToJson(payload);
        if (devType == kDevTypeHybrid) {
            v["OldVer"] = true;
            v["NewVer"] = true;
            v["DevType"] = true;
            v["VersFlag"] = v["FtpNewVersFlag"];
        }
        return v;
    }
    case kReportRemoteChannels:
        return remoteChannelReport(payload, channelCount);
    default:
        send = false;
        return Json::Value();
    }
}

} // namespace kvweb
