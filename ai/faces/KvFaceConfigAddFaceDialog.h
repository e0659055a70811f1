#pragma once
// Enters or edits one person of a device's face library (fields, picture,
// additional pictures, group) and writes the face to every checked device:
// the group is found by name on each device, made there when missing, then
// the face is added, or modified on the device it was opened from.
#include "Widget_DialogBase.h"
#include "kvPicSelwidget.h"

#include <QJsonObject>
#include <QList>
#include <QMap>

class DeviceIteminfo;
class KvApplyToDeviceModel;
class KvFacePicWidget;
class KvXPComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
struct ApplyToDevice;

class KvFaceConfigAddFaceDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    KvFaceConfigAddFaceDialog(QWidget *parent, DeviceIteminfo *device);
    ~KvFaceConfigAddFaceDialog() override;

    void setTablehide();
    QJsonObject getFaceObject() const { return m_lastFace; }
    void initDataByObj(const QJsonObject &face);

    void getSelDevice(QList<ApplyToDevice *> &out) const;
    void getSelDeviceInfoByTable(QList<DeviceIteminfo *> &out) const;
    qint64 IsHaveGroup(const QMap<qint64, QJsonObject> &groups) const;
    QString GetGroupName(DeviceIteminfo *device, qint64 id) const;
    bool AddGroupReq(DeviceIteminfo *device);
    bool AddFaceInfoReq(DeviceIteminfo *device, qint64 groupId);

    QLineEdit *nameEdit() const { return m_pLineNameEditPage; }
    QLineEdit *ageEdit() const { return m_pLineAgeEditPage; }
    QLineEdit *phoneEdit() const { return m_pLinePhoneNumEditPage; }
    KvXPComboBox *groupCombo() const { return m_pComboxGroup; }
    QTableView *deviceTable() const { return m_pTableDev; }
    QPushButton *saveButton() const { return m_pBtnSaveEditPage; }
    const QJsonObject &newPicture() const { return m_newPicture; }
    const QJsonObject &editedFace() const { return m_face; }
    const QList<QJsonObject> &extraFaceList() const { return m_extraFaces; }
    // Takes a chosen picture as the face picture (what the picture choice does).
    void takePicture(const QString &image1);

    int m_nEditMode = -1;

public slots:
    void OnBtnChangeHeadClick();
    void OnBtnSaveClick();
    void headerCheckBoxRsp();
    void tableItemChangedRsp(int state);
    void OnAddPinFinish();
    void OnDelPicFinish();
    void OngetExtraFinish(QJsonObject data);
    void OnSearchFail(int msgType);
    void FaceConfigAddFaceDialogSlot(QJsonObject reply, DeviceIteminfo *device);
    void OnAddGroupFinish(QJsonObject data, DeviceIteminfo *device);
    void OnFaceConfigFaceReq(QJsonObject data, QObject *device);
    void OnAddFaceFinish(int result, DeviceIteminfo *device);

signals:
    void headerViewStateChange(int state);

private:
    void buildForm();
    void init();
    void CreateConnect();
    bool selPicByLocal(QList<QJsonObject> &out);
    bool selPicByDevCapture(QList<QJsonObject> &out);
    QJsonObject formRecord(qint64 groupId, bool modify) const;

    DeviceIteminfo *m_pDev = nullptr;
    bool m_tableHidden = false;
    QJsonObject m_face;
    QJsonObject m_newPicture;
    QJsonObject m_lastFace;
    QList<QJsonObject> m_extraFaces;
    KvApplyToDeviceModel *m_model = nullptr;
    QCheckBox *m_pHeaderChk = nullptr;

    QLabel *m_pLabAddGroup = nullptr;
    KvXPComboBox *m_pComboxGroup = nullptr;
    QLineEdit *m_pLineNameEditPage = nullptr;
    KvXPComboBox *m_pComboSexEditPage = nullptr;
    QLineEdit *m_pLineAgeEditPage = nullptr;
    QLineEdit *m_pLineCountryEditPage = nullptr;
    QLineEdit *m_pLineNationalityEditPage = nullptr;
    QLineEdit *m_pLineNativePlaceEditPage = nullptr;
    QLineEdit *m_pLineIdCodeEditPage = nullptr;
    QLineEdit *m_pLineOccupationEditPage = nullptr;
    QLineEdit *m_pLinePhoneNumEditPage = nullptr;
    QLineEdit *m_pLineEmailEditPage = nullptr;
    QLineEdit *m_pLineResidenceEditPage = nullptr;
    QLineEdit *m_pLineRemarkEditPage = nullptr;
    KvFacePicWidget *m_PicWidEditPage = nullptr;
    QPushButton *m_pBtnChangeHead = nullptr;
    QLabel *m_pLabAdditionalEditPage = nullptr;
    kvPicSelwidget *m_pAddPicEditPage = nullptr;
    QLabel *m_pLabApply = nullptr;
    QTableView *m_pTableDev = nullptr;
    QPushButton *m_pBtnSaveEditPage = nullptr;
};
