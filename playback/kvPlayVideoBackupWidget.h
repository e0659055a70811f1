#pragma once
// The backup page of the playback tab: the table of every backup task of
// the client with its start, stop and clear buttons, and the intake of the
// backup requests that the other playback pages raise (record files, time
// cuts, event records, local files, face records). The tasks live in the
// task model, which runs them one at a time; the page asks for the password
// that protects the downloaded files.
#include "kvBackupInputs.h"
#include "kvPlaybackTypes.h"

#include <QColor>
#include <QDateTime>
#include <QMap>
#include <QMultiMap>
#include <QWidget>

#include <bitset>
#include <functional>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvLocalRecordFileInfo;
class QCheckBox;
class KvCalendar;
class KvDateTimeEdit;
class QFrame;
class QLabel;
class KvTreeView;
class QModelIndex;
class kvBaseLineEdit;
class kvTreeModelProxy;
class QVBoxLayout;
class Widget_Playback_SearchConfig;
class QPushButton;
class QTableView;
class kvChannelData;
class kvPBBackUpRecordDelegate;
class kvPBBackupRecordModel;
class kvVideoTimeControl;

// One pending record search of the backup page: the ruler row it fills and
// what the answers need to be read.
struct KvBackupSearch {
    int row = 0;
    quint64 channelNo = 0;
    quint64 deviceId = 0;
    QDate month;
    uint recordType = 0;
    QJsonArray recordTypes;
    QString recordTypeNames;
};

class kvPlayVideoBackupWidget : public QWidget {
    Q_OBJECT
public:
    explicit kvPlayVideoBackupWidget(QWidget *parent = nullptr);
    ~kvPlayVideoBackupWidget() override;

    // The password for protected recordings; empty (unprotected) when
    // protection is not wanted, declined or its password dialog cancelled.
    QString getPassWord(bool protect);

    void addRemoteBackupByFile(kvChannelData *channel, QMap<QString, _recfile_info_t> files, void *session,
                               bool encrypt);
    void addRemoteBackupByTime(QMap<QString, KvDownload_Cut> cuts, bool encrypt);
    void addEventBackup(QMultiMap<kvChannelData *, KvBackupEventRecord> records, bool remote, bool encrypt);
    void addLocalBackupByFile(kvChannelData *channel, QMap<QString, KvLocalRecordFileInfo *> files);
    void addFaceRecordBackup(DeviceIteminfo *device, QList<_KvFaceRecordTimeInfo> spans, bool encrypt);

    kvPBBackupRecordModel *model() const { return m_pBackupModel; }
    kvVideoTimeControl *timeControl() const { return m_VideoTimeWidget; }
    KvDateTimeEdit *startDownloadTime() const { return m_pStartDownloadTime; }
    KvDateTimeEdit *endDownloadTime() const { return m_pEndDownloadTime; }
    // The span of the last record search: the bounds of a backup.
    void setSearchSpan(const QDateTime &begin, const QDateTime &end);
    QTableView *table() const { return m_backuptable; }

    // Record search. The channels searched are those checked in the device
    // tree, or the boxes of a direct device login; tests may give them.
    void setCheckedChannelSource(std::function<QList<kvChannelData *>()> source)
    {
        m_channelSource = std::move(source);
    }
    void addDevLoginChannels(DeviceIteminfo *device = nullptr);
    QList<kvChannelData *> getDevLoginCkChannel() const;
    const QVector<QCheckBox *> &channelBoxes() const { return m_channelBoxes; }
    KvDateTimeEdit *dateStart() const { return m_pDateStart; }
    QPushButton *backupButton() const { return m_backuprecordbtn; }
    QPushButton *pathButton() const { return m_backuppathbtn; }
    QPushButton *searchConfigButton() const { return m_pBtnSearchConfig; }
    QLabel *searchConfigLabel() const { return m_pSearchConfigLab; }
    // Opens the file and path settings of the local configuration window;
    // the application installs it (the window lives above this page).
    static void setStorageSettingsOpener(std::function<void()> opener);
    KvDateTimeEdit *dateEnd() const { return m_pDateEnd; }
    QPushButton *searchButton() const { return m_pBtnSearch; }
    KvCalendar *calendar() const { return m_Calendar; }
    Widget_Playback_SearchConfig *searchOption() const { return m_pSearchOption; }
    int outstandingSearches() const { return m_searchSessions.size(); }
    KvTreeView *treeView() const { return m_pTreeView; }
    kvBaseLineEdit *filter() const { return m_fiterChannel; }
    QString noAuthorityText() const;
    void clearSearchParam();

    // Fill colours of the ruler's records: by record type and the first
    // extended type, and by the names of "record type arr" (invalid when no
    // name is known).
    static QColor getRecordFileFillColor(unsigned long long type, unsigned int *newTypes);
    static QColor getRecordFileFillColorString(const QString &names);

signals:
    void BackupStartDialog();
    void BackupEndDialog();

public slots:
    void searchTimeOut();
    void searchRecFilesByMonth(QDate month = QDate());
    void searchRecFilesByDay();
    void onTreeViewDoubleClicked(const QModelIndex &index);
    void FilterOrg();
    void DownloadSelectRecord();
    void OpenSystemConfig();
    void StartAllRecord();
    void StopAllRecord();
    void DeleteUnCompleteRecord();
    void DeleteCompleteRecord();
    void StopSingleRecord(int row, bool remove);

protected:
    void customEvent(QEvent *event) override;

private:
    void Init();
    QWidget *buildSearchPane();
    void buildChannelTree();
    QList<kvChannelData *> searchChannels() const;
    void searchMonth(DeviceIteminfo *device, const QString &channels, int kind, QDate month);
    bool search(kvChannelData *channel, int row);
    void onMonthAnswer(KvBackupSearch *context, const QByteArray &text);
    void onDayAnswer(KvBackupSearch *context, const QByteArray &text);
    void StopWaitForDialg();
    void setCurRecordDate();
    void notifyForNoAuthority();
    void devChStateChange(QCheckBox *box);
    bool confirm(int textId);

    kvPBBackupRecordModel *m_pBackupModel = nullptr;
    kvPBBackUpRecordDelegate *m_pBackupDelegate = nullptr;
    QTableView *m_backuptable = nullptr;
    KvClientSvgPushBtn *m_startbtn = nullptr;
    KvClientSvgPushBtn *m_stopbtn = nullptr;
    KvClientSvgPushBtn *m_undeletebtn = nullptr;
    KvClientSvgPushBtn *m_deletebtn = nullptr;
    kvVideoTimeControl *m_VideoTimeWidget = nullptr;
    QLabel *m_startTimeLab = nullptr;
    KvDateTimeEdit *m_pStartDownloadTime = nullptr;
    QLabel *m_endtimeLab = nullptr;
    KvDateTimeEdit *m_pEndDownloadTime = nullptr;
    QPushButton *m_backuprecordbtn = nullptr;
    QPushButton *m_backuppathbtn = nullptr;
    QDateTime m_searchBegin;
    QDateTime m_searchEnd;

    QFrame *m_pLeftFrame = nullptr;
    QVBoxLayout *m_leftLayout = nullptr;
    KvCalendar *m_Calendar = nullptr;
    KvDateTimeEdit *m_pDateStart = nullptr;
    KvDateTimeEdit *m_pDateEnd = nullptr;
    QLabel *m_pSearchConfigLab = nullptr;
    QPushButton *m_pBtnSearchConfig = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    Widget_Playback_SearchConfig *m_pSearchOption = nullptr;
    std::function<QList<kvChannelData *>()> m_channelSource;
    kvBaseLineEdit *m_fiterChannel = nullptr;
    KvTreeView *m_pTreeView = nullptr;
    kvTreeModelProxy *m_pProxyModel = nullptr;
    DeviceIteminfo *m_pLoginDevice = nullptr;
    bool m_bDevLoginMode = false;
    bool m_bSimpleOption = false;
    QVector<QCheckBox *> m_channelBoxes;
    bool m_bPersianCalendar = false;
    bool m_bNoAuthority = false;
    bool m_bMonthFromStart = false;
    int m_nSearchKind = 0;
    int m_nSearchCount = 0;
    int m_nAnswerCount = 0;
    int m_nSubStream = 0;
    std::bitset<256> m_noAuthorityChannels;
    QMap<KvBackupSearch *, void *> m_searchSessions;
    QList<QDate> m_monthRecordDays;
    QMap<int, _KvDownloadInfo> m_dayResults;
    QMap<QDate, bool> m_recordDates;
};
