#pragma once
// One port of a PoE switch as the status page keeps it: merged from the port
// status reply (161: attached device, PoE output, traffic counters) and the
// port information reply (152: link settings and state), and the texts the
// port tables show of it.
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

struct _KvPortStatistics {
    int nIndex = 0;
    QString strAlias;
    QString strDevType;
    QString strIp;
    QString strOutputPower;
    quint64 nSendBytes = 0;
    quint64 nSendRate = 0;
    quint64 nSendRatePeak = 0;
    quint64 nSendMessages = 0;
    quint64 nReceiveMessages = 0;
    quint64 nReceiveBytes = 0;
    quint64 nReceiveRate = 0;
    quint64 nReceiveRatePeak = 0;
    bool bPoeSwitch = false;
    int nPortRate = 0;
    int nPortDuplex = 0;
    bool bFlowCtrl = false;
    QString strPortName;
    QString strPortCategory;
    QString strLinkState;
};

using KvPortStatisticsMap = QMap<int, _KvPortStatistics>;

namespace kvSwitchPorts {

// Message types of the switch's port requests.
constexpr int kMsgPortStatus = 161;
constexpr int kMsgPortInfo = 152;
constexpr int kMsgClearStatistics = 168;
constexpr int kHttpOk = 200;

// Whole 64-bit type codes of the three PoE switch models.
constexpr quint64 kSwitch4Ports = 0x4B760700012F0501ULL;
constexpr quint64 kSwitch8Ports = 0x4B760700012F0901ULL;
constexpr quint64 kSwitch16Ports = 0x4B76070001331802ULL;

// An unsigned 64-bit number sent as a JSON number or as decimal text; 0 for
// anything else (negative, fractional beyond range, other types, bad text).
quint64 readU64(const QJsonValue &value);
// "Unknown" for 0, else by the class nibble (bits 40 to 43): 3 NVR, 4 IPC,
// 7 SWITCH, any other DVR.
QString devTypeText(quint64 code);
// The HTTP status the client added to a reply; 0 when absent.
int httpStatus(const QJsonObject &reply);

// Merges the port information reply (152) into the map: the seven link
// fields of each listed port; other fields of known ports keep their values.
void mergePortInfo(KvPortStatisticsMap &map, const QJsonObject &reply);
// Merges the port status reply (161): device texts, output power and the
// eight counters of each listed port.
void mergePortStatus(KvPortStatisticsMap &map, const QJsonObject &reply);
// Sets the eight counters of every port to 0.
void clearCounters(KvPortStatisticsMap &map);

// 1234567 -> "1,234,567".
QString counterText(quint64 value);
// A byte rate as bits per second: "--" for 0, plain up to 1024, else Kbps,
// Mbps or Gbps with two decimals.
QString rateText(quint64 bytesPerSecond);

} // namespace kvSwitchPorts
