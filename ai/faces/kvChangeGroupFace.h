#pragma once
// The editor of one face group on one device: the group's faces page by
// page (28 a page) as picture tiles with change, delete and move actions,
// a form for the face last clicked with its alarm channels, voice prompts
// and additional pictures, the apply-to-devices table and Save; imports from
// a picture, a CSV list, device snapshots and a folder (in paced batches of
// 28), the export of the checked faces and the import template copy.
#include "Widget_DialogBase.h"
#include "kvPicSelwidget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class DeviceIteminfo;
class KvApplyToDeviceDelegate;
class KvApplyToDeviceModel;
class KvClientSvgPushBtn;
class KvSearchPicWidget;
class KvXPComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class kvFaceConfigWidget;
struct ApplyToDevice;

class kvChangeGroupFace : public Widget_DialogBase {
    Q_OBJECT
public:
    kvChangeGroupFace(QWidget *parent, DeviceIteminfo *device);
    ~kvChangeGroupFace() override;

    void setGroupId(int groupId, QWidget *waitOver);
    void setVisibleAdd(bool visible);
    void getGrpAllFace();
    void updatePageCountRsp(int total);
    void AddPicSerach(const QList<QJsonObject> &faces, const QList<qint64> &ids);
    void analyzeSearchFaces(const QJsonObject &reply, int status);
    void analyzeGetByIndex(const QJsonObject &reply, int status);
    void analyzeGetById(const QJsonObject &reply, int status);
    void analyzeRemoveFace(const QJsonObject &reply);
    void analyzeMoveToFace(const QJsonObject &reply);

    // Save (shared sequence of the add-face forms).
    void getSelDevice(QList<ApplyToDevice *> &out) const;
    void getSelDeviceInfoByTable(QList<DeviceIteminfo *> &out) const;
    qint64 IsHaveGroup(const QMap<qint64, QJsonObject> &groups) const;
    QString GetGroupName(DeviceIteminfo *device, qint64 id) const;
    bool AddGroupReq(DeviceIteminfo *device);
    bool AddFaceInfoReq(DeviceIteminfo *device, qint64 groupId);
    void OnAddGroupFinish(const QJsonObject &data, DeviceIteminfo *device);
    void OnFaceConfigFaceReq(const QJsonObject &data, QObject *device);
    void OnAddFaceFinish(int result, DeviceIteminfo *device);
    void getFaceDetails();
    QJsonArray getGroupChn() const;

    // Imports.
    void addImportDev(const QList<QStringList> &rows);
    void addImportObj(const QJsonObject &request);
    void batchAddPic();

    // State read by tests and the opener.
    int groupId() const { return m_nGroupId; }
    int totalFaces() const { return m_nTotalFaces; }
    int currentPage() const { return m_nCurPage; }
    int pageCount() const { return m_nPageCount; }
    int selectedCount() const { return m_nSelCount; }
    const QList<QJsonObject> &pageFaces() const { return m_pageFaces; }
    const QList<qint64> &pageFaceIds() const { return m_pageFaceIds; }
    const QList<QJsonObject> &selectedFaces() const { return m_selFaces; }
    const QJsonObject &currentFace() const { return m_curFace; }
    const QStringList &pendingPictures() const { return m_pendingPics; }
    QJsonArray chnAlarm() const { return m_chnAlarm; }
    KvSearchPicWidget *pictures() const { return m_picWidget; }
    QLineEdit *pageEdit() const { return m_pEditPage; }
    QLabel *pageLabel() const { return m_pLabPage; }
    QCheckBox *selectAllBox() const { return m_pChkAll; }
    QLineEdit *nameEdit() const { return m_pLineName; }
    QLineEdit *ageEdit() const { return m_pLineAge; }
    KvXPComboBox *sexCombo() const { return m_pComboSexEditPage; }
    KvXPComboBox *groupCombo() const { return m_pComGroup; }
    QTableView *deviceTable() const { return m_pTableDev; }
    QCheckBox *headerBox() const { return m_pHeaderChk; }
    kvFaceConfigWidget *facePicture() const { return m_PicWidEditPage; }
    kvPicSelwidget *extraStrip() const { return m_pAddPicEditPage; }
    QPushButton *button(const QString &objectName) const;
    QWidget *alarmButton() const;
    QWidget *promptsButton() const;

    int m_nEditMode = 1;
    QString m_lastImportPath;
    QList<QJsonObject> m_extraFaces;

public slots:
    void recHttpResp(int msgType, QJsonObject reply, int status);
    void OnPageBtnClick();
    void OnAddBtnClick();
    void OnDeleteBtnClick();
    void OnRefreshBtnClick();
    void OnImportBtnClick();
    void OnExportBtnClick();
    void OnDownTempBtnClick();
    void OnImportLocalPic();
    void OnImportLocalDir();
    void getRemotePicSLOT();
    void selPicObjSlot(QJsonObject face);
    void chkPicObjSlot(int state, QJsonObject face);
    void ChangeFaceInfoSlot(QJsonObject face);
    void DeleteFaceInfoSlot(QJsonObject face);
    void MoveToFaceInfoSlot(QJsonObject face);
    void setSelAllChkBoxStatus(int state);
    void OnAddPinFinish();
    void OnDelPicFinish();
    void OnBtnSaveClick();
    void getLocalPicSLOT();
    void initDataByObj(QJsonObject face);
    void FaceConfigAddFaceDialogSlot(QJsonObject reply, DeviceIteminfo *device);
    void OnSearchFail(int msgType);
    void tableItemChangedRsp(int state);
    void headerCheckBoxRsp();
    void VoicePrompts();
    void ShowChannelList();
    void OngetExtraFinish(const QJsonObject &data);
    Q_INVOKABLE QJsonObject BulkAddInit();

signals:
    void headerViewStateChange(int state);
    void sendwidgetPromptsRes(int type, QJsonObject obj, int res);
    void raiseFGwidget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void init();
    void CreateConnect();
    bool postPlain(const QString &path, const QJsonObject &body, int msgType);
    void clearAndReload(bool clearForm);
    void importPicture(const QByteArray &bytes, const QString &name, const QString &age, int sex, bool simple);
    QJsonObject formRecord(qint64 groupId, bool modify) const;
    void showPerson(const QJsonObject &face, int sexIndex);

    DeviceIteminfo *m_pDev = nullptr;
    int m_nGroupId = 0;
    int m_nTotalFaces = 0;
    int m_nSelCount = 0;
    int m_nCurPage = 0;
    int m_nPageCount = 0;
    QList<qint64> m_pageFaceIds;
    QList<QJsonObject> m_pageFaces;
    QList<QJsonObject> m_selFaces;
    QJsonObject m_curFace;
    QJsonArray m_chnAlarm;
    QJsonArray m_voicePromptsChn;
    QJsonArray m_voicePromptsSel;
    QJsonArray m_voicePromptsTm;
    QStringList m_pendingPics;

    QCheckBox *m_pHeaderChk = nullptr;
    KvApplyToDeviceModel *m_pApplyModel = nullptr;
    KvSearchPicWidget *m_picWidget = nullptr;
    QCheckBox *m_pChkAll = nullptr;
    QPushButton *m_pBtnAdd = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QPushButton *m_pBtnDelete = nullptr;
    QPushButton *m_pBtnImport = nullptr;
    QPushButton *m_pBtnExport = nullptr;
    QPushButton *m_pBtnDownTemp = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    KvClientSvgPushBtn *m_pBtnFirst = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;
    QLineEdit *m_pEditPage = nullptr;
    QLabel *m_pLabPage = nullptr;
    QLabel *m_labInformation = nullptr;
    QLabel *m_pLabGroup = nullptr;
    KvXPComboBox *m_pComGroup = nullptr;
    QLineEdit *m_pLineName = nullptr;
    KvXPComboBox *m_pComboSexEditPage = nullptr;
    QLineEdit *m_pLineAge = nullptr;
    QLineEdit *m_pLineCountry = nullptr;
    QLineEdit *m_pLineNation = nullptr;
    QLineEdit *m_pLineNative = nullptr;
    kvFaceConfigWidget *m_PicWidEditPage = nullptr;
    QLabel *m_labAlarm = nullptr;
    QLabel *m_LabPrompts = nullptr;
    KvClientSvgPushBtn *m_AlarmChannelbtn = nullptr;
    KvClientSvgPushBtn *m_PromptsBtn = nullptr;
    QLineEdit *m_pLineIDcode = nullptr;
    QLineEdit *m_pLineOccupation = nullptr;
    QLineEdit *m_pLinePhone = nullptr;
    QLineEdit *m_pLineEmail = nullptr;
    QLineEdit *m_pLineResidence = nullptr;
    QTextEdit *m_pTextRemark = nullptr;
    QLabel *m_pLabAddFace = nullptr;
    kvPicSelwidget *m_pAddPicEditPage = nullptr;
    QLabel *m_pLabSynctoDev = nullptr;
    QTableView *m_pTableDev = nullptr;
    QList<QLabel *> m_fieldLabels;
};
