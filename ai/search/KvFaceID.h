#pragma once
// The face search and compare page, in face mode or in human/vehicle mode:
// the filtered device tree, the search form, one tab per device of the
// checked channels, the result grid with its pager, the compare pictures
// with theirs, the detail panels, the embedded record player and the
// full-size playback of a hit. The device side (searches in flight, page
// fetch, compare uploads, stop requests) is the page's KvFaceSearchSession.
#include "Dialog_Base.h"
#include "KvFaceSearchSession.h"

#include <QDateTime>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QVariant>
#include <functional>

class AlarmGrpWidget;
class DeviceIteminfo;
class Dialog_Base;
class KvAttributesWidget;
class KvClientSvgPushBtn;
class KvComparePicWidget;
class KvDateTimeEdit;
class KvFaceDevBtn;
class KvFacePicWidget;
class KvFacePlaybackWidget;
class KvSearchPicWidget;
class KvXPComboBox;
class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTreeView;
class kvBaseLineEdit;
class kvChannelData;
class kvTreeModel;
class kvTreeModelProxy;

// The widgets of the page that carry behaviour, by their object names.
struct KvFaceIDForm {
    kvBaseLineEdit *m_FilterEdit = nullptr;
    QTreeView *m_pGrpTree = nullptr;
    QLabel *m_pLabStartTime = nullptr;
    QLabel *m_pLabEndTime = nullptr;
    KvDateTimeEdit *m_pDateStart = nullptr;
    KvDateTimeEdit *m_pDateEnd = nullptr;
    KvXPComboBox *comboBox_FaceType = nullptr;
    QPushButton *m_pBtnAttributes = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *m_pPageFace = nullptr;
    QWidget *m_pPageHuman = nullptr;
    QFrame *m_pFrameComparePic = nullptr;
    QCheckBox *m_pChkAll = nullptr;
    QPushButton *m_pBtnAdd = nullptr;
    QPushButton *m_pBtnDel = nullptr;
    QPushButton *m_pBtnChannels = nullptr;
    QPushButton *m_btnpicgrps = nullptr;
    KvComparePicWidget *m_pComparePic = nullptr;
    KvClientSvgPushBtn *m_pBtnFirst_3 = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev_3 = nullptr;
    QLineEdit *m_pLinePage_2 = nullptr;
    QLabel *m_pLabPage_3 = nullptr;
    KvClientSvgPushBtn *m_pBtnNext_3 = nullptr;
    KvClientSvgPushBtn *m_pBtnLast_3 = nullptr;
    QLabel *m_pLabSimilarity = nullptr;
    QSlider *m_pSliderSimilarity = nullptr;
    kvBaseLineEdit *m_pEditSimilarity = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    QPushButton *m_pBtnCompare = nullptr;
    QRadioButton *radioExiting = nullptr;
    QRadioButton *radioEntrance = nullptr;
    QRadioButton *radioIntrusion = nullptr;
    QRadioButton *radioLCD = nullptr;
    QRadioButton *radioPID = nullptr;
    QRadioButton *radioPD = nullptr;
    QCheckBox *m_pChkHuman = nullptr;
    QCheckBox *m_pChkVehicle = nullptr;
    QCheckBox *m_pChkNoVehicle = nullptr;
    QPushButton *m_pBtnSearchHV = nullptr;
    QFrame *m_pDevBtnFrame = nullptr;
    QHBoxLayout *m_pDevBtnHBox = nullptr;
    QLabel *label = nullptr;
    KvXPComboBox *m_pSortComboBox = nullptr;
    QPushButton *m_pBtnRecordBackup = nullptr;
    QPushButton *m_pBtnBackup = nullptr;
    KvSearchPicWidget *m_pSearchPic = nullptr;
    QFrame *m_pPageBtnFrame = nullptr;
    QPushButton *m_pBtnMCompare = nullptr;
    QPushButton *m_btnfiltergrp = nullptr;
    QCheckBox *m_pChkAllEx = nullptr;
    KvClientSvgPushBtn *m_pBtnFirst = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    QLineEdit *m_pEditPage = nullptr;
    QLabel *m_pLabPage = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;
    QStackedWidget *m_pInfoStacked = nullptr;
    QWidget *m_pFaceInfo = nullptr;
    QWidget *m_pHumanInfo = nullptr;
    KvFacePlaybackWidget *m_pVideo = nullptr;
    QLineEdit *m_pEditDevNameEx = nullptr;
    QLineEdit *m_pEditChEx = nullptr;
    QLineEdit *m_pEditStartEx = nullptr;
    QLineEdit *m_pEditSimi = nullptr;
    KvFacePicWidget *m_pFacePicWidget = nullptr;
    QLineEdit *m_pEditDevName = nullptr;
    QLineEdit *m_pEditCh = nullptr;
    QLineEdit *m_pEditStart = nullptr;
    QLineEdit *m_pEditID = nullptr;
    QLineEdit *m_pEditType = nullptr;
    KvFacePicWidget *m_pHVPicWidget = nullptr;
};

// One device tab: its device and the 0-based result page last shown on it.
struct FaceDevTab {
    DeviceIteminfo *device = nullptr;
    quint32 page = 0;
};

class KvFaceID : public QFrame {
    Q_OBJECT
public:
    enum SearchTimeType_ { TimeTypeDay = 0, TimeTypeWeek = 1, TimeTypeMonth = 2 };
    static constexpr int kPageNumber = 5;
    static constexpr int kNoticeMs = 3000;

    KvFaceID(bool faceSearch, DeviceIteminfo *dev, QWidget *parent = nullptr);
    ~KvFaceID() override;

    const KvFaceIDForm &form() const { return *ui; }
    KvFaceSearchSession &session() { return m_session; }
    bool isFaceSearch() const { return m_bFaceSearch; }
    DeviceIteminfo *currentDevice() const { return m_pCurDev; }
    QList<KvFaceDevBtn *> devTabs() const;
    FaceDevTab *tabOf(KvFaceDevBtn *btn) const { return m_devBtnMap.value(btn); }
    KvAttributesWidget *attributesWidget() const { return m_pAttributesWidget; }
    AlarmGrpWidget *filterGroupPopup() const { return m_pFilterGrpWidget; }
    AlarmGrpWidget *pictureGroupPopup() const { return m_pPicGrpWidget; }
    kvTreeModelProxy *treeProxy() const { return m_pTreeProxy; }
    int facePageCount() const { return m_facePageCount; }
    int faceCurPage() const { return m_faceCurPage; }
    int compareCurPage() const { return m_compareCurPage; }
    int comparePageCount() const { return m_comparePageCount; }
    const QList<QVariant> &checkedPicIds() const { return m_chkPicIds; }
    QVariant currentPicId() const { return m_curPicId; }
    QJsonObject currentPicJson() const { return m_curPicJson; }
    QDateTime playStartTime() const { return m_playStartTime; }
    QDateTime playEndTime() const { return m_playEndTime; }
    int playDialogCount() const { return m_playDialogCount; }
    bool compareResult() const { return m_bCompareResult; }
    // This page's open hit-playback dialog (one per page).
    Dialog_Base *faceDialog() const { return m_faceDialog; }
    QMap<DeviceIteminfo *, QList<qint64>> &filterGroupIds() { return m_filterGrpIdMap; }

    // The running number behind the UI ids of compare pictures (every page).
    static quint64 s_nUIid;

    // Pure rules of the page, for its tests.
    static void getTime(SearchTimeType_ type, const QDateTime &reference, QDateTime &start, QDateTime &end);
    // The text a human/vehicle hit's "Type" shows.
    static QString objectKindText(int type);
    // The span of a hit: its start 10 s earlier within its day, its end.
    static void hitSpan(const QJsonObject &hit, QDateTime &start, QDateTime &end);
    // Full-size playback outside the Tolva edition: the span widened to at
    // least 10 s, then the searched span (600 s each side within the days).
    struct FisheyePlan {
        QDateTime start;
        QDateTime end;
        QDateTime searchFrom;
        QDateTime searchTo;
    };
    static FisheyePlan fisheyePlan(const QDateTime &start, const QDateTime &end);

    // Devices of the checked channels (1 the human/vehicle list, otherwise
    // the face list), each once, in the order of their first channel.
    void Get_AllDeviceItemInfo(QList<DeviceIteminfo *> &out, int kind) const;
    bool Get_PicInfo_By_Page(DeviceIteminfo *dev, int start);
    bool Get_HVPicInfo_By_Page(DeviceIteminfo *dev, int start);
    void FacePicSortByTime(QList<QJsonObject> &list) const;
    void setControlPageBtn(bool show);
    void setBeforeSwitchPage();
    // Whether a compare picture's first device record carries this MD5.
    bool IsHaveFace(const QString &md5) const;
    void getPicReq();
    void AdjustPage();
    QJsonObject GetPicObjByUUId(const QVariant &id, int kind) const;
    kvChannelData *getChByPicID(const QVariant &id, int kind) const;
    kvChannelData *GetChByPicID(const QVariant &id, int kind) const { return getChByPicID(id, kind); }
    void OnFillComparePicJson(const QMap<kvFaceIdString, QJsonObject> &pictures, const QList<DeviceIteminfo *> &devs,
                              bool showWait, const QString &msgId);
    void DelFaceByFaceIDStr(const QStringList &keys);
    void ClearCompareFaceInfo();
    void OnCompareReq(const QStringList &keys);
    void OnSearchReq();
    static void selPicByLocal(QList<QJsonObject> &out);
    void selPicByDevCapture(QList<QJsonObject> &out, DeviceIteminfo *dev);
    void createDevBtn(const QList<DeviceIteminfo *> &devs);
    void connectSignal(bool on);
    bool Get_FaceInfo_ByFaceId(DeviceIteminfo *dev, const QJsonArray &ids);
    // Asks `dev` for the face ids of face groups (their faces become compare
    // pictures).
    void Get_AllFaceId_ByGrpId(DeviceIteminfo *dev, const QList<qint64> &groupIds);
    void parseFaceObj_GetAddedFacesId(const QJsonObject &data, DeviceIteminfo *dev);
    // The group pop-ups: filter true for the filter groups, false for the
    // compare groups.
    void OnBtnGroup(bool filter);
    void showCurGroup(bool filter);
    void getGroupId(bool filter);
    void parseFaceObj_GetAddedFacesById(const QJsonObject &data, DeviceIteminfo *dev);
    void parseFaceObj_Add_ComparePic(const QJsonObject &data, const QString &msgId, DeviceIteminfo *dev);
    void closefacedialog();

    // The replies of the search chain (count → listing → page → matched
    // stored faces), for face and for object searches.
    void parseFaceObj_SearchSnapedFaces(const QJsonObject &data, DeviceIteminfo *dev);
    void parseFaceObj_GetSnapedFaces(const QJsonObject &data, DeviceIteminfo *dev);
    void parseFaceObj_GetSnapedFacesById(const QJsonObject &data, DeviceIteminfo *dev);
    void parseFaceObj_GetGrpFaceInfosById(const QJsonObject &data, DeviceIteminfo *dev);
    void parseHVObj_SearchSnapedObjects(const QJsonObject &data, DeviceIteminfo *dev);
    void parseHVObj_GetSnapedObjects(const QJsonObject &data, DeviceIteminfo *dev);
    void parseHVObj_GetSnapedObjectsById(const QJsonObject &data, DeviceIteminfo *dev);

    // The month marks of the date fields: asks the tab devices (or `dev`
    // alone) which days of the month of `date` hold records of the page's
    // kind; kind 2 asks for the month before `date`.
    void searchByMonth(QDate date, int kind, DeviceIteminfo *dev);

    // Seam: a further reply handler (the added-face lookups of the group
    // pickers); it sees every reply after the page's own chain took it,
    // except compare uploads and stale search answers.
    using ReplyParser = std::function<void(KvFaceID *page, DeviceIteminfo *dev, const QJsonObject &data)>;
    static void setReplyParser(ReplyParser parser);

signals:
    void OperateReq(QJsonObject obj, DeviceIteminfo *dev);
    void goBackMainWidget();
    void removeDevBtn(QWidget *sender);

public slots:
    void OnSearchBtnClick();
    void updatePageCountRsp(int total);
    void updatePicForPageRsp(DeviceIteminfo *pdev);
    void OnPageBtnClick();
    void picClickRsp(QVariant id);
    void OnAddBtnClick();
    void OnDelBtnClick();
    void setSelAllChkBoxStatus(int state);
    void OnFullScreenRsp();
    void QuickCompareRsp(QVariant id);
    void OnHVSearchBtnClick();
    void updateHVPicForPageRsp();
    void OnMCompareBtnClick();
    void onSwitchDevBtn(KvFaceDevBtn *btn);
    // A tab clicked: nothing for the selected one; refused while playing.
    void onTabClicked(KvFaceDevBtn *btn);
    void createFaceDevBtnRsp(bool bFaceID);
    void delDevByIDSlot(quint64 devid);
    void OnSortComboBoxChanged(int index);
    void closeTabRespond(KvFaceDevBtn *faceDevBtn, int curCheckDevCount, bool bupdataTree);
    void OnAttributesClick();
    void SearchFilter();
    void On_Req_Failed_Slot(int msgType);
    void On_FaceID_Req_Slot(QJsonObject obj);
    void OnFacePicPageBtnClick();
    void OnExportRecord();
    void OnExportPictures();
    void onCalenderDateChange(QDate date);
    void ShowInfoDialog();
    void openFisheyeVideo(bool found);
    void updateAlarmGrpRes(qulonglong devId, bool filter);
    void recvFaceMonthSearch(int msgType, QJsonObject reply, int error, qlonglong userData);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void Init();
    void CreateConnect();
    void setFaceSearch(bool face);
    void onSimilaritySlider(int value);
    void onSimilarityText(const QString &text);
    void onResultChecked(int state, const QJsonObject &record);
    void onCheckAllResults(bool checked);
    void updateResultPagerButtons();
    void updateComparePagerButtons();
    void fetchCurrentPage();
    // The page typed into a page field; false, with its message, while the
    // player plays or when it is outside 1 to `count`.
    bool takeTypedPage(const QLineEdit *field, int count, int &page);
    bool pageEditReturn();
    bool comparePageEditReturn();
    void clearFaceDetails();
    void resetPlayback();
    bool playing() const;
    void notice(int textId);
    void startWait();
    void stopWait();
    QList<int> checkedChannelsOf(DeviceIteminfo *dev, int kind) const;
    bool spanOfSearch(QDateTime &start, QDateTime &end) const;
    // A search button's first steps: refused while the player plays; the
    // checked hits are forgotten and the pager shown.
    bool beginSearchClick();
    // What a snapped-face search and a comparison both start from.
    struct FaceSearchInputs {
        QList<DeviceIteminfo *> devs;
        QDateTime start;
        QDateTime end;
        QJsonArray gender;
        QJsonArray age;
        QJsonArray mask;
        QJsonArray glasses;
        QJsonArray expression;
    };
    // Clears the face details, sets the search kind and collects the inputs;
    // false, with its message, when no face channel is checked or the span
    // is empty.
    bool prepareFaceSearch(int searchType, FaceSearchInputs &in);
    void connectDevice(DeviceIteminfo *dev, bool on);
    // Uploads the hits as the only compare pictures and compares once every
    // device answered (the manual and the quick comparison).
    void compareHits(const QList<QJsonObject> &hits);
    // Hands a reply to its parser; false for a message id the chain does
    // not know.
    bool dispatchReply(const QString &msgId, DeviceIteminfo *dev, const QJsonObject &data);
    // Every page record of `dev` is in (or failed): matched stored faces are
    // asked for, or the page is shown.
    void pageComplete(DeviceIteminfo *dev);
    void showCount(DeviceIteminfo *dev, int count);
    void countReply(const QJsonObject &data, DeviceIteminfo *dev);
    void listingReply(const QJsonObject &data, DeviceIteminfo *dev);
    // Every device reached by the newest compare upload answered (or failed).
    void compareUploadsAnswered(const QString &msgId);
    bool deviceHasTab(DeviceIteminfo *dev) const;
    DeviceIteminfo *deviceOfSender() const;
    void showPlaybackDialog(QWidget *window);
    QList<QJsonObject> currentResults() const;
    QList<QVariant> currentResultIds() const;

    KvFaceIDForm *ui = nullptr;
    KvFaceSearchSession m_session;
    kvTreeModelProxy *m_pTreeProxy = nullptr;
    // The shared tree may go first when the application closes.
    QPointer<kvTreeModel> m_pTreeModel;
    DeviceIteminfo *m_pCurDev = nullptr;
    QMap<KvFaceDevBtn *, FaceDevTab *> m_devBtnMap;
    QVariant m_curPicId;
    int m_facePageCount = 0;
    int m_faceCurPage = 0;
    int m_comparePageCount = 1;
    int m_compareCurPage = 1;
    int m_playDialogCount = 0;
    bool m_bFaceSearch = true;
    KvAttributesWidget *m_pAttributesWidget = nullptr;
    QAction *m_pSearchAction = nullptr;
    QDateTime m_playStartTime;
    QDateTime m_playEndTime;
    AlarmGrpWidget *m_pPicGrpWidget = nullptr;
    AlarmGrpWidget *m_pFilterGrpWidget = nullptr;
    QMap<DeviceIteminfo *, QList<qint64>> m_picGrpIdMap;
    QMap<DeviceIteminfo *, QList<qint64>> m_filterGrpIdMap;
    bool m_bDateOnly = false;
    bool m_bPersian = false;
    bool m_bStartCalendar = true;
    bool m_bCompareResult = false;
    QJsonObject m_curPicJson;
    QList<QVariant> m_chkPicIds;
    // The compare pictures as uploaded, by key: sent again to devices that
    // get a tab later, shown until a device answered.
    QMap<kvFaceIdString, QJsonObject> m_comparePictures;
    // The hit-playback dialog of this page; each page has its own, so one
    // page's teardown never closes another page's dialog.
    QPointer<Dialog_Base> m_faceDialog;
};
