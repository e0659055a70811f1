#include "kvSelectDeviceLabel.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvEquipmentModel.h"
#include "kvAISceneEnv.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QCloseEvent>
#include <QDebug>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

kvCustomEventWidget::kvCustomEventWidget(QWidget *) : QWidget(nullptr, Qt::Popup) {}

void kvCustomEventWidget::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

kvSelectDeviceLabel::kvSelectDeviceLabel(QWidget *parent) : QComboBox(parent) { init(); }

kvSelectDeviceLabel::~kvSelectDeviceLabel()
{
    // The pop-up is a parentless window: it goes with its selector.
    delete m_popup.data();
}

QString kvSelectDeviceLabel::listStyle()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    const struct {
        bool on;
        const char *style;
    } looks[] = {
        {e.jade, "background-color:#FFFFFF;color:#000000;font-size: 20px;"},
        {e.tan, "background-color:#2b3741;color:#D3A166;font-size: 20px;"},
        {e.vermilion, "background-color:#2b3741;color:#f05a24;font-size: 20px;"},
        {e.maroon, "background-color:#2b3741;color:#c99580;font-size: 20px;"},
        {e.graphite, "background-color:#282828;color:#dddddd;font-size: 20px;"},
        {e.gold, "background-color:#2b3741;color:#D2AF1F;font-size: 20px;"},
        {e.navy, "background-color:#2b3741;color:#1F439A;font-size: 20px;"},
        {e.violet, "background-color:#2b3741;color:#9604fb;font-size: 20px;"},
        {e.tangerine, "background-color:#2b3741;color:#f36c21;font-size: 20px;"},
        {e.teal, "background-color:#2b3741;color:#23a3a4;font-size: 20px;"},
    };
    for (const auto &look : looks) {
        if (look.on)
            return QString::fromLatin1(look.style);
    }
    return QStringLiteral("background-color:#2b3741;color:#336ed3;font-size: 20px;");
}

void kvSelectDeviceLabel::init()
{
    m_popup = new kvCustomEventWidget(nullptr);
    auto *box = new QVBoxLayout(m_popup);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    m_devList = new QListWidget(m_popup);
    box->addWidget(m_devList);
    m_devList->setStyleSheet(listStyle());
    connect(m_devList, &QListWidget::itemClicked, this, &kvSelectDeviceLabel::selectCurDev);
    if (KvEquipmentModel *devices = kvaiscene::devices())
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this, [this] { m_statusRebuild.request(); });
    // A device added, removed or renamed in the tree changes the list at
    // once; the rebuild also answers the connection changes before it.
    if (kvTreeModel *tree = kvaiscene::tree())
        connect(tree, &kvTreeModel::UpdataConfig, this, [this] {
            m_statusRebuild.answered();
            updataDevLogin();
        });
    fillList();
}

void kvSelectDeviceLabel::fillList()
{
    m_devList->clear();
    KvEquipmentModel *devices = kvaiscene::devices();
    if (!devices)
        return;
    kvTreeModel *tree = kvaiscene::tree();
    QList<DeviceIteminfo *> byId = devices->devices();
    std::stable_sort(byId.begin(), byId.end(),
                     [](const DeviceIteminfo *a, const DeviceIteminfo *b) { return a->m_id < b->m_id; });
    for (DeviceIteminfo *dev : byId) {
        if (!dev || !dev->m_supportFaceOp || dev->m_faceGroups.isEmpty() || !dev->isOnlineDev() || dev->isIPCDevice())
            continue;
        auto *item = new QListWidgetItem(dev->m_name, m_devList);
        // The entry names its device by id: recorders may share a name.
        item->setData(kDeviceIdRole, QVariant::fromValue<quint64>(dev->m_id));
        if (tree) {
            if (kvGroupData *group = tree->getGroupByGrpID(dev->m_groupId))
                item->setIcon(group->icon(Qt::DecorationRole));
        }
    }
}

void kvSelectDeviceLabel::setFirstDevice()
{
    KvEquipmentModel *devices = kvaiscene::devices();
    const quint64 id = quint64(KvAppSettings::instance()->deviceid_sceneAttendance.value());
    DeviceIteminfo *stored = devices && id != ~quint64(0) ? devices->getDevItemByID(id) : nullptr;
    if (stored) {
        m_selDevice = stored;
        emit setCurDevice(stored);
    } else if (m_devList->count() > 0) {
        emit m_devList->itemClicked(m_devList->item(0));
    } else {
        emit setCurDevice(nullptr);
    }
}

void kvSelectDeviceLabel::updataDevLogin(quint64)
{
    fillList();
    setFirstDevice();
    emit setCurDevStatus();
}

void kvSelectDeviceLabel::selectCurDev(QListWidgetItem *item)
{
    if (!item)
        return;
    qDebug() << "scene device chosen:" << item->text();
    KvEquipmentModel *devices = kvaiscene::devices();
    DeviceIteminfo *dev = devices ? devices->getDevItemByID(item->data(kDeviceIdRole).value<quint64>()) : nullptr;
    if (dev) {
        m_selDevice = dev;
        emit setCurDevice(dev);
    }
    if (m_popup)
        m_popup->hide();
}

void kvSelectDeviceLabel::mousePressEvent(QMouseEvent *)
{
    if (!m_popup)
        return;
    m_popup->move(mapToGlobal(rect().topRight()));
    m_popup->show();
}

void kvSelectDeviceLabel::enterEvent(QEvent *event)
{
    setCursor(Qt::PointingHandCursor);
    QComboBox::enterEvent(event);
}

void kvSelectDeviceLabel::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QComboBox::leaveEvent(event);
}
