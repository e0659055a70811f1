#pragma once
// The drawn front of a PoE switch. Device mode: each port's live state from
// the switch event model (green online, red alarm, gray otherwise), redrawn
// when the switch reports new port states. VLAN mode (16-port model only):
// which ports belong to the VLAN being edited (gray no, green tagged, blue
// untagged) with each port's PVID, changed by clicks.
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "kvVlanRecords.h"

class DeviceIteminfo;

struct SwitchPortStruct {
    int portState = 0; // 0 not a member, 2 tagged member, 4 untagged member
    int portIndex = 0; // port number - 1
    QRect hitRect;     // null until first painted
    int portPvid = 0;
    bool isTagged = false;
    int savedPvid = 0;
};

class kvSwitchDevSimulation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLayout4 = 0;
    static constexpr int kLayout8 = 1;
    static constexpr int kLayout16 = 2;
    static constexpr int kVlanPorts = 18;
    static constexpr int kClickTagged = 2;
    static constexpr int kClickUntagged = 4;

    explicit kvSwitchDevSimulation(QWidget *parent = nullptr);
    ~kvSwitchDevSimulation() override;

    void setCurSwitch(int layout) { m_layout = layout; }
    int curSwitch() const { return m_layout; }
    void setCurDev(DeviceIteminfo *device);
    void setCurStatus(const QList<int> &) { update(); }
    void setVlanData(const QJsonArray &vlanList, const QJsonArray &pvidList);
    void setCurVlan(const VlanStruct &vlan);
    QJsonArray getVlanData();
    QJsonArray getPVIDlist() const { return m_pvidList; }
    bool isVlanMode() const { return m_vlanMode; }
    const QList<SwitchPortStruct> &ports() const { return m_ports; }

    // Where a port is drawn in device mode; null for a layout that draws nothing.
    static QRect devicePortRect(int layout, int port, bool poe);
    // The switch picture's target rectangle of a layout.
    static QRect switchRect(int layout);
    // The hit rectangle of VLAN position 0..17 (16-port model).
    static QRect vlanPortRect(int position);
    // Image names of a device-mode value and of a VLAN-mode port state.
    static QString setCurNetStatus(int value);
    static QString setCurVlanStatus(int state);

public slots:
    void setUnTaggedClicked(bool untagged) { m_clickMode = untagged ? kClickUntagged : kClickTagged; }
    void updateUI() { update(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setDevStatus(QPainter &painter);
    void setVlanStatus(QPainter &painter);
    static void drawPicture(QPainter &painter, const QString &name, const QRectF &target);

    int m_layout = kLayout8;
    QPointer<DeviceIteminfo> m_device;
    bool m_vlanMode = false;
    int m_clickMode = kClickUntagged;
    VlanStruct m_curVlan;
    QList<SwitchPortStruct> m_ports;
    QJsonArray m_vlanList;
    QJsonArray m_pvidList;
};
