#pragma once
// A group node: the two roots, a device's group, a custom group, or a device
// of the channel-adding source tree and the face device tree.
#include "KvDbRecords.h"
#include "kvItemData.h"

#include <QIcon>

class DeviceIteminfo;

class kvGroupData : public kvItemData, public KvGroupRecord {
    Q_OBJECT
public:
    explicit kvGroupData(QObject *parent = nullptr);
    ~kvGroupData() override;

    quint64 getID() const override { return m_id; }
    void setID(quint64 id) override { m_id = id; }
    QString itemName() const override { return m_name; }
    void setTreeItemName(const QString &name) override { m_name = name; }

    quint64 getParentID() const { return m_parentId; }
    void setParentID(quint64 id) { m_parentId = id; }
    int getGroupType() const { return m_groupType; }
    void setGroupType(int type) { m_groupType = type; }
    // 0 online, 1 offline.
    int getStatus() const { return m_status; }
    void setStatus(int status) { m_status = status; }

    bool isOnline() const override;
    QIcon icon(int role) override;
    QIcon ficon() override;
    QString color() const override;
    bool compare(const QRegExp &pattern, int kind) override;
    bool showGroupEnable(const QRegExp &pattern, int kind, bool usePattern);

    void setLocalPbGropData(const kvGroupData *source);
    // The device whose own group this is, or null.
    DeviceIteminfo *getDevice() const;
    bool isSwitchDevGroup() const;
    bool isIPSpeakerDevGroup() const;
    bool isInitialDevGroup() const;
    bool isCustomGroup() const;
    bool isChildAllOffline() const;
    bool isIPSpeakerChildChHaveSel() const;

    // Abilities copied from the device.
    bool faceCapable = false;
    bool humanVehicleCapable = false;
    bool heatMapCapable = false;
    bool crossCountCapable = false;
    // Set by the device object and read by the tree filters: its login
    // information has arrived over the HTTP API (cleared at logout); it is a
    // single camera of the line's own protocol that logged in.
    bool loginInfoKnown = false;
    bool lineDeviceLoggedIn = false;
    bool plateCapable = false;
    // Set by the live view page to show or hide the group's channels.
    bool channelsShown = true;

private:
    QIcon m_icon;
    int m_status = 1;
};
