#pragma once
// The table of backup tasks of remote and local playback: one row per file
// fetched from a device (a record file or a time span) or copied from the
// workstation's recordings. Tasks run one at a time in row order through the
// device's session object; their progress and end states come back as posted
// events.
#include "kvBackupInputs.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QMap>
#include <QMultiMap>
#include <QStringList>

#include <functional>

class DeviceIteminfo;
class KvLocalRecordFileInfo;
class devBase;
class kvChannelData;
class QTimer;

enum download_status : qint32 {
    Waiting = 1,
    Downloading = 2,
    Finished = 3,
    NoBandwidth = 4,
    DevicePlayback = 5,
    DiskChanged = 6,
    NoFile = 7,
    NoAuthority = 8,
    UnknownError = 9,
    StorageFileError = 10,
    Stopped = 11,
    Unavailable = 12,
    // The target path is over what a download can take: not started.
    PathTooLong = 13,
    // The device refused the download with an answer the client does not
    // know; the download goes on asking every second (the task runs on
    // until the device takes it or the operator stops it).
    Refused = 14,
};

struct _BackupRecord_info_t {
    enum Type { ByFile = 0, ByTime = 1, LocalCopy = 2 };

    qint32 recordIndex = 0;
    qint64 channel = 0;
    QString fileName; // target path
    QString password;
    qint32 maxFileSize = 0;
    qint32 streamType = 0;
    qint32 recordType = 0;
    QJsonArray newType;
    quint64 fileSize = 0;
    qint32 unionFlag = 1;
    std::array<quint8, kRecordDescriptorBytes> recordDescriptor{};
    quint64 rsp = 0;
    QString beginTime;
    QString endTime;
    QString sourceFile;
    QString sizeText;
    QString channelName;
    qint32 status = Waiting;
    qint32 progress = 0;
    quint64 deviceId = 0;
    qint32 downloadType = ByFile;
    quint64 taskId = 0;
    void *handle = nullptr;
    devBase *device = nullptr; // not owned
    QString recordTypeArr;
    qint32 vendor = 0;       // of the device, for the wrapper's record copy
    bool heldCopy = false;   // the task holds the record copy "rsp" names
};

class kvPBBackupRecordModel;

// One per started session, handed to it as its user pointer; kept until the
// model goes, so a late event always finds it (and then maybe no task).
struct DownloadContext {
    kvPBBackupRecordModel *model = nullptr;
    quint64 taskId = 0;
};

class kvPBBackupRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ProgressRole = 1280;
    static constexpr int RunningRole = 1281;
    static constexpr int SavedPathRole = 1282;
    static constexpr int kColumns = 8;

    // What the model needs of the recordings layer above it, which installs
    // them at start-up (kvcutrec::installBackupNotices). Without them a
    // download is its first file, and a file that could not be written is
    // told only in its row.
    struct RecordingServices {
        // The file a download split into several files now writes.
        std::function<QString(const QString &firstFile)> currentFileOf;
        std::function<void(const QString &firstFile)> forgetSplits;
        // Read before the session ends frees what the file held back.
        std::function<bool(const QString &file)> diskFull;
        // The notice of a file no longer written, with how far it got of
        // the span it was to fetch.
        std::function<QString(const QString &file, const QDateTime &from, const QDateTime &to, bool diskFull)>
            notWrittenNotice;
    };
    static void setRecordingServices(RecordingServices services);

    explicit kvPBBackupRecordModel(QObject *parent = nullptr);
    ~kvPBBackupRecordModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void addRecordByFile(kvChannelData *channel, const QMap<QString, KvBackupRecordFile> &files, void *unused,
                         const QString &password);
    void addRecordByTime(kvChannelData *channel, const QMap<QString, KvDownload_Cut> &cuts, const QString &password);
    void addRecordEvent(const QMultiMap<kvChannelData *, KvBackupEventRecord> &records, const QString &password, bool remote);
    void addRecordByBackup(const QMap<QString, _KvDownloadInfo> &pieces, const QString &password);
    // Copies of the workstation's own record files (no password); files that
    // cannot be opened for reading are left out.
    void addLocalByFile(kvChannelData *channel, const QMap<QString, KvLocalRecordFileInfo *> &files);
    void addFaceBackup(DeviceIteminfo *device, const QList<_KvFaceRecordTimeInfo> &spans, const QString &password);
    bool isRepeatPath(const QString &path, bool unused = false) const;
    static QString getTime(KvPackedDateTime time);

    void downloadRecordByInfoList(bool reset);
    void startbackuprecord(_BackupRecord_info_t *task);
    void stopbackuprecord(_BackupRecord_info_t *task);
    void RevCallbackRes(_BackupRecord_info_t *task, int progress, int state, bool startNext);
    void StartRecord();
    void StopRecord();
    void DeleteRecord(bool finished);
    // Reports a change of one cell of the task's row, or of its whole row
    // for column -1.
    void dataBackupinfoChange(_BackupRecord_info_t *task, int column);
    // dataChanged over the rectangle; nothing when it leaves columns 0 to 7.
    void updataModelBackupItem(int firstColumn, int firstRow, int lastColumn, int lastRow);

    const QList<_BackupRecord_info_t *> &tasks() const { return rows; }
    bool isBusy() const { return busy; }

public slots:
    void LogoutRes(quint64 ID, qint32 chid);
    void StopSingleRecord(int nRow);
    void DeleteSingleRecord(int nRow);

protected:
    void customEvent(QEvent *event) override;

private:
    // Device, duplicate and logout checks of one entry; null when skipped.
    DeviceIteminfo *deviceFor(kvChannelData *channel, const QString &path);
    DeviceIteminfo *usableDevice(DeviceIteminfo *device, const QString &path);
    _BackupRecord_info_t *newTask(DeviceIteminfo *device, const QString &path, const QString &password,
                                  kvChannelData *channel);
    void fileTask(_BackupRecord_info_t *task);
    void stopSession(_BackupRecord_info_t *task);
    void removeTask(_BackupRecord_info_t *task);
    // A task by file holds its record copy from the queue until it goes, so
    // that later searches of the channel leave the copy to it.
    static void holdCopy(_BackupRecord_info_t *task);
    static void releaseCopy(_BackupRecord_info_t *task);
    // A started download whose device sends no first report within a
    // bounded wait ends as failed, with a message, and the queue goes on.
    void awaitFirstReport(_BackupRecord_info_t *task);
    void firstReportMissing();

    QList<_BackupRecord_info_t *> rows;
    QMultiMap<quint64, _BackupRecord_info_t *> tasksByDevice;
    QMap<quint64, _BackupRecord_info_t *> tasksById;
    QMap<QString, _BackupRecord_info_t *> tasksByPath;
    QStringList headerTexts;
    bool busy = false;
    quint64 nextTaskId = 1;
    QMap<DownloadContext *, quint64> sessionContexts;
    QTimer *firstReportWait = nullptr;
    quint64 firstReportTask = 0;
};
