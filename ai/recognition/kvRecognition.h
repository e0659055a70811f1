#pragma once
// The recognition configuration page: a column of page buttons, the list of
// devices that suit the page shown and the pages themselves. The face group
// and plate group pages read, add, rename, switch, save and delete the
// chosen device's groups over its HTTP interface.
#include "DeviceIteminfo.h"
#include "KvCoalescedCall.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class KvFaceGroupsConfigModel;
class KvFaceGroupsDelegate;
class KvFaceLpdDataBaseWidget;
class KvFaceModelConfiguration;
class KvAlarmConfigBtn;
class KvClientSvgPushBtn;
class KvFaceConfigDelegate;
class KvFaceConfigModel;
class kvFaceConfigurationDelegate;
class QAbstractItemModel;
class QLabel;
class QLineEdit;
struct Configuration;
class QTabWidget;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTableView;

class kvRecognition : public QWidget {
    Q_OBJECT
public:
    enum Page { ModelPage = 0, GroupPage = 1, DataBasePage = 2, PlatePage = 3 };
    // Face records of a device's face list are shown this many to a page.
    static constexpr int kFacePageSize = 20;

    explicit kvRecognition(QWidget *parent = nullptr);
    ~kvRecognition() override;

    DeviceIteminfo *selectedDevice() const { return m_pSelDev; }
    QListWidget *deviceList() const { return m_pListGroup; }
    QPushButton *pageButton(int page) const { return m_pageButtons[page]; }
    QTableView *faceView() const { return m_pFaceView; }
    QTableView *plateView() const { return m_LPView; }
    KvFaceGroupsConfigModel *faceGroupsModel() const { return m_pFaceGroupsModel; }
    KvFaceGroupsConfigModel *plateGroupsModel() const { return m_pLPGroupsModel; }
    KvFaceGroupsDelegate *faceGroupsDelegate() const { return m_pFaceGroupsDelegate; }
    KvFaceGroupsDelegate *plateGroupsDelegate() const { return m_pLPGroupsDelegate; }
    KvFaceLpdDataBaseWidget *faceDataBasePage() const { return m_pFaceDataBaseWidget; }
    KvFaceLpdDataBaseWidget *plateDataBasePage() const { return m_pLPDataBaseWidget; }
    int currentPage() const;

    KvFaceModelConfiguration *modelTable() const { return m_pModelConfiguration; }
    kvFaceConfigurationDelegate *modelDelegate() const { return m_pModelDelegate; }
    QTableView *modelView() const { return m_pModelView; }

    QPushButton *m_pBtnModelSave = nullptr;
    QPushButton *m_pBtnModelRefresh = nullptr;
    QLabel *m_plabAutoSelect = nullptr;
    KvAlarmConfigBtn *m_pBtnAutoSelect = nullptr;
    QPushButton *m_pBtnAdd = nullptr;
    QPushButton *m_pBtnSaveGroupInfo = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QPushButton *m_addLPBtn = nullptr;
    QPushButton *m_saveLPBtn = nullptr;
    QPushButton *m_refreshLPBtn = nullptr;

    // The face list of a device: its paging row under the face groups table
    // (hidden until a page of records is shown) and what the last listing
    // and page brought.
    KvClientSvgPushBtn *m_pBtnFirst = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    QLineEdit *m_pLinePage = nullptr;
    QLabel *m_pLabPage = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;
    int m_nFaceIdCount = -1;
    QJsonArray m_faceIdArray;
    QList<QJsonObject> m_pageFaceList;
    KvFaceConfigModel *faceConfigModel() const { return m_pFaceConfigModel; }
    KvFaceConfigDelegate *faceConfigDelegate() const { return m_pFaceConfigDelegate; }
    // The device list the backup rows are numbered in; not set by the page.
    QAbstractItemModel *m_pDevListModel = nullptr;
    DeviceIteminfo *downloadDevice() const { return m_pDownloadDev; }

    void HidePageBtn(bool hide);
    void getPicReq();
    void GetSelObjs(QList<QJsonObject> &out) const;
    DeviceIteminfo *getSelDeviceInfo(int row) const;
    static void ClearTableFocus(QTableView *view);

signals:
    void headerViewStateChange(int state);

public slots:
    void updataDevLogin(quint64 id = 0);
    void OnBtnModelRefreshClick();
    void OnBtnRefreshClick();
    void OnBtnLPRefreshClick();
    void StartAddInfo();
    void OnBtnSaveClick();
    void OnSingleClicked(QListWidgetItem *item);
    void showPage(int page);
    void recHttpResp(int type, QJsonObject reply, int status);
    void AddFaceGroupforDev();
    void SaveFaceGroupInfo();
    void GetFaceGroupsInfo();
    void DeleteFaceGroupInfo(int id);
    void AddLPGroupforDev();
    void SaveLPGroupInfo();
    void DeleteLPGroupInfo(int id);
    void EditFGroupFace(int id, const QString &name);
    void editPlateGroup(int id, const QString &name);
    void GetLPGroupsInfo();
    void headerCheckBoxRsp();
    void tableItemChangedRsp(int);
    // The face list of the chosen device.
    void OnFaceConfigFaceReq(QJsonObject reply);
    void OnGetFaceIdOk();
    void OnGetPicFinish();
    void OnPageBtnClick();
    void OnBtnAddClick();
    void OnEditInfo(int row);
    void OnBtnDeleteClick();
    void OnDelInfo(int row);
    // Backup of a device's face database.
    void OnUploadData(int row);
    void OnDownloadData(int row);
    void QueryFacePicslot(QJsonObject reply);

private:
    void init();
    void CreateConnect();
    QWidget *makeGroupPage(QTableView *&view, QPushButton *&add, QPushButton *&save, QPushButton *&refresh);
    void setupGroupView(QTableView *view, KvFaceGroupsConfigModel *model, KvFaceGroupsDelegate *delegate);
    void setbuttonUpdata(QWidget *button, bool selected);
    void selectDevice(DeviceIteminfo *device);
    bool qualifies(DeviceIteminfo *device, int page) const;
    // The guards of a request: 474 without a device, 1199 when it is not
    // logged in or offline. stopWait also ends the waiting dialog.
    bool deviceReady(bool stopWait);
    bool post(const QString &path, const QJsonObject &data, int type, bool startWait = true);
    void openSwitches(QTableView *view, int rows);
    bool confirmDelete();
    void readGroupsReply(const QJsonObject &reply, bool plates);
    void addGroupsReply(const QJsonObject &reply, bool plates);
    void deleteGroupsReply(const QJsonObject &reply, bool plates);
    void analyzeGetFaceModel(const QJsonObject &reply);
    void analyzeSetFaceModel(const QJsonObject &reply);
    void clearModelRows();
    QWidget *makeModelPage();
    void analyzeSaveFaceGroups(const QJsonObject &reply);
    void analyzeSaveLPGroups(const QJsonObject &reply);
    QWidget *makeFacePager(QWidget *page);
    void runFaceDevicesDialog(const QList<QJsonObject> &faces);
    void afterFaceDialog(int result, bool devicesDialog);
    int facePageCount() const;

    QPointer<DeviceIteminfo> m_pSelDev;
    KvFaceModelConfiguration *m_pModelConfiguration = nullptr;
    kvFaceConfigurationDelegate *m_pModelDelegate = nullptr;
    QList<Configuration *> m_modelRows;
    QTableView *m_pModelView = nullptr;
    KvFaceGroupsConfigModel *m_pFaceGroupsModel = nullptr;
    KvFaceGroupsDelegate *m_pFaceGroupsDelegate = nullptr;
    KvFaceGroupsConfigModel *m_pLPGroupsModel = nullptr;
    KvFaceGroupsDelegate *m_pLPGroupsDelegate = nullptr;
    int m_nLPBatchOffset = 0;
    bool m_bQuietRefresh = false;
    KvFaceConfigModel *m_pFaceConfigModel = nullptr;
    KvFaceConfigDelegate *m_pFaceConfigDelegate = nullptr;
    QPointer<DeviceIteminfo> m_pDownloadDev;

    QPushButton *m_pageButtons[4] = {};
    QListWidget *m_pListGroup = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QTableView *m_pFaceView = nullptr;
    QTableView *m_LPView = nullptr;
    QTabWidget *m_pDataBaseTab = nullptr;
    KvFaceLpdDataBaseWidget *m_pFaceDataBaseWidget = nullptr;
    KvFaceLpdDataBaseWidget *m_pLPDataBaseWidget = nullptr;
    // The device list follows the devices' connection changes: a site's
    // burst of them rebuilds it at once and once per window after.
    static constexpr int kStatusWindowMs = 1000;
    KvCoalescedCall m_statusRebuild{kStatusWindowMs, [this] { updataDevLogin(); }};
};
