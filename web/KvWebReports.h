#pragma once
// Device status reports for the device pages: the binary records of the
// channel alarm report (190), the all-status report (610) and the remote
// channel status report (611) as the JSON the pages read. Every read stays
// inside the bytes given; a short record reads as if padded with zeros.
#include <QByteArray>

#include <json/json.h>

namespace kvweb {

constexpr int kReportChannelAlarm = 190;
constexpr int kReportAllStatus = 610;
constexpr int kReportRemoteChannels = 611;
constexpr int kAllStatusBytes = 2220;
constexpr int kChannelAlarmLongBytes = 616;
constexpr int kChannelAlarmShortBytes = 36;
constexpr int kChannelInfoOffset = 8;     // DevChnInfo inside one entry of report 611
constexpr int kRemoteEntryUsedBytes = 312; // of each entry at most this many are read
constexpr int kDevTypeNvr = 3;
constexpr int kDevTypeHybrid = 6;

// Report 190, long or short form.
Json::Value channelAlarmReport(const QByteArray &payload, bool longForm);
// Report 610.
Json::Value ChnStatusRptToJson(const QByteArray &report);
// One DevChnInfo record.
Json::Value RemoteChnStatusRptToJson(const QByteArray &info);
// Report 611: entries of the length the report's first integer gives, one per channel.
Json::Value remoteChannelReport(const QByteArray &payload, int channelCount);

// What the page receives for a report, or null when it gets nothing; the
// login reply's "GetAlarmChns" and the device type choose the forms.
Json::Value reportForPage(int kind, const QByteArray &payload, bool alarmChannels, int devType, int channelCount,
                          bool &send);

} // namespace kvweb
