#pragma once
// Picks a camera node and a target node (switch or recorder) of the topology
// map; for a recorder asks whether it records that camera.
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QList>

class DeviceIteminfo;
class KvXPComboBox;
class QLabel;
class QPushButton;
class kvRectItem;

class kvShowPath : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kChannelsMsg = 182;
    static constexpr int kQueryTimeoutSec = 20;

    explicit kvShowPath(QWidget *parent = nullptr);

    void setSelectDevice(QList<kvRectItem *> nodes);
    bool getshowAnimationStatus() const { return m_bShowAnimation; }
    void getDevChInfo(DeviceIteminfo *device);
    KvXPComboBox *cameraBox() const { return m_pComIPCDevice; }
    KvXPComboBox *targetBox() const { return m_pComNVRDevice; }
    QPushButton *okButton() const { return m_pBtnOk; }

    kvRectItem *m_pIpcItem = nullptr;
    kvRectItem *m_pDstItem = nullptr;

public slots:
    void onOkclicked();
    void onCancelclicked();
    void getDevChannInfo(int msgType, QJsonObject reply, int status);

private:
    QLabel *m_pLabIPCDevice = nullptr;
    KvXPComboBox *m_pComIPCDevice = nullptr;
    QLabel *m_pLabNVRDevice = nullptr;
    KvXPComboBox *m_pComNVRDevice = nullptr;
    QPushButton *m_pBtnOk = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
    QList<kvRectItem *> m_listIpcItem;
    QList<kvRectItem *> m_listDstItem;
    bool m_bShowAnimation = true;
};
