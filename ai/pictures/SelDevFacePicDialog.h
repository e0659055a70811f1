#pragma once
// The dialog in which the operator picks face pictures held by one device:
// a tree of the devices' snapped faces and face groups on the left, the
// pictures of the chosen entry page by page in a grid, and a strip of the
// picked pictures at the bottom that lives across entries, searches and
// pages. The caller hosts it in a Dialog_Base and reads the strip's checked
// pictures with getSelPic when the frame returns 1.
#include "KvDevFacePicPaging.h"
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QList>
#include <QModelIndex>
#include <QPointer>

class DeviceIteminfo;
class FaceOperateObj;
class KvClientSvgPushBtn;
class KvDateTimeEdit;
class KvSearchPicWidget;
class KvTreeView;
class KvXPComboBox;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QWidget;
class SelChannelWidget;
class kvBaseLineEdit;
class kvChannelData;
class kvPicSelwidget;
class kvTreeModelProxy;

// The widgets of the form; each widget's object name is its member name.
struct SelDevFacePicDialogForm {
    KvTreeView *faceTree = nullptr;
    QStackedWidget *m_pRightStack = nullptr;
    QWidget *m_pGrpFacePage = nullptr;
    QLabel *m_pLabName = nullptr;
    kvBaseLineEdit *m_pEditName = nullptr;
    QWidget *m_pCaptureFacePage = nullptr;
    QLabel *m_pLabStartTime = nullptr;
    KvDateTimeEdit *m_pDateStart = nullptr;
    QLabel *m_pLabEndTime = nullptr;
    KvDateTimeEdit *m_pDateEnd = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    KvClientSvgPushBtn *m_pBtnPrevDay = nullptr;
    KvXPComboBox *m_pComDay = nullptr;
    KvClientSvgPushBtn *m_pBtnNextDay = nullptr;
    QPushButton *m_pBtnChannels = nullptr;
    QScrollArea *scrollArea_2 = nullptr;
    KvSearchPicWidget *m_pSearchPic = nullptr;
    QFrame *m_pPageBtnFrame = nullptr;
    QCheckBox *m_pChkAllEx = nullptr;
    KvClientSvgPushBtn *m_pBtnFirst = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    kvBaseLineEdit *m_pEditPage = nullptr;
    QLabel *m_pLabPage = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;
    QFrame *m_pFrameBottom = nullptr;
    QLabel *m_pLabSelPic = nullptr;
    QCheckBox *m_pChkSelAll = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
    QPushButton *m_pBtnOK = nullptr;
    QScrollArea *scrollArea = nullptr;
    kvPicSelwidget *facePicWidget = nullptr;
};

class SelDevFacePicDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    // The message type of this dialog's device requests over HTTP.
    static constexpr int kMsgType = 103;
    static constexpr int kRequestTimeoutSec = 20;
    static constexpr int kWaitLimitSec = 35;
    static constexpr int kInitialSelectionDelayMs = 100;
    static constexpr int kNoticeMs = 3000;
    static constexpr int kBodyWidth = 1130;
    static constexpr int kBodyHeight = 760;
    static constexpr int kMinBodyWidth = 1024;
    static constexpr int kMinBodyHeight = 728;
    static constexpr int kChannelPopupHeight = 450;

    SelDevFacePicDialog(DeviceIteminfo *dev, QWidget *parent = nullptr);
    ~SelDevFacePicDialog() override;

    // How the pages open it: the engine type 1 while it is open, the dialog
    // run modally in a frame titled "pick face pictures" over the page, the
    // picked pictures read when the frame returns 1. True when accepted.
    static bool pickFacePictures(DeviceIteminfo *dev, QWidget *page, QList<QJsonObject> &out);

    // The checked pictures of the strip, by their numbers in the strip;
    // flag is neither read nor written.
    void getSelPic(QList<QJsonObject> &out, bool &flag);

    void Init();
    void CreateConnect();
    void InitGrpList();

    // ---- searches and pages ----
    void OnSearchSnappedFaces();
    void OnSearchGrpFaces(quint64 groupId);
    bool Get_PicInfo_By_Page(DeviceIteminfo *dev, qint64 start);
    void Get_All_GrpFaces(int count);
    bool Get_GrpFacePic_By_Page(qint64 start);
    void updatePageBtnEnable();
    bool getPicForPageChange(qint64 start);

    const SelDevFacePicDialogForm &form() const { return *ui; }
    DeviceIteminfo *currentDevice() const;
    kvChannelData *currentItem() const;
    SelChannelWidget *channelPopup() const { return m_pChnWidget; }
    kvTreeModelProxy *proxy() const { return m_pProxy; }
    const KvDevFacePicPaging &paging() const { return m_paging; }

public slots:
    void OnSearchBtnClick();
    void updatePageCountRsp(int total);
    void updatePicForPageRsp();
    void OnPageBtnClick();
    void updateGrpFacePicForPageRsp();
    void OnPrevDayBtnClick();
    void OnNextDayBtnClick();
    void OnNameEditTextChange(const QString &text);
    void doTreeItemClicked(const QModelIndex &sourceIndex);
    void selPicObjSlot(int state, const QJsonObject &record);
    void On_Req_Failed_Slot(int msgType);
    void On_SelDevPicDialog_Req_Slot(const QJsonObject &reply);
    void parseObj_SearchSnapedFaces(const QJsonObject &data);
    void parseObj_GetSnapedFaces(const QJsonObject &data);
    void parseObj_GetSnapedFacesById(const QJsonObject &data);
    void parseObj_SearchAddedFaces(const QJsonObject &data);
    void parseObj_GetAddedFaces(const QJsonObject &data);
    void parseObj_GetAddedFacesById(const QJsonObject &data);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void fitToStyle();
    bool send(KvDevFacePicPaging::Step step, const QJsonObject &request, bool queued = false);
    // Asks for the next slice of ids of the current result.
    void requestIdSlice(KvDevFacePicPaging::Step step);
    void startWaiting();
    void stopWaiting();
    void notice(int textId);
    void fetchPage(qint64 page);
    void showChannelPopup();
    void refreshGridCheckAll();
    FaceOperateObj *currentFaceOperate() const;

    SelDevFacePicDialogForm *ui = nullptr;
    QPointer<DeviceIteminfo> m_pDev;
    SelChannelWidget *m_pChnWidget = nullptr;
    kvTreeModelProxy *m_pProxy = nullptr;
    QPointer<kvChannelData> m_pCurItem;
    // Result size, pages, the id lists and the records of the page shown.
    KvDevFacePicPaging m_paging;
};
