#pragma once
// The face attendance page: channels of one face device ticked in the tree,
// persons picked as face pictures (by group or one by one), a date range with
// working days and duty times; a search asks the device for every capture it
// matched against those persons and fills the attendance table, whose rows
// open a time line, a detail window and the captures' recordings, and which
// is exported as a workbook.
#include "KvAttendanceObj.h"

#include <QDate>
#include <QFrame>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QTime>
#include <QTimer>
#include <QVariant>
#include <functional>

class AlarmGrpWidget;
class DeviceIteminfo;
class Dialog_Base;
class FaceOperateObj;
class FaceOption;
class KvAttendanceDelegate;
class KvAttendanceDetailObj;
class KvAttendanceScroll;
class KvAttendanceTableDelegate;
class KvAttendanceTableModel;
class KvClientSvgPushBtn;
class KvFaceDevBtn;
class KvFacePlaybackWidget;
class KvTreeView;
class KvXPComboBox;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QTableView;
class QTimeEdit;
class kvAttendanceCompareWidget;
class kvBaseLineEdit;
class kvChannelData;
class kvTreeModel;
class kvTreeModelProxy;

class KvAttendance : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    static constexpr int kPicturesPerPage = 12;
    static constexpr int kMsgType = 102;
    static constexpr int kTimeoutSec = 20;
    static constexpr int kWaitSec = 35;
    static constexpr int kTableTimerMs = 300;
    // Shown wherever the page needs the device's face requests before it has
    // logged in; the no-groups text would send the operator to make groups.
    static constexpr int kTextNotLoggedIn = 3308;

    explicit KvAttendance(QWidget *parent = nullptr);
    ~KvAttendance() override;

    // ---- search ----
    bool search_check();
    void clearState();
    void GetAttendanceSnapsByPage();
    void parseAttendanceObj_SearchSnapedFaces(const QJsonObject &data);
    void parseAttendanceObj_GetSnapedFaces(const QJsonObject &data);
    // Sends one request of the page to the current device.
    bool sendRequest(const QJsonObject &request, const QString &path);
    static QJsonObject envelope(const QString &msgType, const QString &msgId, const QJsonObject &members);
    // Capture records with their scene pictures: only the captures the
    // detail window shows (earliest start, latest end of a person's date).
    QList<QJsonObject> snapPictures() const;

    // ---- pictures ----
    void openGroup();
    void openPerson();
    void OnAttendanceGroupPicAdd(const QList<QJsonObject> &groups, const QList<DeviceIteminfo *> &devices);
    void parseAttendanceObj_GetAddedFacesId(const QJsonObject &data);
    void parseAttendanceObj_GetAddedFacesById(const QJsonObject &data);
    void GetFaceInfoByPage();
    void ShowPersonPicByPage();
    void faceIDToPersen();
    void setPagingVisible(bool shown);
    int pageCount() const;

    // ---- details, video, export ----
    void playVideo(KvAttendanceDetailObj *row);
    kvChannelData *getChByPicID(const QVariant &picId) const;
    // Writes the table into a workbook at path (".xlsx" put in place of the name's extension).
    bool exportTo(QString path);
    static QString workbookPath(const QString &chosen);
    // Replaces the save dialog of the export (tests); an empty chooser restores it.
    static void setSaveChooser(std::function<QString()> chooser);

    // ---- members ----
    DeviceIteminfo *m_curDevice = nullptr;
    DeviceIteminfo *m_selDevice = nullptr;
    QList<QJsonObject> m_searchPics;
    QList<QJsonObject> m_snapFaces;
    QList<QDate> m_searchDates;
    int m_startIndex = 0;
    int m_remainCount = 0;
    int m_askedCount = 0;
    QTime m_onDutyTime{8, 30};
    QTime m_offDutyTime{17, 30};
    bool m_bGroupMode = true;
    QJsonArray m_faceIds;
    QList<QJsonObject> m_personPics;
    int m_picCount = 0;
    QList<QListWidgetItem *> m_groupItems;
    QVariant m_curPicId = -1;
    QDateTime m_playStart;
    QDateTime m_playEnd;
    QTime m_fisheyeTime;
    QTimer m_tableTimer;
    static Dialog_Base *s_kvDialog;

    FaceOption *m_faceOption = nullptr;
    AlarmGrpWidget *m_groupPopup = nullptr;
    kvTreeModelProxy *m_treeProxy = nullptr;
    KvAttendanceDelegate *m_treeDelegate = nullptr;
    KvAttendanceTableDelegate *m_tableDelegate = nullptr;
    QAction *m_filterAction = nullptr;
    kvTreeModel *m_treeModel = nullptr;
    KvAttendanceTableModel *m_model = nullptr;

    // Form.
    QFrame *frame_3 = nullptr;
    QFrame *frame_2 = nullptr;
    kvBaseLineEdit *m_FilterEdit = nullptr;
    KvTreeView *treeView = nullptr;
    QLabel *m_pLabSelectMode = nullptr;
    QLabel *m_pLabSetTime = nullptr;
    KvXPComboBox *m_pComBoxGroup = nullptr;
    QPushButton *m_pBtnSelGroup = nullptr;
    QPushButton *m_pBtnPopUpTime = nullptr;
    QScrollArea *scrollArea_2 = nullptr;
    kvAttendanceCompareWidget *m_pComparePic = nullptr;
    KvClientSvgPushBtn *m_pBtnFirst = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    kvBaseLineEdit *m_pLinePage = nullptr;
    QLabel *m_pLabPage = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;
    QCheckBox *m_pCheckAll = nullptr;
    QLabel *m_pLabSimilarity = nullptr;
    kvBaseLineEdit *m_pEditSimilarity = nullptr;
    QLabel *m_pLabPercent = nullptr;
    KvClientSvgPushBtn *m_pBtnDeleteSel = nullptr;
    KvClientSvgPushBtn *m_pBtnConfig = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    KvFaceDevBtn *m_pWidDevName = nullptr;
    QLabel *On_Duty_Time = nullptr;
    QTimeEdit *OnTime = nullptr;
    QLabel *Off_Duty_Time = nullptr;
    QTimeEdit *OffTime = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QPushButton *m_pBtnExport = nullptr;
    QScrollArea *scrollArea = nullptr;
    QTableView *tableView = nullptr;
    QLabel *Icon1 = nullptr;
    QLabel *Icon2 = nullptr;
    QLabel *Icon3 = nullptr;
    QLabel *Icon4 = nullptr;
    QLabel *m_pLabNormal = nullptr;
    QLabel *m_pLabLate = nullptr;
    QLabel *m_pLabLeaveEarly = nullptr;
    QLabel *m_pLabAbsence = nullptr;
    QFrame *frame = nullptr;
    KvFacePlaybackWidget *m_pVideo = nullptr;
    KvAttendanceScroll *m_pChart = nullptr;

public slots:
    void OnBtnSearchReq();
    void OnAttendanceSearchReq();
    void Attendance_rspSlot(QJsonObject reply);
    void OnSearchOk();
    void On_Req_Failed_Slot(int msgType);
    void onUpdataAttendance(DeviceIteminfo *dev);
    void JudgeGroupOrPerson();
    void showGroup(QList<QListWidgetItem *> items);
    void OnPageBtnClick();
    void setSelAllChkBoxStatus(int unused);
    void OnDelBtnClick();
    void OnupdateGroup();
    void OnupdateAlarmGrpReq(quint64 deviceId);
    void SearchFilter();
    void openTimeConfig();
    void OnBtnRefreshClick();
    void OnBtnExportClick();
    void OnTableClicked(const QModelIndex &index);
    void OnReadyPlay(KvAttendanceObj::HumanType record);
    void OnFullScreenRsp();
    void openFisheyeVideo(bool found);
    void openDetail(int row);
    void OntempTimerOut();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void initControls();
    void createConnections();
    void bindDevice(DeviceIteminfo *dev);
    // Widens the columns whose titles the table's widths would cut.
    void fitHeaderTexts();
    void keepBackground(const QJsonObject &capture);
    void reloadPicturePage();
    void refillGroupPopup();
    void startPlay(const QVariant &picId, const QDateTime &start, const QDateTime &end);
    FaceOperateObj *faceOperate() const;

    // The captures kept with their scene picture, per person and UTC date:
    // the earliest start and the latest end.
    struct KeptPair {
        QJsonObject earliest;
        QJsonObject latest;
    };
    QHash<QPair<qint64, QDate>, KeptPair> m_kept;
};
