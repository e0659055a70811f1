#pragma once
// What the playback pages hand to the backup task model: record files of a
// day search, clips cut by time and event records. Until the playback pages
// exist these carry only the fields the task model reads.
#include <QDateTime>
#include <QColor>
#include <QJsonArray>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <array>

// Packed date and time of the device protocol: year bits 0-15, month 16-23,
// day 24-31, hour 32-39, minute 40-47, second 48-55, daylight-saving mark 56-63.
using KvPackedDateTime = quint64;

constexpr int kRecordDescriptorBytes = 92;

// One record file of a day search as the task model keeps it. Named apart
// from the time line's record of a found file (`_recfile_info_t` of the
// playback pages): two layouts under one name would share the template
// code of their lists in one program.
struct KvBackupRecordFile {
    qint32 index = 0;
    qint32 unionFlag = 0;
    std::array<quint8, kRecordDescriptorBytes> descriptor{};
    // The number the wrapper's day search gave out for this recording: the
    // only name of it a download request may carry.
    quint64 rsp = 0;
    KvPackedDateTime begin = 0;
    KvPackedDateTime end = 0;
    quint64 size = 0;
    qint32 recordType = 0;
    QJsonArray newType;
    QString recordTypeArr;
};

class kvChannelData;

// A clip cut on the time line: a span of one channel and the record files in it.
struct KvDownload_Cut {
    qint32 window = 0;                 // window index the cut was taken from
    kvChannelData *channel = nullptr;  // not owned
    void *session = nullptr;           // day-search session of the files, not owned
    KvPackedDateTime begin = 0;
    KvPackedDateTime end = 0;
    quint64 size = 0;
    qint32 streamType = 0;
    QList<KvBackupRecordFile> files;
};
Q_DECLARE_METATYPE(KvDownload_Cut)

// One event record, remote (a device's recording) or local (a file of the
// workstation), as the task model keeps it; named apart from the event
// pages' `recordInfo` for the same reason as KvBackupRecordFile.
struct KvBackupEventRecord {
    qint32 index = 0;
    qint32 unionFlag = 0;
    std::array<quint8, kRecordDescriptorBytes> descriptor{};
    quint64 rsp = 0;
    qint64 channel = 0;
    QString date;      // "dd/MM/yyyy"
    QString beginTime; // "hh:mm:ss"
    QString endTime;
    quint64 size = 0;
    QString targetPath;
    QString localPath;
};

class kvChannelData;

// One found record on the backup ruler: its span (clipped to the search),
// fill colour and size in bytes (scaled to the clipped span).
struct _FileDownLoad_info_t {
    QDateTime begin;
    QDateTime end;
    QRgb color = 0;
    quint32 size = 0;
    quint32 type = 0;
    qint32 newType[4] = {0, 0, 0, 0};
};

// A piece of a recording chosen on the time line, of one channel.
struct _KvDownloadInfo {
    kvChannelData *channel = nullptr;
    qint32 index = 0;
    qint32 unionFlag = 0;
    qint32 streamType = 0;
    qint32 recordType = 0;
    QJsonArray newType;
    QString recordTypeArr;
    QDateTime begin;
    QDateTime end;
    quint64 size = 0;
    QList<_FileDownLoad_info_t> files;
};

// A span of a face event's recording, as the face page gives it.
struct _KvFaceRecordTimeInfo {
    qint32 index = 0;
    qint32 unionFlag = 0;
    std::array<quint8, kRecordDescriptorBytes> descriptor{};
    quint64 rsp = 0;
    qint64 channel = 0;
    qint32 streamType = 0;
    qint32 recordType = 0;
    QJsonArray newType;
    QDateTime begin;
    QDateTime end;
    quint64 size = 0;
    QString name;
    QString targetPath;
};
