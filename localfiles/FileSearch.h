#pragma once
// Folders and names of every snapshot and recording the client writes on the
// workstation, and the search that finds them again by their names alone.
// The names are a stored format: files written by one part of the client are
// found and shown by another.
#include "KvFileSearch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QObject>
#include <QStringList>

class kvChannelData;

class FileSearch : public QObject
{
    Q_OBJECT
public:
    // A bit set: bit 0 set means a recording (record root), clear a snapshot.
    enum FileType : quint32 {
        MainViewCapture = 0x2,
        MainViewRecord = 0x5,
        PlaybackCapture = 0x8,
        PlaybackRecord = 0x11,
        TimeCapture = 0x20,
        TimeRecord = 0x41,
        AlarmRecord = 0x81,
        DownloadRecord = 0x101,
        VideoCapture = 0x200,
        VideoRecord = 0x401,
        LocalCapture = 0x2000,
        AlarmCapture = 0x40000,
    };

    static constexpr int kLocalCaptureTypeIndex = 11;
    // Recordings below this size are never listed (too short to play).
    static constexpr qint64 kMinRecordBytes = 0x5000;
    // Alarm type bit that also selects manual snapshots in a type 4 search.
    static constexpr int kManualInAlarmSearchBit = 40;
    static constexpr int kMsgNoDownloadFolder = 616;
    static constexpr int kMsgFileNameLabel = 742;

    // ---- naming --------------------------------------------------------
    static QString generateFilePath(const QDateTime &time, FileType kind, int &typeIndex, int subFolder);
    static QString generateFileName(const QDateTime &time, kvChannelData *channel, FileType kind,
                                    bool uniqueTime, int tail, int subFolder);
    // The name fields without any folder, for a channel given by its parts.
    static QString composeFileName(quint64 channelId, int typeIndex, const QString &deviceName,
                                   const QString &channelName, const QString &timeField, int tail);
    // The longest path a download of a channel's recording can get when the
    // download dialogs are given `folder` (the chosen folder itself, or the
    // record folder's day folder when it is the record folder, or when
    // `asRecordFolder`: a record folder being chosen), with the name's
    // longest time field and suffix; no folder is made.
    static QString longestDownloadPath(const QString &folder, kvChannelData *channel, bool asRecordFolder = false);
    static QString createFileName(const QDateTime &time);
    static QString createGeneralFileName(const QDateTime &time);
    static QString getCaptureFileName(const QDateTime &time, kvChannelData *channel, FileType kind, int tail,
                                      bool flag, bool uniqueTime, int subFolder);
    static QString getRecordFileName(const QDateTime &time, kvChannelData *channel, FileType kind,
                                     int uniqueTime, bool tail, bool exeAsPrivate);
    static QString getRecordPathName(const QDateTime &time, kvChannelData *channel, FileType kind,
                                     int uniqueTime, bool tail);
    static QString getsuffix(int recordType, bool exeAsPrivate);
    static bool isrfType();
    static QString getLocalCaptureFileType();
    static QString getLocalCaptureFileName(const QString &sourceFile, const QString &captureTime);
    static QString getRecordSnapName(const QString &recordFile, bool jpg);
    static QStringList captureSuffixs();
    static QStringList recordSuffixs();
    static QStringList fileSuffixs();
    static QString captureFilter();
    static QString recordFilter();
    static bool IsPictureFile(QString fileName);
    static bool IsRecordFile(QString fileName);
    static quint64 changeQDateTimeToQuint64(QDateTime time);
    static QDateTime changeQuint64ToTime(quint64 value);
    // Type name shown for a type index, "UNKNOWN_TYPE" for others.
    static QString typeName(int typeIndex);

    // ---- search --------------------------------------------------------
    static QStringList fileManagementSearchRespone(KvFileSearch search);
    static QList<QFileInfo> getSearchDirInfoList(QString folder, bool twoLevels);
    static QString getFileInfo(const QString &path);

    // What a file name says: channel id (first field, 64 bits; 0 when not a
    // number), type index and time. ok is false for a name with fewer than
    // two "_" fields. The time is the second-last field, or the field before
    // a three-digit counter of the unique-time form.
    struct NameFields
    {
        bool ok = false;
        quint64 channelId = 0;
        int typeIndex = -1;
        QDateTime time;
        int fieldCount = 0;
    };
    static NameFields parseFileName(const QString &fileName);
};
