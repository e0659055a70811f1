#pragma once
// The background check of the stored ONVIF cameras: every 30 s a LAN search
// of kind 3; a stored ONVIF device that answered but is logged out logs in
// again; one that is logged in but did not answer (and has no live channel)
// gets a plain TCP probe to its address and port, and a probe not connected
// by the next step logs it out and in again. Off until OpenOnvifSearchTime.
// The device model's check (the model itself keeps none), kept beside the
// online tab whose search it yields to and which stops a running search of it.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class DevinceInfo;
class DeviceIteminfo;
class KvEquipmentModel;
class QTcpSocket;
class QTimer;
class Widget_Device_Online;
class searchBase;

class KvOnlineOnvifCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 30000;
    static constexpr int kOnvifFactoryType = 3;
    static constexpr quint32 kOnvifSearchKind = 3;

    explicit KvOnlineOnvifCheck(KvEquipmentModel *devices, QObject *parent = nullptr);
    ~KvOnlineOnvifCheck() override;

    // The check of the program (the last one made), or null.
    static KvOnlineOnvifCheck *current();

    void OpenOnvifSearchTime();
    void startOnvifSearch();
    void stopOnvifSearch();
    // A due search waits while this tab searches.
    void setOnlinePage(Widget_Device_Online *page) { m_onlinePage = page; }

    bool isOn() const { return m_onvifCheckOn; }
    bool searchFinished() const { return m_searchFinished; }
    bool probePending() const { return m_probePending; }
    const QTimer *timer() const { return m_onvifTimer; }
    int probeCount() const { return int(m_probeSockets.size()); }
    int foundCount() const { return int(m_onlineDevList.size()); }
    const DevinceInfo *found(int i) const { return m_onlineDevList.at(std::size_t(i)).get(); }
    const QStringList &oemTypes() const { return m_oemTypeList; }

public slots:
    void OnlineOnvifDev();

signals:
    void sendTimeout();

protected:
    void customEvent(QEvent *event) override;

private:
    void searchOnlineDev();
    bool createDevInfolist(DevinceInfo *record);
    void finishOnvifSearchDev();
    void clearProbes();
    // A device removed from the model is probed no longer: the next step
    // would log it in again in the background.
    void dropProbe(qulonglong deviceId);

    KvEquipmentModel *m_devices;
    QPointer<Widget_Device_Online> m_onlinePage;
    QTimer *m_onvifTimer = nullptr;
    bool m_onvifCheckOn = false;
    searchBase *m_searchHandle = nullptr;
    bool m_searchFinished = true;
    QStringList m_oemTypeList;
    int m_oemTypeIndex = 0;
    std::vector<std::unique_ptr<DevinceInfo>> m_onlineDevList;
    std::map<DeviceIteminfo *, QTcpSocket *> m_probeSockets;
    QTcpSocket *m_probeSocket = nullptr;
    bool m_probePending = false;
};
