#pragma once
// The plan of a face-record video backup: the day-search results of a
// channel, the size estimate of an event's span over them, and the names of
// the backup files. Nothing here talks to a device.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One recording file of a day search, as the device session reports it.
// `fileKey` ("rsp") names the session layer's own copy of the file's
// descriptor: it is carried to the download as it stands and never read
// or freed here.
struct _KvTimeDetailRSp {
    QDateTime begin;
    QDateTime end;
    quint64 size = 0;
    qint32 index = 0;
    qint32 unionFlag = 0;
    quint64 fileKey = 0;
};

namespace kvfacebackup {

// What one day-search event payload holds.
enum class DayPayload { EndOfSearch = 1, NoAuthority, File, Malformed };
DayPayload parseDayDetail(const QByteArray &payload, _KvTimeDetailRSp &detail);

// The estimated bytes of [begin, end] over the files; the span is clipped
// to the counted parts when at least one file overlaps.
quint64 getSelectFileSize(const QList<_KvTimeDetailRSp> &files, QDateTime &begin, QDateTime &end);

// A device or channel name made fit for a file name: separators, wild
// cards, quotes and control characters become "_", and a name of dots only
// (".", "..") becomes "_". Colons stay: getSavePath removes them.
QString cleanNamePart(const QString &name);

// The file of one event inside `folder` ("<channel>_<device>_<begin>_<end>_
// <uuid>.rf|.mp4"); empty when no such file can lie inside the folder.
QString getSavePath(const QString &folder, const QString &channelName, const QString &deviceName,
                    const QDateTime &begin, const QDateTime &end, bool privateFormat, const QString &uuidHex);

} // namespace kvfacebackup
