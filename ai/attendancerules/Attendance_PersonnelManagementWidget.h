#pragma once
// The personnel page: the faces of a recorder's face groups as the persons
// attendance counts, in the shared person model, which keeps the stored
// persons of that device in step. Rows can be edited (face dialog), deleted
// on the device, given fill-in checks, and exported.
#include "KvCoalescedCall.h"
#include "kvButtonCellDelegate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QWidget>

class DeviceIteminfo;
class KvEquipmentHeadView;
class KvPersonManagementModel;
class KvXPComboBox;
class QPushButton;
class QTableView;
class SSPushButton;

class KvPersonnelManagementDelegate : public kvButtonCellDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonColumn = 8;
    static constexpr int kButtons = 3;
    explicit KvPersonnelManagementDelegate(QObject *parent = nullptr);
    ~KvPersonnelManagementDelegate() override;

    // Button k (0 edit, 1 fill-in checks, 2 delete) of a cell.
    static QRect buttonRect(const QRect &cell, int k);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int OperateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

signals:
    void ModifyInfo(int row);
    void deleteInfo(int row);
    void RemoteInfo(int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    SSPushButton *m_buttons[kButtons] = {};
    int m_result = 0;
    int m_mouseState = 0;
    QPoint m_mousePos;
};

class Attendance_PersonnelManagementWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMsgType = 102;
    explicit Attendance_PersonnelManagementWidget(QWidget *parent = nullptr);
    ~Attendance_PersonnelManagementWidget() override;

    void quickOpenSelectDev(DeviceIteminfo *device);
    void GetFaceInfos(const QJsonArray &faceIds);
    void GetFaceInfo(qint64 faceId);
    DeviceIteminfo *currentDevice() const { return m_curDev; }

    KvXPComboBox *comDevList = nullptr;
    QPushButton *btnObtain = nullptr;
    QPushButton *btnExport = nullptr;
    QTableView *PersonTable = nullptr;

public slots:
    void ModifyInfo(int row);
    void deleteInfo(int row);
    void FillCheckSetting(int row);
    void RecvDevFaceInfo();
    void Personnel_rspSlot(const QJsonObject &reply);
    void ParsePersonnelObj_GetAddedFacesId(const QJsonObject &data);
    void ParsePersonnelObj_GetAddedFaceById(const QJsonObject &data);
    void ParsePersonnelObj_GetAddedFacesById(const QJsonObject &data);
    void ParsePersonnelObj_RemoveFace(const QJsonObject &data);
    void updataDevLogin(quint64 id = 0);
    void exportFaceInfo();
    void OnSwitchDevslot(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Init();
    void Createconnect();
    void fillDevices();
    // A device's connection changed: the list follows within the window, the
    // current device's going off line at once.
    void connectStatusChanged(quint64 id);
    // The chosen device's entry, else the bound device's, becomes current.
    void chooseCurrentEntry();
    void bindDevice(DeviceIteminfo *device);
    bool sendFaceIdsRequest();
    // Clears the persons and asks the chosen device for them again; false
    // when nothing was sent.
    bool reloadFaces();

    KvPersonManagementModel *m_personModel = nullptr;
    KvEquipmentHeadView *m_headView = nullptr;
    KvPersonnelManagementDelegate *m_delegate = nullptr;
    QJsonArray m_faceIds;
    DeviceIteminfo *m_curDev = nullptr;
    quint64 m_curDevId = 0;
    // The device list follows the devices' connection changes: a site's
    // burst of them rebuilds it at once and once per window after.
    static constexpr int kStatusWindowMs = 1000;
    KvCoalescedCall m_statusRebuild{kStatusWindowMs, [this] { updataDevLogin(); }};
};
