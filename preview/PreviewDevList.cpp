#include "PreviewDevList.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvEquipmentModelEnv.h"
#include "KvPreview.h"
#include "KvPreviewDrag.h"
#include "KvPreviewEnv.h"
#include "KvWidgetAction.h"
#include "Model_ServiceLocator.h"
#include "PreviewMap.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace {
constexpr int kRowHeight = 30;
constexpr int kIcon = 24;
constexpr int kMenuW = 240;
constexpr int kMenuH = 35;
const char *const kStyle =
    "QListWidget:indicator{image: url(:/png/res/darkgreen/png/playback/Checkbox_unselected.png);}"
    "QListWidget:indicator:checked{image: url(:/png/res/darkgreen/png/playback/Checkbox_selected.png);}"
    "QListWidget:indicator:indeterminate{image: url(:/png/res/darkgreen/png/playback/Checkbox_partialselected.png);}";
} // namespace

PreviewDevList::PreviewDevList(QWidget *parent) : QListWidget(parent)
{
    setStyleSheet(QString::fromLatin1(kStyle));
    if (Model_ServiceLocator::kv_nLoginType == 1) {
        m_device = KvPreviewEnv::loginDevice();
        setIconSize(QSize(kIcon, kIcon));
        if (m_device) {
            const int n = qMin(m_device->m_channels.size(), int(m_device->m_channelNum));
            for (int i = 0; i < n; ++i) {
                kvChannelData *ch = m_device->m_channels[i];
                connect(ch, &kvChannelData::updateListItemIcon, this, &PreviewDevList::updateItemIcon);
                auto *item = new QListWidgetItem(ch->icon(360), ch->itemName(), this, 0);
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                item->setSizeHint(QSize(0, kRowHeight));
            }
        }
    }
    m_pMenu = new kvPopMenuWidget(this);
    auto *group = new QActionGroup(this);
    const bool hdsd = m_device && m_device->m_paramWrap && m_device->m_paramWrap->isUseHDAndSD();
    const QString texts[3] = {hdsd ? QStringLiteral("HD") : LoadStringFromID(235),
                              hdsd ? QStringLiteral("SD") : LoadStringFromID(240), LoadStringFromID(237)};
    for (int i = 0; i < 3; ++i) {
        m_actions[i] = new KvWidgetAction(group);
        m_actions[i]->setText(texts[i]);
        m_actions[i]->setActionSize(QSize(kMenuW, kMenuH));
        m_pMenu->addAction(m_actions[i]);
    }
    m_actions[2]->setVisible(false);
    setContentsMargins(0, 0, 0, 0);
}

QAction *PreviewDevList::mainStreamAction() const { return m_actions[0]; }
QAction *PreviewDevList::subStreamAction() const { return m_actions[1]; }
QAction *PreviewDevList::mobileStreamAction() const { return m_actions[2]; }

void PreviewDevList::addItemByDev(DeviceIteminfo *device, bool numberNames)
{
    kvTreeModel *model = kvTreeModel::getGroupModel();
    if (!device || !model)
        return;
    QList<kvChannelData *> nodes;
    model->getChsForDev(device->deviceId(), nodes, -1, kvTreeModel::DeviceGroupChs);
    setIconSize(QSize(kIcon, kIcon));
    for (kvChannelData *ch : qAsConst(nodes)) {
        if (device->m_paramWrap && device->m_paramWrap->isZeroChn(int(ch->getNO())))
            continue;
        connect(ch, &kvChannelData::updateListItemIcon, this, &PreviewDevList::updateItemIcon, Qt::UniqueConnection);
        const QString name = numberNames ? QStringLiteral("CH%1").arg(ch->getNO() + 1) : ch->itemName();
        auto *item = new QListWidgetItem(ch->icon(1), name, this, int(ch->getNO() + 1));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
}

void PreviewDevList::getChNo(QList<int> &rows) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            rows << i;
}

void PreviewDevList::getChNos(QList<int> &rows) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            rows << i + 1;
}

void PreviewDevList::setChNo(QList<int> rows)
{
    for (int i = 0; i < count(); ++i)
        item(i)->setCheckState(rows.contains(i) ? Qt::Checked : Qt::Unchecked);
}

void PreviewDevList::updataChannelName(QList<kvChannelData *> channels)
{
    const int n = qMin(count(), channels.size());
    for (int i = 0; i < n; ++i)
        item(i)->setText(channels[i]->itemName());
    for (int i = count(); i < channels.size(); ++i) {
        kvChannelData *ch = channels[i];
        connect(ch, &kvChannelData::updateListItemIcon, this, &PreviewDevList::updateItemIcon, Qt::UniqueConnection);
        auto *it = new QListWidgetItem(ch->icon(1), ch->itemName(), this, 0);
        it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        it->setCheckState(Qt::Unchecked);
    }
    while (count() > channels.size()) {
        QListWidgetItem *last = item(count() - 1);
        removeItemWidget(last);
        delete takeItem(count() - 1);
    }
}

void PreviewDevList::updateItemIcon(int channel)
{
    if (!m_device || channel < 0 || channel >= count() || channel >= m_device->m_channels.size())
        return;
    kvChannelData *ch = m_device->m_channels[channel];
    qDebug() << "updateItemIcon" << "name:" << item(channel)->text() << "chNo:" << channel << "status:"
             << ch->getPreviewStatus();
    item(channel)->setIcon(ch->icon(360));
}

void PreviewDevList::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        m_pressedItem = itemAt(event->pos());
    }
}

QMimeData *PreviewDevList::dragData(int row) const
{
    const QModelIndex index = model()->index(row, 0);
    if (!index.isValid())
        return nullptr;
    auto *data = new QMimeData;
    writeIndexToMimeData(data, QString::fromLatin1(kvdrag::kGroupTreeFormat), index);
    data->setText(QString::number(row));
    return data;
}

void PreviewDevList::mouseMoveEvent(QMouseEvent *event)
{
    if (Model_ServiceLocator::kv_nLoginType == 0)
        return;
    QListWidget::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const QModelIndex index = indexAt(m_pressPos);
    if (!index.isValid())
        return;
    QMimeData *data = dragData(index.row());
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap pix(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_online")));
    if (!pix.isNull())
        drag->setPixmap(pix.scaledToWidth(20));
    drag->exec(Qt::MoveAction);
    setState(QAbstractItemView::NoState);
}

bool PreviewDevList::prepareMenu(int row)
{
    if (Model_ServiceLocator::kv_nLoginType == 0 || !m_device || row < 0 || row >= m_device->m_channels.size())
        return false;
    kvChannelData *ch = m_device->m_channels[row];
    KvDevParamWrap *wrap = m_device->m_paramWrap;
    const qulonglong no = ch->getNO();
    const bool battery = wrap && wrap->isBatterypowered(no);
    const bool mobile = kvedition::is("MOBILESTREAM") &&
                        PreviewMap::IsDigtalChannel(m_device->m_devType, m_device->m_channelNum,
                                                    m_device->m_analogNum, no) &&
                        m_device->getfactoryType() == 0 && wrap && wrap->isSupportMobileStream(no) && !battery;
    m_actions[2]->setVisible(mobile);
    if (battery) {
        m_actions[1]->setVisible(false);
        ch->setStreamType(0);
    } else {
        m_actions[1]->setVisible(true);
    }
    KvAppSettings *s = KvAppSettings::instance();
    if (s && s->isMirad) {
        m_actions[0]->setVisible(!m_device->m_relayMode && !(wrap && wrap->isSupport4KType()));
        if (KvPreview::miradFullStreamModel(m_device))
            for (KvWidgetAction *a : m_actions)
                a->setVisible(false);
    }
    const qint64 choice = ch->getStreamType();
    for (int i = 0; i < 3; ++i)
        m_actions[i]->setEnabled(true);
    m_actions[choice == 0 ? 0 : choice == 1 ? 1 : 2]->setEnabled(false);
    return true;
}

void PreviewDevList::contextMenuEvent(QContextMenuEvent *event)
{
    QListWidgetItem *it = itemAt(event->pos());
    if (!it || !prepareMenu(row(it)))
        return;
    m_pMenu->popup(event->globalPos());
}

void PreviewDevList::hideEvent(QHideEvent *event)
{
    m_pMenu->hide();
    QListWidget::hideEvent(event);
}
