#pragma once
// Keeps scheduled recording going when record folders fill up. Every scan
// (3000 ms, on a worker thread of its own) measures each record folder at
// the folder itself: when the current folder has fallen to its reserve the
// next folder with room becomes current and the engine is told to move
// there; when every folder is full the oldest unlocked recordings on the
// full folders' disks are deleted (overwrite), or, when nothing may or can
// be deleted, the engine is told that no folder is left. Recordings older
// than the retention period are deleted as well. Files are deleted by the
// paths their rows give, with their pictures; a day table is dropped once
// it holds no row.
#include <QDate>
#include <QList>
#include <QMutex>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

#include "KvLocalRecordFileInfo.h"

class KvLocalAlarmRecordFileInfoTable;

class KvLocalRecordFileInfosMng;
class kvDiskWorkThreadWrap;

// One record folder row.
struct KvRecordDiskRow {
    static constexpr int kUnused = 0;
    static constexpr int kStandby = 1;
    static constexpr int kCurrent = 2;

    QString path;
    int kind = kUnused;
    quint64 reservedMiB = 3072;
    int spaceState = 1; // 1 has room, 0 full
    quint64 freeMiB = 0;
    quint64 totalMiB = 0;
    QString sizeText; // the reserve in GB as shown and edited
    bool isRoot = false;
    bool custom = false; // a folder the operator chooses freely (any disk)
};

// The client's own picture and video folders (the account login's and the
// direct device login's) and the free-space limit kept on their disks, as
// the settings hold them.
struct KvClientFolders {
    QString picture;
    QString video;
    QString devicePicture;
    QString deviceVideo;
    bool deviceLogin = false;   // the current login is a direct device login
    quint64 limitMiB = 3000;    // "file/DiskFree"
    bool warn = true;           // "file/IsSetDiskFree": notice and stop flags
    int keepDays = 365;         // "file/VideoStorageTime": alarm snapshots and recordings kept
    // Channels whose alarm linkage records; a full folder deletes at most
    // twice that many of today's alarm recordings per scan.
    std::function<int()> alarmChannels;
};

// Which writers of the client must refuse to write (their disk is full).
struct KvStopFlags {
    bool captureDevice = false;
    bool recordDevice = false;
    bool captureAccount = false;
    bool recordAccount = false;
    bool operator==(const KvStopFlags &o) const
    {
        return captureDevice == o.captureDevice && recordDevice == o.recordDevice && captureAccount == o.captureAccount &&
               recordAccount == o.recordAccount;
    }
};

class kvLocalDiskMng : public QObject {
    Q_OBJECT
public:
    static constexpr int kScanMs = 3000;

    explicit kvLocalDiskMng(QObject *parent = nullptr);
    ~kvLocalDiskMng() override;
    // The scan's worker; it reports the change of day (timeoutoneday).
    kvDiskWorkThreadWrap *worker() const { return m_worker; }

    // The folder rows and their mutex (the disk table takes it too).
    QMutex &folderMutex() { return m_mutex; }
    void setFolders(const QList<KvRecordDiskRow> &rows);
    QList<KvRecordDiskRow> folders();
    // The current record folder; empty when none.
    QString getRecrodDir();

    // Not owned; without it the client's own is used.
    void setFileIndex(KvLocalRecordFileInfosMng *index);
    // The alarm recordings' index (the client's own when none is set).
    void setAlarmRecordIndex(KvLocalAlarmRecordFileInfoTable *index) { m_alarmIndex = index; }
    // How many channels scheduled recording records now: an overwrite scan
    // deletes that many of the oldest files (at least one).
    void setRecordingChannels(std::function<int()> count);
    // Whether scheduled recording runs (reported after every scan); without
    // it, whether any channel records.
    void setRecordingProbe(std::function<bool()> probe);
    // -1 never delete, 0 overwrite the oldest when all folders are full, n > 0
    // keep n days; without a call the setting "localRecord/overwriteIndex".
    void setOverwriteDays(int days);

    static constexpr int kDiskFullText = 1130;
    // The notice of diskFullReq: the folder itself (on Linux a path's first
    // character names no disk), a blank and the disk-full text.
    static QString diskFullText(const QString &folder);

    // The client's folders watched for their free-space limit; none: none watched.
    void setClientFolders(const KvClientFolders &folders);
    KvClientFolders clientFolders() const;

    // Starts the scan: one at once, then every kScanMs (scaled).
    void initDiskMng();
    void stopDiskMng();
    // One scan on the calling thread.
    void scanDisk();
    // Removes every empty day folder ("yyyyMMdd") directly inside the
    // folders of the rows; the sweep stops at a row whose path names a file.
    void delEmptyDir();

signals:
    // The folder recording must move to; empty when no folder is left.
    void diskPathChange(const QString &path);
    // Every third scan: the folders' free sizes were measured afresh.
    void UpdataFreesize();
    // After every scan: whether scheduled recording runs.
    void recordingState(bool recording);
    // A client folder (picture or video) whose disk has fallen to the limit;
    // at every scan while that lasts.
    void diskFullReq(const QString &folder);
    // After every scan: the writers that must refuse (those whose folder is
    // on the file system of a full client folder).
    void stopFlags(const KvStopFlags &flags);

private:
    struct Batch {
        QList<KvLocalRecordFileInfo> files;
        QList<quint64> ids;
        QString table;
    };
    int overwriteDays() const;
    bool isEveryDirFull(QStringList &fullFolders);
    bool isCurSelDirFull();
    bool getNextDir(QString &path);
    bool isNeedDelOldFile(const QStringList &fullFolders);
    bool isNeedDelOutDateFile();
    // Deletes what the batch allows; true when at least one file went.
    bool delOldVideoFile(Batch &batch, bool overwrite);
    // A recording was deleted: its record folder (the parent of its day
    // folder) has room again, and becomes current when no folder is.
    void modifyVideoSavePathFlag(const QString &filePath);
    // Removes the emptied day folders that held the files (a folder with
    // content stays).
    static void delEmptyDir(const QStringList &files);
    KvLocalRecordFileInfosMng *fileIndex() const;
    // The client folders' check of a scan (outside the folder mutex).
    void checkClientFolders();
    // Removes the day folders of "Alarm Capture" older than the kept days.
    static void pruneAlarmCaptures(const QString &pictureFolder, int keepDays);
    // Deletes the oldest alarm recordings on the full folder's file system
    // (rows, files and their pictures), only files inside the video folders.
    void delOldAlarmFile(const QString &fullFolder, const KvClientFolders &folders);

    mutable QMutex m_mutex;
    QList<KvRecordDiskRow> m_rows;
    KvClientFolders m_clientFolders;
    bool m_watchClientFolders = false;
    std::atomic<KvLocalRecordFileInfosMng *> m_index{nullptr};
    std::atomic<KvLocalAlarmRecordFileInfoTable *> m_alarmIndex{nullptr};
    std::function<int()> m_recordingChannels;
    std::function<bool()> m_recordingProbe;
    std::atomic<int> m_overwriteDays{-2}; // -2: read the setting
    Batch m_old;
    Batch m_outdate;
    bool m_allUnlocked = true;
    int m_scanCount = 0;
    kvDiskWorkThreadWrap *m_worker = nullptr;
};

Q_DECLARE_METATYPE(KvStopFlags)
