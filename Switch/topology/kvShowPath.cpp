/*
 * Lets the user choose a camera and a target, then decides whether the path between them is shown
 * with animation. setSelectDevice sorts the nodes into two lists and two boxes, and onOkclicked
 * turns the chosen texts back into nodes. A switch as target is accepted at once, while a recorder
 * that is online is first asked for its channels. The answer arrives later in getDevChannInfo,
 * which looks for the camera's MAC and ends the dialog. An unknown or offline recorder, or a
 * camera that is not recorded, still yields an accepted result, with m_bShowAnimation turned off
 * and a message shown.
 */
#include "kvShowPath.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "httpObj.h"
#include "kvRectItem.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kCameraText = 1828;
constexpr int kTargetText = 1829;
constexpr int kPathOkText = 715;
constexpr int kPathCancelText = 28;
constexpr int kOfflineText = 1830;
constexpr int kUnknownText = 1831;
constexpr int kNotRecordedText = 1832;
constexpr int kPathMessageMs = 3000;

void pathMessage(const QString &text) { Msg()->setMsg(text, false, 0, false, kPathMessageMs, true); }

QHBoxLayout *row(const char *name, QLabel *label, QWidget *field)
{
    auto *r = new QHBoxLayout;
    r->setObjectName(QString::fromLatin1(name));
    r->addWidget(label);
    // The stretch of 1 gives the spare width to the field, while the label keeps its own.
    r->addWidget(field, 1);
    return r;
}
} // namespace

kvShowPath::kvShowPath(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("kvShowPath"));
    setWindowTitle(QStringLiteral("Form"));
    resize(381, 145);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_pLabIPCDevice = new QLabel(LoadStringFromID(kCameraText), this);
    m_pLabIPCDevice->setObjectName(QStringLiteral("m_pLabIPCDevice"));
    m_pLabIPCDevice->setMinimumHeight(25);
    m_pComIPCDevice = new KvXPComboBox(this);
    m_pComIPCDevice->setObjectName(QStringLiteral("m_pComIPCDevice"));
    m_pComIPCDevice->setMinimumSize(250, 35);
    m_pLabNVRDevice = new QLabel(LoadStringFromID(kTargetText), this);
    m_pLabNVRDevice->setObjectName(QStringLiteral("m_pLabNVRDevice"));
    m_pLabNVRDevice->setMinimumHeight(25);
    m_pComNVRDevice = new KvXPComboBox(this);
    m_pComNVRDevice->setObjectName(QStringLiteral("m_pComNVRDevice"));
    m_pComNVRDevice->setMinimumSize(250, 35);
    layout->addLayout(row("horizontalLayout_3", m_pLabIPCDevice, m_pComIPCDevice));
    layout->addLayout(row("horizontalLayout_2", m_pLabNVRDevice, m_pComNVRDevice));
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addStretch();
    m_pBtnOk = new QPushButton(LoadStringFromID(kPathOkText), this);
    m_pBtnOk->setMinimumSize(80, 25);
    m_pBtnCancel = new QPushButton(LoadStringFromID(kPathCancelText), this);
    m_pBtnCancel->setMinimumSize(80, 25);
    buttons->addWidget(m_pBtnOk);
    buttons->addWidget(m_pBtnCancel);
    layout->addLayout(buttons);
    m_pBtnOk->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
    connect(m_pBtnOk, &QPushButton::clicked, this, &kvShowPath::onOkclicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &kvShowPath::onCancelclicked);
}

// Appends to the lists and boxes without clearing them. Null nodes and kinds that are neither
// camera, switch nor recorder are left out.
void kvShowPath::setSelectDevice(QList<kvRectItem *> nodes)
{
    for (kvRectItem *node : nodes) {
        if (!node)
            continue;
        const int kind = node->m_nDevType;
        if (kind == kvtopology::kKindSwitch || kind == kvtopology::kKindNvr || kind == kvtopology::kKindDvr) {
            m_listDstItem.append(node);
            m_pComNVRDevice->addItem(node->m_strIp);
        } else if (kind == kvtopology::kKindCamera) {
            m_listIpcItem.append(node);
            m_pComIPCDevice->addItem(node->m_strIp);
        }
    }
    // Adding the first entry to a combo box selects it, so the selection is cleared here. Both
    // texts are then empty, and OK does nothing until the user has chosen twice.
    m_pComIPCDevice->setCurrentIndex(-1);
    m_pComNVRDevice->setCurrentIndex(-1);
}

void kvShowPath::onOkclicked()
{
    const QString cameraText = m_pComIPCDevice->currentText();
    const QString targetText = m_pComNVRDevice->currentText();
    if (cameraText.isEmpty() || targetText.isEmpty())
        return;
    // Finds a node by the IP shown in the box, not by its index. If two nodes share an IP, the
    // first in the list is taken.
    auto byIp = [](const QList<kvRectItem *> &list, const QString &ip) -> kvRectItem * {
        const auto it = std::find_if(list.cbegin(), list.cend(), [&](kvRectItem *n) { return n->m_strIp == ip; });
        return it == list.cend() ? nullptr : *it;
    };
    m_pIpcItem = byIp(m_listIpcItem, cameraText);
    m_pDstItem = byIp(m_listDstItem, targetText);
    if (!m_pIpcItem || !m_pDstItem)
        return;
    // A switch has no channels to compare, so the choice is accepted without a request and
    // m_bShowAnimation keeps its value.
    if (m_pDstItem->m_nDevType == kvtopology::kKindSwitch) {
        emit doneRequest(ResultAccepted, this);
        return;
    }
    DeviceIteminfo *recorder = nullptr;
    // The node carries just a MAC, so the device that can be asked is searched by it. The
    // comparison is exact here, unlike the one for channels in getDevChannInfo.
    for (DeviceIteminfo *dev : kvtopology::devices(true)) {
        if (dev->m_macAddr == m_pDstItem->m_strMac) {
            recorder = dev;
            break;
        }
    }
    // With no device to ask, the recording cannot be checked; the path is still accepted, but
    // without animation.
    if (!recorder) {
        m_bShowAnimation = false;
        pathMessage(LoadStringFromID(kUnknownText).arg(targetText));
        emit doneRequest(ResultAccepted, this);
        return;
    }
    if (!recorder->isOnlineDev()) {
        m_bShowAnimation = false;
        pathMessage(LoadStringFromID(kOfflineText).arg(recorder->m_address));
        emit doneRequest(ResultAccepted, this);
        return;
    }
    // Connected before the request is sent, so that the reply finds its receiver. The unique
    // connection matters when OK is pressed again while a reply is outstanding: one reply must not
    // be handled twice. The dialog stays open until then.
    connect(recorder, &DeviceIteminfo::getDevChannelInfo, this, &kvShowPath::getDevChannInfo, Qt::UniqueConnection);
    getDevChInfo(recorder);
}

// Sends the request and returns at once; the result comes through the signal connected in
// onOkclicked. Nothing is sent when the device or its m_httpObj is null.
void kvShowPath::getDevChInfo(DeviceIteminfo *device)
{
    if (!device || !device->m_httpObj)
        return;
    device->m_httpObj->postAPI(QStringLiteral("/API/ChannelConfig/IPChannel/Get"), QJsonObject(), kChannelsMsg,
                               kQueryTimeoutSec, -1);
}

void kvShowPath::getDevChannInfo(int msgType, QJsonObject reply, int)
{
    // A reply without success ends here: the connection remains and doneRequest is not emitted, so
    // OK can be pressed again.
    if (!reply.value(QStringLiteral("result")).toString().contains(QStringLiteral("success")))
        return;
    // The number is the one given to postAPI, so replies to other requests on the same signal are
    // passed over.
    if (msgType != kChannelsMsg)
        return;
    // Disconnecting after the awaited reply keeps a later one from emitting doneRequest a second
    // time.
    if (auto *dev = qobject_cast<DeviceIteminfo *>(sender()))
        disconnect(dev, &DeviceIteminfo::getDevChannelInfo, this, &kvShowPath::getDevChannInfo);
    // Missing or wrongly typed members turn into empty objects, so such a reply counts as having
    // no channels.
    const QJsonObject channels =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    // The search ends at the first channel whose MAC matches the camera's. With no channels it
    // stays false.
    bool recorded = false;
    // Recorders write the MAC with colons or dashes, in either case.
    for (auto it = channels.constBegin(); it != channels.constEnd() && !recorded && m_pIpcItem; ++it)
        recorded = kvtopology::sameMac(it.value().toObject().value(QStringLiteral("mac_address")).toString(),
                                       m_pIpcItem->m_strMac);
    // The path is still shown in this case, so the result below is accepted either way and differs
    // in the animation alone.
    if (!recorded) {
        m_bShowAnimation = false;
        pathMessage(LoadStringFromID(kNotRecordedText));
    }
    emit doneRequest(ResultAccepted, this);
}

void kvShowPath::onCancelclicked() { emit doneRequest(ResultCancelled, this); }
