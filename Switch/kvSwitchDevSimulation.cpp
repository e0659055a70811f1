#include "kvSwitchDevSimulation.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvEventHandlingModel.h"
#include "Model_ServiceLocator.h"

#include <QImage>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kIdNoVlanId = 2479;
constexpr int kPanelMsgMs = 3000;
constexpr int kPortW = 62;
constexpr int kPortH = 52;
constexpr int kPort16H = 50;

// Colour drawn where a theme picture is missing, so the state stays visible.
QColor fallbackColour(const QString &name)
{
    if (name.endsWith(QLatin1String("Green")))
        return QColor(0x2e, 0xb8, 0x5c);
    if (name.endsWith(QLatin1String("Red")))
        return QColor(0xe0, 0x30, 0x30);
    if (name.endsWith(QLatin1String("Yellow")))
        return QColor(0xe8, 0xc0, 0x20);
    if (name.endsWith(QLatin1String("Blue")))
        return QColor(0x30, 0x70, 0xe0);
    if (name.endsWith(QLatin1String("Gray")))
        return QColor(0x90, 0x90, 0x90);
    return QColor(0x30, 0x34, 0x3c); // the switch body
}
} // namespace

kvSwitchDevSimulation::kvSwitchDevSimulation(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvSwitchDevSimulation"));
    setWindowTitle(tr("Form"));
    resize(563, 140);
}

kvSwitchDevSimulation::~kvSwitchDevSimulation() = default;

void kvSwitchDevSimulation::setCurDev(DeviceIteminfo *device)
{
    if (m_device)
        disconnect(m_device, &DeviceIteminfo::updateSwitchPortStatus, this, &kvSwitchDevSimulation::updateUI);
    m_device = device;
    if (device)
        connect(device, &DeviceIteminfo::updateSwitchPortStatus, this, &kvSwitchDevSimulation::updateUI,
                Qt::UniqueConnection);
}

QRect kvSwitchDevSimulation::switchRect(int layout)
{
    switch (layout) {
    case kLayout4:
        return QRect(185, 0, 393, 100);
    case kLayout8:
        return QRect(58, 0, 643, 100);
    case kLayout16:
        return QRect(60, 0, 643, 160);
    default:
        return QRect();
    }
}

QRect kvSwitchDevSimulation::devicePortRect(int layout, int port, bool poe)
{
    switch (layout) {
    case kLayout4:
        return poe ? QRect(kPortW * port + 171, 22, kPortW, kPortH) : QRect(487, 22, kPortW, kPortH);
    case kLayout8:
        return poe ? QRect(kPortW * port + 44, 22, kPortW, kPortH) : QRect(610, 22, kPortW, kPortH);
    case kLayout16: {
        if (!poe)
            return QRect(624, port == 18 ? 19 : 86, kPortW, kPort16H);
        const int column = port - port / 2;
        const int x = kPortW * column + (port <= 8 ? 50 : 57);
        return QRect(x, port % 2 ? 86 : 19, kPortW, kPort16H);
    }
    default:
        return QRect();
    }
}

QRect kvSwitchDevSimulation::vlanPortRect(int position)
{
    if (position == 16)
        return QRect(QPoint(624, 86), QPoint(685, 135));
    if (position == 17)
        return QRect(QPoint(624, 19), QPoint(685, 68));
    const int left = kPortW * (position / 2) + (position < 8 ? 112 : 119);
    const int top = position % 2 == 0 ? 86 : 19;
    return QRect(QPoint(left, top), QPoint(left + 61, top + 49));
}

QString kvSwitchDevSimulation::setCurNetStatus(int value)
{
    if (value == 1)
        return QStringLiteral("Switch/switchRed");
    if (value == 2)
        return QStringLiteral("Switch/switchGray");
    return QStringLiteral("Switch/switchGreen");
}

QString kvSwitchDevSimulation::setCurVlanStatus(int state)
{
    switch (state) {
    case 1:
        return QStringLiteral("Switch/switchRed");
    case 2:
        return QStringLiteral("Switch/switchGreen");
    case 3:
        return QStringLiteral("Switch/switchYellow");
    case 4:
        return QStringLiteral("Switch/switchBlue");
    default:
        return QStringLiteral("Switch/switchGray");
    }
}

void kvSwitchDevSimulation::drawPicture(QPainter &painter, const QString &name, const QRectF &target)
{
    const QImage image(ResFun::GetPngResUrlByName(name, true, QStringLiteral("png")));
    if (image.isNull()) {
        painter.fillRect(target, fallbackColour(name));
        return;
    }
    painter.drawImage(target, image, QRectF(image.rect()));
}

void kvSwitchDevSimulation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_vlanMode)
        setVlanStatus(painter);
    else
        setDevStatus(painter);
}

void kvSwitchDevSimulation::setDevStatus(QPainter &painter)
{
    kvEventHandlingModel *model = Model_ServiceLocator::getEventModel();
    if (!m_device || !model)
        return;
    const kvEventHandlingModel::PortStates states = model->getDevPortStatus(m_device);
    const QRect body = switchRect(m_layout);
    if (states.isEmpty() || body.isNull())
        return;
    static const char *const kPictures[] = {"Switch/switchDev4", "Switch/switchDev8", "Switch/switchDev16"};
    drawPicture(painter, QLatin1String(kPictures[m_layout]), body);
    for (const SwitchPortAlarmState &state : states) {
        int value = 2;
        if (state.state == QLatin1String("online"))
            value = 0;
        else if (state.state == QLatin1String("alarm"))
            value = 1;
        const bool poe = state.category == QLatin1String("poe");
        drawPicture(painter, setCurNetStatus(value), devicePortRect(m_layout, state.port, poe));
    }
}

void kvSwitchDevSimulation::setVlanStatus(QPainter &painter)
{
    if (m_layout != kLayout16)
        return;
    drawPicture(painter, QStringLiteral("Switch/switchDev16"), switchRect(kLayout16));
    for (SwitchPortStruct &port : m_ports) {
        const QRect rect = vlanPortRect(port.portIndex);
        port.hitRect = rect;
        drawPicture(painter, setCurVlanStatus(port.portState), rect);
        const int number = port.isTagged ? port.savedPvid : port.portPvid;
        painter.drawText(QRectF(rect.left() + 23, rect.top() + 18, 39, 32), QString::number(number), QTextOption());
    }
}

void kvSwitchDevSimulation::setVlanData(const QJsonArray &vlanList, const QJsonArray &pvidList)
{
    m_vlanMode = true;
    m_vlanList = vlanList;
    m_pvidList = pvidList;
    if (m_layout == kLayout16) {
        m_ports.clear();
        for (int i = 0; i < kVlanPorts; ++i) {
            SwitchPortStruct port;
            port.portIndex = i;
            m_ports << port;
        }
        for (const QJsonValue &entryValue : m_vlanList) {
            const QJsonObject entry = entryValue.toObject();
            const int vid = entry.value(QStringLiteral("vlan_id")).toInt();
            const int gid = entry.value(QStringLiteral("group_id")).toInt();
            const bool current = gid == m_curVlan.groupId && m_curVlan.vlanId != 0;
            const QJsonArray flags = entry.value(QStringLiteral("flags")).toArray();
            for (int i = 0; i < flags.size() && i < kVlanPorts; ++i) {
                const int v = i < m_pvidList.size() ? m_pvidList.at(i).toInt() : vid;
                SwitchPortStruct &port = m_ports[i];
                switch (flags.at(i).toInt()) {
                case 0:
                    if (current) {
                        port.portPvid = port.savedPvid = v;
                        port.isTagged = false;
                        port.portState = 0;
                    }
                    break;
                case 1:
                    if (current)
                        port.portState = kClickUntagged;
                    port.portPvid = port.savedPvid = v;
                    port.isTagged = false;
                    break;
                case 2:
                    port.portPvid = port.savedPvid = v;
                    port.isTagged = true;
                    if (current)
                        port.portState = kClickTagged;
                    break;
                default:
                    break;
                }
            }
        }
    }
    update();
}

void kvSwitchDevSimulation::setCurVlan(const VlanStruct &vlan)
{
    m_curVlan = vlan;
    for (SwitchPortStruct &port : m_ports) {
        if (port.portState == kClickUntagged)
            port.portPvid = vlan.vlanId;
    }
    update();
}

void kvSwitchDevSimulation::mousePressEvent(QMouseEvent *event)
{
    if (!m_vlanMode || m_layout != kLayout16)
        return;
    const QPoint at = event->pos();
    for (SwitchPortStruct &port : m_ports) {
        if (!port.hitRect.contains(at))
            continue;
        if (m_curVlan.vlanId == 0) {
            if (Model_MsgHelper *msg = Msg())
                msg->setMsg(LoadStringFromID(kIdNoVlanId), false, 0, false, kPanelMsgMs, true);
            return;
        }
        auto restore = [&port]() {
            if (port.portPvid == port.savedPvid)
                port.portPvid = port.savedPvid = 1;
            else
                port.portPvid = port.savedPvid;
        };
        if (m_clickMode == kClickTagged) {
            if (port.portState == kClickTagged) {
                port.portState = 0;
                port.isTagged = false;
                port.portPvid = port.savedPvid;
            } else if (port.portState == kClickUntagged) {
                port.portState = kClickTagged;
                port.isTagged = true;
                restore();
            } else {
                port.portState = kClickTagged;
                port.isTagged = true;
                port.portPvid = port.savedPvid;
            }
        } else if (port.portState == kClickUntagged) {
            port.portState = 0;
            port.isTagged = false;
            restore();
        } else {
            port.portState = kClickUntagged;
            port.isTagged = false;
            port.portPvid = m_curVlan.vlanId;
        }
    }
    update();
}

QJsonArray kvSwitchDevSimulation::getVlanData()
{
    bool found = false;
    for (const QJsonValue &entry : m_vlanList)
        found = found || entry.toObject().value(QStringLiteral("vlan_id")).toInt() == m_curVlan.vlanId;
    if (!found) {
        QJsonArray zeros;
        for (int i = 0; i < kVlanPorts; ++i)
            zeros.append(0);
        m_vlanList.append(QJsonObject{{QStringLiteral("vlan_id"), m_curVlan.vlanId},
                                      {QStringLiteral("group_id"), m_curVlan.groupId},
                                      {QStringLiteral("flags"), zeros}});
    }
    for (int at = 0; at < m_vlanList.size(); ++at) {
        QJsonObject entry = m_vlanList.at(at).toObject();
        if (entry.value(QStringLiteral("vlan_id")).toInt() != m_curVlan.vlanId)
            continue;
        QJsonArray flags = entry.value(QStringLiteral("flags")).toArray();
        for (int j = 0; j < m_ports.size() && j < kVlanPorts; ++j) {
            const SwitchPortStruct &port = m_ports.at(j);
            const bool hasFlag = j < flags.size();
            int pvid = port.portPvid == m_curVlan.vlanId ? 1 : port.portPvid;
            if (port.portState == kClickUntagged) {
                if (hasFlag)
                    flags[j] = 1;
                pvid = m_curVlan.vlanId;
            } else if (port.portState == kClickTagged) {
                if (!hasFlag)
                    continue;
                flags[j] = 2;
            } else if (hasFlag) {
                flags[j] = 0;
            }
            if (j < m_pvidList.size())
                m_pvidList[j] = pvid;
        }
        entry.insert(QStringLiteral("flags"), flags);
        m_vlanList[at] = entry;
    }
    return m_vlanList;
}
