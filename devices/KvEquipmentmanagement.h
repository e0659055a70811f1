#pragma once
// The device management page: a tab widget with the device table, the
// online (LAN) devices, the groups, the custom groups and, in the TRAVEK
// edition, the device health. Tabs whose contents come with later parts of
// the client are made by creators installed at start-up, and stay empty
// until then.
#include <QWidget>
#include <functional>

class DeviceIteminfo;
class KvEquipmentModel;
class QGridLayout;
class QTabWidget;
class widget_device_group;
class widget_device_table;

class KvEquipmentmanagement : public QWidget {
    Q_OBJECT
public:
    // Tabs made by creators of other parts of the client.
    enum Tab {
        OnlineTab = 1,
        CustomGroupTab = 2,
        HealthTab = 3,
    };
    using TabCreator = std::function<QWidget *(QWidget *parent)>;
    static void setTabCreator(Tab tab, TabCreator creator);
    // Opens the live view with a device (null: the live view decides); the
    // shell installs it.
    static void setLiveViewOpener(std::function<void(DeviceIteminfo *)> opener);

    // The model is the registry's device model unless one is given.
    explicit KvEquipmentmanagement(QWidget *parent = nullptr, KvEquipmentModel *model = nullptr);
    ~KvEquipmentmanagement() override;

    // Entry from the start-up wizard: true searches the local network on the
    // online tab, false opens the add dialog of the device table.
    void OpenWizard(bool search);

    QTabWidget *tabWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    widget_device_table *deviceTable() const { return m_deviceTable; }
    QWidget *onlineDevices() const { return m_onlineDevices; }
    widget_device_group *groups() const { return m_groups; }
    QWidget *customGroups() const { return m_customGroups; }
    QWidget *deviceHealth() const { return m_deviceHealth; }

public slots:
    void AddOnlineDeviceRespone();
    void OpenMainview(DeviceIteminfo *device);

private:
    static QWidget *createTab(Tab tab, QWidget *parent);

    widget_device_table *m_deviceTable = nullptr;
    QWidget *m_onlineDevices = nullptr;
    widget_device_group *m_groups = nullptr;
    QWidget *m_customGroups = nullptr;
    QWidget *m_deviceHealth = nullptr;
};
