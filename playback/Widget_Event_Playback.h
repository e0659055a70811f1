#pragma once
// The event playback tab: up to four channels of one device, a start and an
// end date-time, the record types of the options panel; lists what the
// device (or the workstation's record tables) holds in that span, 20 rows a
// page, earliest first. Rows can be locked and unlocked (over the device's
// HTTP interface, or in the workstation's record stores), saved through the
// event download dialog, deleted (workstation files) and played.
#include "DeviceIteminfo.h"
#include "KvLocalRecordFileInfo.h"
#include "kvBackupInputs.h"
#include "kvEventPlaybackCalc.h"
#include "recordInfo.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMultiMap>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <functional>


class Dialog_Base;
class FileManagementWork;
class KvTreeView;
class QCheckBox;
class QModelIndex;
class QVBoxLayout;
class kvTreeModelProxy;
struct localflag;
class KvClientSvgPushBtn;
class KvDateTimeEdit;
class KvEventPlayBackDelegate;
class KvEventPlayBackHeaderView;
class KvEventPlayBackModel;
class QLabel;
class QPushButton;
class QTableView;
class SSPushButton;
class Widget_Playback_SearchConfig;
class kvBaseLineEdit;
class kvChannelData;

class Widget_Event_Playback : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxChannels = 4;

    explicit Widget_Event_Playback(QWidget *parent = nullptr);
    ~Widget_Event_Playback() override;

    // One search sent to a device session, owned by the page.
    struct Search {
        quint64 channelKey = 0;
        QDate month;
        quint64 deviceId = 0;
        uint recordType = 0;
        QJsonArray recordTypes;
        QString recordTypeNames;
    };

    // Where the checked channels come from: the device tree's event check
    // boxes unless another list is given (null restores the tree).
    void setCheckedChannelSource(std::function<QList<kvChannelData *>()> source)
    {
        m_channelSource = std::move(source);
    }

    bool isRemote() const { return m_remote; }
    DeviceIteminfo *currentDevice() const { return m_device; }
    const QList<recordInfo> &results() const { return m_results; }
    int currentPage() const { return m_curPage; }
    int pageCount() const { return m_pageCount; }
    int outstandingSearches() const { return m_searches.size(); }
    QDate searchDay() const { return m_searchDay; }

    KvDateTimeEdit *startField() const { return m_pDateStart; }
    KvDateTimeEdit *endField() const { return m_pDateEnd; }
    QPushButton *searchButton() const { return m_pBtnSearch; }
    KvClientSvgPushBtn *sourceButton() const { return m_PlayBackMode; }
    KvClientSvgPushBtn *backupButton() const { return m_pBtnBackup; }
    KvClientSvgPushBtn *lockButton() const { return m_pBtnLock; }
    KvClientSvgPushBtn *unlockButton() const { return m_pBtnUnlock; }
    KvClientSvgPushBtn *deleteButton() const { return m_pBtnDelete; }
    SSPushButton *firstButton() const { return m_Firstbtn; }
    SSPushButton *previousButton() const { return m_Prebtn; }
    SSPushButton *nextButton() const { return m_nextbtn; }
    SSPushButton *lastButton() const { return m_lastbtn; }
    kvBaseLineEdit *pageField() const { return m_LineEdit; }
    QLabel *pageLabel() const { return m_label; }
    QTableView *table() const { return m_pTableView; }
    KvEventPlayBackModel *model() const { return m_model; }
    Widget_Playback_SearchConfig *searchConfig() const { return m_searchConfig; }
    KvTreeView *treeView() const { return m_tree; }
    kvBaseLineEdit *filterField() const { return m_fiterChannel; }
    const QVector<QCheckBox *> &channelBoxes() const { return m_channelBoxes; }
    FileManagementWork *fileWorker() const { return m_fileWorker; }
    // The modal dialog of the pop-up playback window while it runs, else null.
    static Dialog_Base *eventDialog() { return s_eventDialog; }

    // Saved records as the backup page's tasks take them.
    static QMultiMap<kvChannelData *, KvBackupEventRecord> toBackupRecords(
        const QMultiMap<kvChannelData *, recordInfo> &records);

    // The rows of a page (and the paging controls set for it).
    QList<recordInfo> getCurpageList(int page, bool keep);
    void jumpPage(int page, bool keep);

signals:
    void EventStartDialog();
    void EventStopDialog();
    void SendBackupRecordSig(QMultiMap<kvChannelData *, recordInfo> records, bool remote, bool encrypt);
    // A row to play in the pop-up playback window: its channel, the record,
    // the span to search (the record widened by 600 s within its day) and,
    // for a workstation record, its file entry (owned by the page until its
    // next search).
    void playRecordSig(kvChannelData *channel, recordInfo record, QDateTime from, QDateTime to, bool remote,
                       KvLocalRecordFileInfo *localFile);

public slots:
    void searchRecFilesByDay();
    void searchRecFilesByMonth(QDate date);
    void StopWaitForDialg();
    void searchTimeOut() { StopWaitForDialg(); }
    void RepeatMonthSearch() {}
    void clearSearchParam();
    void setPlaybackState(bool remote);
    void openSearchConfig();
    void OnPageBtnClick();
    void devConnectStatusChangedSlot(quint64 deviceId);

    // Channels (Widget_Event_Playback_channels.cpp): the tree in normal
    // login, check boxes of the login device in device-login mode.
    void FilterOrg();
    void onTreeViewDoubleClicked(const QModelIndex &index);
    void addDevLoginChannels(DeviceIteminfo *device = nullptr);
    QList<kvChannelData *> getDevLoginCkChannel() const;
    void devChStateChange(QCheckBox *box);
    // Workstation month marks from the stored day flags (1 this month, 2 the month before).
    void setLocalRecordFlags(int which);

    // Operations on listed rows (Widget_Event_Playback_ops.cpp).
    void OperateRes(int row, int operation);
    void MulChoiceLock(bool lock);
    void EventLock(const QList<recordInfo> &records, bool lock);
    void SetLockState(int messageType, QJsonObject reply, int status);
    void saveRecords();
    void deleteRecords();
    void removeFinishedRsp();
    // The pop-up playback window of a played row found its recording (ok)
    // or not: shown in a modal dialog, or discarded.
    void openFisheyeVideo(bool ok);

protected:
    void customEvent(QEvent *event) override;
    // Return or Enter anywhere on the page jumps to the page field's page.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum SearchKind { MonthSearch = 0, DaySearch = 1 };

    // Closes and frees the pop-up playback dialog that still runs.
    static void closeEventDialog();
    void buildForm();
    bool buildChannelPane();
    void playInPopup(int row, kvChannelData *channel, const recordInfo &record, const QDateTime &start,
                     const QDateTime &end, const QPair<QDateTime, QDateTime> &span, KvLocalRecordFileInfo *localFile);
    void searchLocalMonth(const QList<kvChannelData *> &channels, const QDate &date, bool persian);
    void onLocalFlags(QEvent *event);
    void clearStaleLocalMarks();
    void createConnections();
    QList<kvChannelData *> checkedChannels() const;
    DeviceIteminfo *selectedDevice(const QList<kvChannelData *> &channels) const;
    QList<kvChannelData *> channelsOf(DeviceIteminfo *device, int channelNo) const;
    QList<kvChannelData *> treeChannelsOf(DeviceIteminfo *device) const;
    bool search(kvChannelData *channel);
    // The stream the current device is searched and played on: on a direct
    // device login of the Mirad edition the sub stream where the device has one.
    QString searchStreamType() const;
    void searchMonth(const QString &channelText, int callIndex, const QDate &date);
    void onDayItem(Search *record, const QByteArray &text);
    void onMonthItem(Search *record, const QByteArray &text);
    void onLocalDay(const QList<KvLocalRecordFileInfo> &rows);
    void onLocalMonth(quint64 channelId, quint64 dayMask, const QDate &month);
    void dayAnswered();
    void showTypeAndLockColumns(bool shown);
    void clearLocalInfos();
    void clearTable();
    void setControlPageBtn(bool show);
    void onPageFieldEdited(const QString &text);
    void onPageFieldReturn();
    void message(int id, bool success = false) const;
    void messageText(const QString &text, bool success = false) const;
    kvChannelData *channelOfRecord(const recordInfo &record) const;
    bool offline() const;
    void changeLockState(const QList<recordInfo> &records, bool lock);
    void setResultLock(const recordInfo &record, bool lock);
    static bool sameRecord(const recordInfo &a, const recordInfo &b);

    // Form.
    kvBaseLineEdit *m_fiterChannel = nullptr;
    KvDateTimeEdit *m_pDateStart = nullptr;
    KvDateTimeEdit *m_pDateEnd = nullptr;
    QPushButton *m_pBtnSearchConfig = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    KvClientSvgPushBtn *m_PlayBackMode = nullptr;
    QTableView *m_pTableView = nullptr;
    KvEventPlayBackModel *m_model = nullptr;
    KvEventPlayBackDelegate *m_delegate = nullptr;
    KvEventPlayBackHeaderView *m_header = nullptr;
    KvClientSvgPushBtn *m_pBtnBackup = nullptr;
    KvClientSvgPushBtn *m_pBtnLock = nullptr;
    KvClientSvgPushBtn *m_pBtnUnlock = nullptr;
    KvClientSvgPushBtn *m_pBtnDelete = nullptr;
    SSPushButton *m_Firstbtn = nullptr;
    SSPushButton *m_Prebtn = nullptr;
    SSPushButton *m_nextbtn = nullptr;
    SSPushButton *m_lastbtn = nullptr;
    kvBaseLineEdit *m_LineEdit = nullptr;
    QLabel *m_label = nullptr;
    Widget_Playback_SearchConfig *m_searchConfig = nullptr;
    FileManagementWork *m_fileWorker = nullptr;

    // Searches.
    bool m_remote = true;
    int m_searchKind = MonthSearch;
    int m_sent = 0;
    int m_answered = 0;
    QMap<Search *, void *> m_searches;
    QList<Search *> m_retired;
    QList<QDate> m_dayMarks;
    KvDateTimeEdit *m_markedField = nullptr;
    QPointer<DeviceIteminfo> m_device;
    QList<int> m_noAuthority;
    bool m_noAuthorityFlag = false;
    QString m_spanBegin;
    QString m_spanEnd;
    QDate m_searchDay;
    QList<recordInfo> m_results;
    int m_curPage = 1;
    int m_pageCount = 1;
    QList<KvLocalRecordFileInfo *> m_localInfos;
    QMap<QString, KvLocalRecordFileInfo *> m_localMap;
    QList<quint64> m_localSearchChannels;
    bool m_hoverReset = false;
    std::function<QList<kvChannelData *>()> m_channelSource;

    // Channels and workstation month flags.
    QVBoxLayout *m_paneLayout = nullptr;
    KvTreeView *m_tree = nullptr;
    kvTreeModelProxy *m_proxy = nullptr;
    bool m_checkBoxMode = false;
    QPointer<DeviceIteminfo> m_loginDevice;
    QVector<QCheckBox *> m_channelBoxes;
    QMap<quint64, QList<localflag>> m_curMonthFlags;
    QMap<quint64, QList<localflag>> m_prevMonthFlags;

    // Operations.
    static Dialog_Base *s_eventDialog;
    QList<recordInfo> m_operation;
    bool m_lockValue = false;
};
