#pragma once
// Picking the persons of an attendance search from the face groups stored on
// one device: the group's faces come twenty a page as checkable tiles, every
// checked face is collected in a strip, and OK hands back the faces that are
// checked in the strip.
#include "Widget_DialogBase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvDateTimeEdit;
class KvSearchPicWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class SelChannelWidget;
class kvBaseLineEdit;
class kvPicSelwidget;

class SelAttendancePicDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kFacesPerPage = 20;
    static constexpr int kMsgType = 102;
    static constexpr int kTimeoutSec = 20;
    static constexpr int kWaitSec = 35;

    SelAttendancePicDialog(DeviceIteminfo *device, QWidget *parent = nullptr);

    void getSelPic(QList<QJsonObject> &out) const;

    void Init();
    void CreateConnect();
    void InitGrpList();
    void OnSearchGrpFaces(qint64 groupId);
    void getPicReq();
    void parseAttendanceDialogObj_GetAddedFacesId(const QJsonObject &data);
    void parseAttendanceDialogObj_GetAddedFacesById(const QJsonObject &data);
    void JudgeChkAllState();
    void JudgeChkSelAllState();
    int pageCount() const;

    DeviceIteminfo *m_pDev = nullptr;
    QList<QJsonObject> m_listSelPic;
    QList<qint64> m_listSelId;
    QJsonArray m_arrFaceIds;
    QMap<QListWidgetItem *, qint64> m_mapGrpItem;
    SelChannelWidget *m_pSelChannel = nullptr;

    QListWidget *m_pListGrp = nullptr;
    QStackedWidget *m_pRightStack = nullptr;
    QLabel *m_pLabName = nullptr;
    kvBaseLineEdit *m_pEditName = nullptr;
    QLabel *m_pLabStartTime = nullptr;
    KvDateTimeEdit *m_pDateStart = nullptr;
    QLabel *m_pLabEndTime = nullptr;
    KvDateTimeEdit *m_pDateEnd = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    KvClientSvgPushBtn *m_pBtnPrevDay = nullptr;
    QComboBox *m_pComDay = nullptr;
    KvClientSvgPushBtn *m_pBtnNextDay = nullptr;
    QPushButton *m_pBtnChannels = nullptr;
    KvSearchPicWidget *m_pSearchPic = nullptr;
    QCheckBox *m_pChkAll = nullptr;
    KvClientSvgPushBtn *m_pBtnFirst = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;
    kvBaseLineEdit *m_pEditPage = nullptr;
    QLabel *m_pLabPage = nullptr;
    QLabel *m_pLabSelPic = nullptr;
    QCheckBox *m_pChkSelAll = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
    QPushButton *m_pBtnOK = nullptr;
    kvPicSelwidget *facePicWidget = nullptr;

public slots:
    void On_Req_Failed_Slot(int msgType);
    void Attendance_rspSlot(QJsonObject reply);
    void OnSearchBtnClick();
    void OnPageBtnClick();
    void selPicObjSlot(int state, QJsonObject record);
    void OnNameEditTextChange(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    bool send(const QJsonObject &request, const QString &path);
    int checkedStripTiles() const;
};
