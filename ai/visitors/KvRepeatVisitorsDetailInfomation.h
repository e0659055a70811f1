#pragma once
// One repeat visitor in detail: the snapped face of the visit and, for a
// visitor matched to a library face, that face with its extra pictures; an
// edit page modifies the library face or adds a stranger to a face group.
#include "KvPictureRecords.h"
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class DeviceIteminfo;
class KvFaceDevBtn;
class KvFacePicWidget;
class KvXPComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class kvBaseLineEdit;
class kvChannelData;
class kvPicSelwidget;

class KvRepeatVisitorsDetailInfomation : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 750;
    static constexpr int kStrangerWidth = 470;
    static constexpr int kAddWidth = 800;
    static constexpr int kAddHeight = 550;
    static constexpr int kSaveWaitSec = 35;

    // Choices the operator makes in windows of their own; tests replace them.
    struct Hooks {
        // Local picture files (several may be chosen).
        std::function<QStringList(QWidget *)> chooseFiles;
        // 0 local file, 1 device snapshot, -1 cancelled.
        std::function<int(QWidget *)> chooseSource;
        // The snapped faces picked on the device; false when cancelled.
        std::function<bool(QWidget *, DeviceIteminfo *, const QJsonObject &, QList<QJsonObject> &)> pickSnapped;
        // The face group chosen for a stranger; false when cancelled.
        std::function<bool(QWidget *, DeviceIteminfo *, qint64 &)> pickGroup;
    };
    static Hooks &hooks();
    static void resetHooks();

    explicit KvRepeatVisitorsDetailInfomation(QWidget *parent = nullptr);
    ~KvRepeatVisitorsDetailInfomation() override;

    void updateInfo(KvRepeatVisitorsObj *visitor, DeviceIteminfo *device, bool matched);
    void setSnapedFaceInfo(const QJsonObject &snaped);
    void setMatchedFaceInfo(const QJsonObject &matched);
    void getExtraFaces(KvRepeatVisitorsObj *visitor);
    kvChannelData *GetChByObj(const QJsonObject &record) const;
    void parseRepeatDetailObj_GetExtraFaces(const QJsonObject &data);
    void parseRepeatDetailObj_ModifyFaces(const QJsonObject &data);
    void parseRepeatDetailObj_AddFaces(const QJsonObject &data);
    void selPicByLocal(QList<QJsonObject> &out);
    bool selPicByDevCapture(QList<QJsonObject> &out);
    void OnAddFaceReq();
    // The face object a save sends (add or modify form).
    QJsonObject faceObject(bool add) const;

    const QList<QJsonObject> &extraFaces() const { return m_listExtraFaces; }
    int saveMode() const { return m_nSaveMode; }
    const QJsonObject &matchedRecord() const { return m_jsonMatched; }

    // Form.
    KvFaceDevBtn *m_DetailPage = nullptr;
    KvFaceDevBtn *m_EditPage = nullptr;
    QStackedWidget *m_StackDetailAndEdit = nullptr;
    QStackedWidget *m_StackMatchedAndSnaped = nullptr;
    KvFacePicWidget *m_PicSnaped = nullptr;
    KvFacePicWidget *m_PicSnapedBody = nullptr;
    KvFacePicWidget *m_PicMatched = nullptr;
    KvFacePicWidget *m_PicSnapedStrangerPage = nullptr;
    KvFacePicWidget *m_PicSnapedBodyStrangerPage = nullptr;
    KvFacePicWidget *m_PicWidEditPage = nullptr;
    kvBaseLineEdit *m_pLineChannel = nullptr;
    kvBaseLineEdit *m_pLineStartTime = nullptr;
    kvBaseLineEdit *m_pLineEndTime = nullptr;
    kvBaseLineEdit *m_pLineFaceId = nullptr;
    kvBaseLineEdit *m_pLineScore = nullptr;
    kvBaseLineEdit *m_pLineAlarm = nullptr;
    kvBaseLineEdit *m_pLineGroup = nullptr;
    kvBaseLineEdit *m_pLineName = nullptr;
    kvBaseLineEdit *m_pLineAge = nullptr;
    kvBaseLineEdit *m_pLineSex = nullptr;
    kvBaseLineEdit *m_pLineCountry = nullptr;
    kvBaseLineEdit *m_pLineNationality = nullptr;
    kvBaseLineEdit *m_pLineNativePlace = nullptr;
    kvBaseLineEdit *m_pLineIdCode = nullptr;
    kvBaseLineEdit *m_pLineOccupation = nullptr;
    kvBaseLineEdit *m_pLinePhoneNum = nullptr;
    kvBaseLineEdit *m_pLineEmail = nullptr;
    kvBaseLineEdit *m_pLineResidence = nullptr;
    kvBaseLineEdit *m_pLineRemark = nullptr;
    kvBaseLineEdit *m_pLineChannelSnaped = nullptr;
    kvBaseLineEdit *m_pLineStartTimeSnaped = nullptr;
    kvBaseLineEdit *m_pLineScoreSnaped = nullptr;
    kvBaseLineEdit *m_pLineEndTimeSnaped = nullptr;
    QPushButton *m_pBtnModifyStrangerPage = nullptr;
    kvPicSelwidget *m_AddPic = nullptr;
    // Edit page.
    kvBaseLineEdit *m_pLineNameEditPage = nullptr;
    KvXPComboBox *m_pComboSexEditPage = nullptr;
    kvBaseLineEdit *m_pLineAgeEditPage = nullptr;
    kvBaseLineEdit *m_pLineCountryEditPage = nullptr;
    kvBaseLineEdit *m_pLineNationalityEditPage = nullptr;
    kvBaseLineEdit *m_pLineNativePlaceEditPage = nullptr;
    kvBaseLineEdit *m_pLineIdCodeEditPage = nullptr;
    kvBaseLineEdit *m_pLineOccupationEditPage = nullptr;
    kvBaseLineEdit *m_pLinePhoneNumEditPage = nullptr;
    kvBaseLineEdit *m_pLineEmailEditPage = nullptr;
    kvBaseLineEdit *m_pLineResidenceEditPage = nullptr;
    kvBaseLineEdit *m_pLineRemarkEditPage = nullptr;
    QPushButton *m_pBtnChangeHead = nullptr;
    QPushButton *m_pBtnSaveEditPage = nullptr;
    kvPicSelwidget *m_pAddPicEditPage = nullptr;

public slots:
    void closeDialogSlot();
    void OnBtnSaveClick();
    void OnDetailPageClick();
    void OnEditPageClick();
    void OnBtnChangeHeadClick();
    void OnAddPinFinish();
    void OnDelPicFinish();
    void OnBtnModifyStrangerClick();
    void On_Req_Failed_Slot(int msgType);
    void RepeatVisitor_rspSlot(QJsonObject reply);

signals:
    void SaveFinshed(KvRepeatVisitorsObj *visitor);

private:
    void buildForm();
    void init();
    void CreateConnect();
    bool send(const QJsonObject &request, const QString &path);
    void refillStrips();

    QPointer<DeviceIteminfo> m_pDevice;
    KvRepeatVisitorsObj *m_pVisitor = nullptr;
    QJsonObject m_jsonSnaped;
    QJsonObject m_jsonMatched;
    QList<QJsonObject> m_listExtraFaces;
    qint64 m_nAddGroupId = -1;
    int m_nSaveMode = -1;
};
