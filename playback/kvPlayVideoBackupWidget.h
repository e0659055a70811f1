#pragma once
// The backup page of the playback tab: the table of every backup task of
// the client with its start, stop and clear buttons, and the intake of the
// backup requests that the other playback pages raise (record files, time
// cuts, event records, local files, face records). The tasks live in the
// task model, which runs them one at a time; the page asks for the password
// that protects the downloaded files.
#include "kvBackupInputs.h"
#include "kvPlaybackTypes.h"

#include <QDateTime>
#include <QMap>
#include <QMultiMap>
#include <QWidget>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvLocalRecordFileInfo;
class QDateTimeEdit;
class QPushButton;
class QTableView;
class kvChannelData;
class kvPBBackUpRecordDelegate;
class kvPBBackupRecordModel;
class kvVideoTimeControl;

class kvPlayVideoBackupWidget : public QWidget {
    Q_OBJECT
public:
    explicit kvPlayVideoBackupWidget(QWidget *parent = nullptr);
    ~kvPlayVideoBackupWidget() override;

    // The password for protected recordings. `ok` is false when the
    // operator asked for protection and then gave no password: nothing may
    // be queued then. An empty password with `ok` means unprotected.
    QString getPassWord(bool protect, bool *ok = nullptr);

    void addRemoteBackupByFile(kvChannelData *channel, QMap<QString, _recfile_info_t> files, void *session,
                               bool encrypt);
    void addRemoteBackupByTime(QMap<QString, KvDownload_Cut> cuts, bool encrypt);
    void addEventBackup(QMultiMap<kvChannelData *, KvBackupEventRecord> records, bool remote, bool encrypt);
    void addLocalBackupByFile(kvChannelData *channel, QMap<QString, KvLocalRecordFileInfo *> files);
    void addFaceRecordBackup(DeviceIteminfo *device, QList<_KvFaceRecordTimeInfo> spans, bool encrypt);

    kvPBBackupRecordModel *model() const { return m_pBackupModel; }
    kvVideoTimeControl *timeControl() const { return m_VideoTimeWidget; }
    QDateTimeEdit *startDownloadTime() const { return m_pStartDownloadTime; }
    QDateTimeEdit *endDownloadTime() const { return m_pEndDownloadTime; }
    // The span of the last record search: the bounds of a backup.
    void setSearchSpan(const QDateTime &begin, const QDateTime &end);
    QTableView *table() const { return m_backuptable; }

public slots:
    void DownloadSelectRecord();
    void StartAllRecord();
    void StopAllRecord();
    void DeleteUnCompleteRecord();
    void DeleteCompleteRecord();
    void StopSingleRecord(int row, bool remove);

private:
    void Init();
    bool confirm(int textId);

    kvPBBackupRecordModel *m_pBackupModel = nullptr;
    kvPBBackUpRecordDelegate *m_pBackupDelegate = nullptr;
    QTableView *m_backuptable = nullptr;
    KvClientSvgPushBtn *m_startbtn = nullptr;
    KvClientSvgPushBtn *m_stopbtn = nullptr;
    KvClientSvgPushBtn *m_undeletebtn = nullptr;
    KvClientSvgPushBtn *m_deletebtn = nullptr;
    kvVideoTimeControl *m_VideoTimeWidget = nullptr;
    QDateTimeEdit *m_pStartDownloadTime = nullptr;
    QDateTimeEdit *m_pEndDownloadTime = nullptr;
    QPushButton *m_backuprecordbtn = nullptr;
    QDateTime m_searchBegin;
    QDateTime m_searchEnd;
};
