#pragma once
// The repeat visitors page: one device's snapped faces in a time span are
// grouped into visitors (by the matched library face in group mode, by the
// device's feature filter otherwise), filtered by their number of
// appearances, sorted and shown page by page; a visitor plays, opens its
// snaps in a details view and exports them as pictures or video.
#include "KvPictureRecords.h"
#include "KvRepeatVisitorsRules.h"
#include "DeviceIteminfo.h"
#include "KvTreeCheckDelegates.h"

#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QVariant>

#include <functional>

class AlarmGrpWidget;
class DeviceIteminfo;
class KvAppSettings;
class KvAttributesWidget;
class KvClientSvgPushBtn;
class KvDateTimeEdit;
class KvFaceDevBtn;
class KvRepeatVisitorsTableModel;
class KvSearchPicWidget;
class KvTreeView;
class KvXPComboBox;
class QCheckBox;
class QDialog;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QToolButton;
class kvBaseLineEdit;
class kvChannelData;
class kvTreeModel;
class kvTreeModelProxy;

// The repeat-visitor check box of the page's device tree (role 374).
class KvRepeatVisitorsDelegate : public KvFeatureCheckDelegate {
    Q_OBJECT
public:
    static constexpr int kRole = 374;
    // Keys and moves stay with the view.
    explicit KvRepeatVisitorsDelegate(QObject *parent = nullptr) : KvFeatureCheckDelegate(kRole, parent, false) {}
};

class KvRepeatVisitors : public QFrame {
    Q_OBJECT
public:
    // The main window's page of the repeat visitors.
    static constexpr int kPageNumber = 17;
    static constexpr int kMsgType = 101;
    static constexpr int kMonthMsgType = 252;
    static constexpr int kRequestTimeoutSec = 20;
    static constexpr int kBusySec = 90;
    static constexpr int kQueuedBusySec = 35;
    static constexpr int kMessageMs = 3000;

    // What the page asks of the rest of the client; tests replace members.
    struct Env {
        // Sends an AI envelope to the device: the media session, or an HTTP
        // post to path (through the device's one-in-flight queue when
        // queued). False when nothing left.
        std::function<bool(DeviceIteminfo *, const QJsonObject &, const QString &, bool)> send;
        std::function<bool(DeviceIteminfo *)> isMedia;
        // The month search (message type 252) with its 64-bit context.
        std::function<bool(DeviceIteminfo *, const QJsonObject &, qint64)> monthSearch;
        // A 3000 ms pop-up of a text id.
        std::function<void(int, bool)> message;
        std::function<void(QWidget *, int)> startWait;
        std::function<void()> stopWait;
        // Channels checked for repeat visitors in the device tree.
        std::function<QList<kvChannelData *>()> checkedChannels;
    };
    static Env &env();
    static void resetEnv();

    explicit KvRepeatVisitors(QWidget *parent = nullptr);
    ~KvRepeatVisitors() override;

    static void closeVisitordialog();
    static void Array_Sort(int kind, QList<KvRepeatVisitorsObj> &list);
    static QJsonArray ListToArray(QList<uint> &ids);

    void SetPageBtn(bool enable, bool pageEnable);
    bool search_check();
    void clearState();
    void GetGroupFaceIDs();
    void getFaceIds();
    void StartRepeatVisitorSearch();
    void searchByMonth(QDate date, int mode);

    // Paging.
    int updatePagePicNum();
    void updatePageCountRsp(int page);
    void updateFaceBtn();
    void getPicByPage();
    QList<KvRepeatVisitorsObj> GetCurPageInfoLs();
    void GetSnapedInfoByNoGrpMapWidthImage();
    bool GetInfoByTableClick(const QJsonArray &uuids, const QString &msgId, bool withImage);
    void ExportFaceVideo(const QList<QJsonObject> &records);
    // Every capture of the visitors checked on the visitor page, asked for
    // under msgId (its reply opens the picture or video export).
    void GetSelPicInfos(const QString &msgId);

    // The device whose channels are chosen, the last search's device.
    DeviceIteminfo *currentDevice() const { return m_pCurDev; }
    DeviceIteminfo *searchDevice() const { return m_pSearchDev; }
    int searchNumber() const { return m_nSearch; }
    const QMap<QVariant, KvRepeatVisitorsObj> &visitors() const { return m_mapVisitors; }
    const QList<qint64> &selectedGroups() const { return m_listSelGrpIds; }
    bool detailMode() const { return m_bDetailMode; }
    bool clickBusy() const { return m_bPicClickBusy; }
    int pageSize() const { return m_nPageSize; }
    const QList<QVariant> &detailSelection() const { return m_listDetailSelUUIds; }

    // Form widgets, for the tests and the hosting windows.
    KvDateTimeEdit *m_pDateStart = nullptr;
    KvDateTimeEdit *m_pDateEnd = nullptr;
    kvBaseLineEdit *m_pLineSimilarity = nullptr;
    kvBaseLineEdit *m_pLineInterval = nullptr;
    kvBaseLineEdit *m_pLineOccurrences = nullptr;
    kvBaseLineEdit *m_pLinePage = nullptr;
    kvBaseLineEdit *m_FilterEdit = nullptr;
    QLabel *m_pLabPage = nullptr;
    KvXPComboBox *m_pComboBox = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    QPushButton *m_pBtnGroup = nullptr;
    QPushButton *m_pBtnAttributes = nullptr;
    QPushButton *m_pBtnFirst = nullptr;
    QPushButton *m_pBtnPrev = nullptr;
    QPushButton *m_pBtnNext = nullptr;
    QPushButton *m_pBtnLast = nullptr;
    QToolButton *m_pBtnBackup = nullptr;
    QToolButton *m_BtnVideoBackUp = nullptr;
    KvClientSvgPushBtn *m_pBtnExit = nullptr;
    QCheckBox *m_pCheckAll = nullptr;
    KvFaceDevBtn *m_pDevname = nullptr;
    QStackedWidget *m_PicWidget = nullptr;
    KvSearchPicWidget *m_pWidPic = nullptr;
    KvSearchPicWidget *m_pDetail = nullptr;
    KvTreeView *m_pDeviceTree = nullptr;
    AlarmGrpWidget *m_pAlarmGrpWidget = nullptr;
    KvAttributesWidget *m_pAttributesWidget = nullptr;

public slots:
    void On_Req_Failed_Slot(int msgType);
    void RepeatVisitor_rspSlot(QJsonObject reply);
    void delDevByIDSlot(quint64 deviceId);
    void OnExitClick();
    void OnSearchClick();
    void OnBtnGroupClick();
    void OnPageBtnClick();
    void getGroupId(QList<QListWidgetItem *> items);
    bool OnPicClickRsp(QVariant key);
    void setSelAllChkBoxStatus(int state);
    void OnComboBoxChanged(int index);
    void OnOpenInfoPageReq(QVariant key);
    void OnOccurrencesChanged(QString text);
    void updateAlarmGrpInfo(quint64 deviceId);
    void OnAttributeRes();
    void SearchFilter();
    void updateGroup(quint64 deviceId);
    void onCalenderDateChange(QDate date);
    void recvRepeatMonthSearch(int msgType, QJsonObject reply, int status, qint64 param);
    void ShowPlayBackDialog(QVariant playUUId = QVariant());
    bool getPicByUUID(QJsonObject envelope, QJsonObject data, QJsonArray uuids);
    // Device choice in the tree (the tree model's UpdataRepeatVisitors).
    void onDeviceChosen(DeviceIteminfo *device);
    void onVisitorClicked(QVariant key);
    void onVisitorDoubleClicked(QVariant key);
    void onCheckAllClicked(bool checked);
    void onDetailPicSelected(int state, QJsonObject record);
    void onBackupClicked();
    void onVideoBackupClicked();
    // A snap of the details view: the visitor's details dialog on that snap.
    void onDetailSnapDoubleClicked(QVariant uuid);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void applyPictureGrounds(const KvAppSettings *settings);
    void init();
    void CreateConnect();
    // Sends one step of the running search to the search device.
    bool sendStep(const QString &msgId, const QString &msgType, const QString &path, QJsonObject data,
                  bool queued = false, QJsonObject envelope = QJsonObject());
    // The chain ends: a message, the controls back, the busy dialog closed.
    void endChain(int textId);
    void showFirstPage();
    void queuePage(const QList<KvRepeatVisitorsObj> &page);
    void GetGroupFaceIDsFor();
    void GetSnapsUUIdByPage();
    void GetSnapedInfoByGrpMap();
    void GetSnapedFeaturesId();
    void SnapedFilter();
    void matchVisitorsWhenAnswered();
    void GetSnapedInfoByNoGrpMap(const QVariant &key);
    void GetFaceInfoByGrpId();
    // True when the request left.
    bool GetSnapedInfoWithBackground(const QVariant &key,
                                     const QString &msgId = QStringLiteral("Repeat_GetSnapedFacesWithBackground_VMS"));
    void parseRepeatObj_GetAddedFacesId(QJsonObject data);
    void parseRepeatObj_GetAddedFacesById(QJsonObject data);
    void parseRepeatObj_SearchSnapedFacesGrp(QJsonObject data);
    void parseRepeatObj_GetSnapedFaces(QJsonObject data);
    void parseRepeatObj_GetGrpSnapedFacesById(QJsonObject data);
    void parseRepeatObj_GetSnapedFacesById(QJsonObject data);
    void parseRepeatObj_GetSnapedFacesByIdWithImage(QJsonObject data);
    void parseRepeatObj_GetSnapedFacesWithBackground(QJsonObject data);
    void parseRepeatObj_SearchSnapedFaces(QJsonObject data);
    void parseRepeatObj_GetSnapedFeaturesId(QJsonObject data);
    void parseRepeatObj_FilterSnapedFaces(QJsonObject data);
    void parseRepeatObj_MatchAddedFaces(QJsonObject data);
    void parseRepeatObj_GetFaceIds(QJsonObject data);
    void parseRepeatObj_GetInfoByTableClick(QJsonObject data);
    void parseRepeatObj_GetInfoByDouble(QJsonObject data);
    void parseRepeatObj_GetSnapedFacesForVisitor(QJsonObject data);
    void parseRepeatObj_BackupGetSnapedFacesById(QJsonObject data);
    void parseRepeatObj_BackupVideoGetSnapedFacesById(QJsonObject data);
    void openVisitorDetails(const QVariant &key, const QJsonObject &snap);
    void exportFacePictures(const QList<QVariant> &uuids);
    void connectSearchDevice(DeviceIteminfo *device, bool on);
    void showGroupPopup();
    void sendStopSearch();
    int pageText() const;
    int pageCountText() const;

    // Search state.
    int m_nSnapReceived = 0;
    int m_nSnapFound = 0;
    QList<QVariant> m_listPendingUUIds;
    QJsonArray m_arrDetailUUIds;
    QList<QVariant> m_listFilterUUIds;
    QList<uint> m_listFilterFtIds;
    kvvisitors::FilterIndex m_filterIndex;
    QVariant m_filterReference;
    QMap<qint64, QJsonArray> m_mapMatchedUUIds;
    QMap<QVariant, KvRepeatVisitorsObj> m_mapVisitors;
    QJsonArray m_arrFaceIds;
    int m_nSortIndex = 3;
    int m_nMinOccurrences = 1;
    int m_nVisitorCount = -1;
    int m_nSavedPageCount = -1;
    int m_nSavedPage = -1;
    bool m_bDetailMode = false;
    // The visitor whose snaps the details view shows.
    QVariant m_detailVisitorKey;
    // Its library face changed in its details dialog: the visitor page is
    // drawn again when the details view is left.
    bool m_bVisitorTilesStale = false;
    bool m_bGroupSearch = false;
    bool m_bGrpDevChanged = false;
    QString m_strGrpDevName;
    QList<qint64> m_listSelGrpIds;
    QMultiMap<qint64, QJsonObject> m_mapDetailSnaps;
    QMultiMap<qint64, QJsonObject> m_mapTableSnaps;
    QPointer<DeviceIteminfo> m_pSearchDev;
    QPointer<DeviceIteminfo> m_pCurDev;
    KvRepeatVisitorsTableModel *m_pTableModel = nullptr;
    kvTreeModel *m_pTreeModel = nullptr;
    kvTreeModelProxy *m_pTreeProxy = nullptr;
    KvRepeatVisitorsDelegate *m_pTreeDelegate = nullptr;
    bool m_bPicClickBusy = false;
    bool m_bPersianCalendar = false;
    bool m_bStartDateSender = true;
    int m_nPageSize = 28;
    int m_nPendingReplies = 0;
    QList<QJsonObject> m_listBackupSnaps;
    QList<QVariant> m_listDetailSelUUIds;
    // The number of the running search; replies of older ones are dropped.
    int m_nSearch = 0;
    // The page's requests not answered yet (by a reply or a failure), and of
    // them those that searches before the running one sent. A reply whose
    // MsgId names no search (a device that does not echo it whole) is the
    // running search's only while that search alone has requests open.
    int m_nUnanswered = 0;
    int m_nEarlierUnanswered = 0;
    void noteAnswered();

    QLabel *m_pLabSec = nullptr;
    QLabel *m_pLabPercent = nullptr;
    static QPointer<QDialog> s_dialog;
};
