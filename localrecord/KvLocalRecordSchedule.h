#pragma once
// What the scheduled recording engine decides without devices: whether a
// strategy records at a moment, the status codes it reports per channel, and
// the names of the files it writes.
#include <QDateTime>
#include <QString>

class KvLocalRecordStrategy;

namespace kvlocalrecord {

// The status of a channel's scheduled recording as the engine reports it.
enum LocalRecordStatus {
    Recording = 0,
    Stopped = 2,
    ChannelOffline = 3,
    StreamFailed = 4,
    NoRecordDisk = 5,
    NoFileName = 6,
    OutOfSchedule = 8,
    RelayMode = 9,
    Listed = 10,
    WirelessDevice = 11,
    StartRequested = 12,
};

// True when the strategy records at `now`: a normal-recording strategy
// (record type 0) with a period of that weekday (Sunday 0 ... Saturday 6)
// that holds the time of day, both ends included. No strategy: false.
bool recordsAt(const KvLocalRecordStrategy *strategy, const QDateTime &now);

// The longest file name the engine makes, in bytes of UTF-8 (the file
// systems' limit is 255).
constexpr int kMaxFileNameBytes = 200;

struct RecordFileName {
    QString recordPath;  // the record folder
    QDateTime time;      // when the file begins
    quint64 channelId = 0;
    QString channelName;
    int factoryType = 4; // 1 and 2: the two other makers' adapters
    int recordFileType = 2; // setting "file/RecordType": 0/3 private, 1 AVI, 2 MP4
    bool mirad = false;  // the Mirad edition's private-format extension
};
// "<folder>/<yyyyMMdd>/<channel id>_<name>_<yyyyMMddhhmmss>[_hik|_dh].<ext>",
// the day folder created. The name part has path characters, control
// characters and DEL replaced by "_" and is shortened (whole characters) so
// that the file name stays within kMaxFileNameBytes. Empty when there is no
// record folder, the day folder cannot be made or the file type is unknown.
QString recordFileName(const RecordFileName &request);

} // namespace kvlocalrecord
