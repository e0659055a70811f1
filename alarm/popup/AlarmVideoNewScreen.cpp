// The alarm pop-up screen: its items by channel, the channel list and paging.
#include "AlarmVideoNewScreen.h"

#include "BlackListInfo.h"
#include "KvAlarmLiveView.h"
#include "KvAlarmProcess.h"
#include "KvDate.h"
#include "ResFun.h"
#include "kvChannelData.h"

#include <QBuffer>
#include <QGridLayout>
#include <QImage>
#include <QListWidget>
#include <QTimer>

namespace {

constexpr int kHitMsPerSecond = 1000;
constexpr int kRowWidth = 248;
constexpr int kRowHeight = 40;
constexpr int kAttrFace = 1;
constexpr int kAttrVehicle = 2;
constexpr int kChannelRole = Qt::UserRole + 1;

QByteArray defaultPicture()
{
    QImage image(ResFun::GetPngResUrlByName(QStringLiteral("preview/UnmatchFace"), true, QStringLiteral("svg")));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray base64(const QJsonObject &o, const char *key)
{
    return QByteArray::fromBase64(o.value(QLatin1String(key)).toString().toLatin1());
}

bool sameRow(const QListWidgetItem *row, const kvChannelData *channel)
{
    return row->text() == channel->itemName() && row->type() == int(channel->getID());
}

} // namespace

AlarmVideoNewScreen::AlarmVideoNewScreen(QWidget *parent)
    : Widget_DialogBase(parent)
{
    buildForm();
    m_view = KvAlarmLiveView::make();
    auto *previewLayout = new QGridLayout(m_form.m_pWidgetPreview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_view->widget());
    m_picTimer = new QTimer(this);
    m_picTimer->setSingleShot(true);
    m_picTimer->setInterval(kPictureRetryMs);
    m_blacklistTimer = new QTimer(this);
    m_blacklistTimer->setSingleShot(true);
    m_volumeTimer = new QTimer(this);
    m_volumeTimer->setSingleShot(true);
    m_volumeTimer->setInterval(kVolumeWriteDelayMs);
    m_process = new KvAlarmProcess(this);
    connectForm();
}

AlarmVideoNewScreen::~AlarmVideoNewScreen()
{
    stopPreview();
    for (QList<BlackListInfo *> &list : m_map)
        qDeleteAll(list);
    m_map.clear();
    m_curItem = nullptr;
    // The view owns its widget, not the form's layout.
    if (QWidget *w = m_view->widget())
        w->setParent(nullptr);
}

kvChannelData *AlarmVideoNewScreen::shownChannel() const { return m_view ? m_view->channel() : nullptr; }

void AlarmVideoNewScreen::addAlarmItem(kvChannelData *channel, const alarm_modelitem *alarm,
                                       const QJsonObject &attributes)
{
    if (!channel || !alarm)
        return;
    auto *item = new BlackListInfo;
    item->snapshotPath = alarm->m_capturePath;
    item->devName = alarm->m_devName;
    item->chName = alarm->m_chName;
    item->time = KvDateTime::display(alarm->m_time, KvDateTime::DisplayDateTimeFormat(0));
    item->viewed = alarm->m_reserved;
    item->hasSnapshot = alarm->m_captureRequested;
    item->alarmText = alarm->getsubAlarmType();
    item->rowId = qint64(alarm->m_id);
    item->processRecords = alarm->m_processRecords;
    if (!attributes.isEmpty()) {
        const bool face = attributes.value(QStringLiteral("alarmType")).toString() == QStringLiteral("FaceInfo");
        item->image2 = base64(attributes, "Image1");
        item->image1 = base64(attributes, "Image2");
        if (!face && item->image1.isEmpty())
            item->image1 = base64(attributes, "PlateImg");
        if (item->image1.isEmpty() || item->image2.isEmpty()) {
            const QByteArray picture = defaultPicture();
            if (item->image1.isEmpty())
                item->image1 = picture;
            if (item->image2.isEmpty())
                item->image2 = picture;
        }
        item->age = attributes.value(QStringLiteral("Age")).toInt();
        item->sex = attributes.value(QStringLiteral("Sex")).toInt();
        item->mouthMask = attributes.value(QStringLiteral("MouthMask")).toInt();
        item->glassesType = attributes.value(QStringLiteral("GlassesType")).toInt();
        item->owner = attributes.value(QStringLiteral("Owner")).toString();
        item->carType = attributes.value(QStringLiteral("CarType")).toString();
        item->carBrand = attributes.value(QStringLiteral("CarBrand")).toString();
        item->plateColor = attributes.value(QStringLiteral("PlateColor")).toString();
        item->snapId = attributes.value(QStringLiteral("SnapId")).toString();
        item->attributeKind = face ? kAttrFace : kAttrVehicle;
    }
    auto it = m_map.find(channel);
    if (it != m_map.end()) {
        it->append(item);
        if (m_autoUpdate)
            setChannelPreview(channel);
        else
            updataPage();
        return;
    }
    insertChannel(channel, item);
    if (m_autoUpdate)
        setChannelPreview(channel);
}

void AlarmVideoNewScreen::insertChannel(kvChannelData *channel, BlackListInfo *item)
{
    m_map.insert(channel, {item});
    connect(channel, &QObject::destroyed, this, &AlarmVideoNewScreen::channelDestroyed, Qt::UniqueConnection);
    updataList();
}

void AlarmVideoNewScreen::dropChannel(kvChannelData *channel)
{
    auto it = m_map.find(channel);
    if (it != m_map.end()) {
        removeItems(*it, true);
        m_map.erase(it);
    }
    if (m_curChannel == channel)
        m_curChannel = nullptr;
}

void AlarmVideoNewScreen::channelDestroyed(QObject *object)
{
    // The channel's own part is gone already: it is found by its address
    // among the ones kept, never cast to (QObject is its first base).
    kvChannelData *channel = nullptr;
    for (auto it = m_map.cbegin(); it != m_map.cend() && !channel; ++it)
        if (quintptr(it.key()) == quintptr(object))
            channel = it.key();
    if (!channel && quintptr(m_curChannel) == quintptr(object))
        channel = m_curChannel;
    if (quintptr(shownChannel()) == quintptr(object)) {
        audioOff();
        m_view->stopPreview();
    }
    QListWidget *list = m_form.m_pListWidget;
    for (int i = list->count() - 1; i >= 0; --i) {
        if (list->item(i)->data(kChannelRole).value<quintptr>() == quintptr(object))
            delete list->takeItem(i);
    }
    if (channel)
        dropChannel(channel);
    if (!shownChannel() && m_map.isEmpty())
        emit allPreviewStop();
}

void AlarmVideoNewScreen::addBlacklistItem(kvChannelData *channel, BlackListInfo *item, int seconds)
{
    if (!item)
        return;
    if (!channel) {
        delete item;
        return;
    }
    auto it = m_map.find(channel);
    if (it != m_map.end()) {
        it->prepend(item);
    } else {
        insertChannel(channel, item);
    }
    setChannelPreview(channel);
    // A hit without a display time stays until the screen is closed.
    if (seconds > 0) {
        m_blacklistTimer->setInterval(seconds * kHitMsPerSecond);
        m_blacklistTimer->start();
    }
}

void AlarmVideoNewScreen::setBlacklistHide()
{
    if (!m_curItem)
        return;
    m_blacklistTimer->stop();
    stopPreview();
    emit sendDialogHide();
}

void AlarmVideoNewScreen::setChannelPreview(kvChannelData *channel)
{
    if (!m_view || !channel)
        return;
    int page = 1;
    if (m_autoUpdate) {
        auto it = m_map.constFind(channel);
        page = it != m_map.constEnd() ? it->size() : m_pageIndex;
    }
    showChannel(channel, page);
}

void AlarmVideoNewScreen::showChannel(kvChannelData *channel, int pageIndex)
{
    // Talk and sound end at every channel shown, also at a further alarm of
    // the channel on screen, which auto-update brings here; the device's
    // volumes are asked again only for a new channel.
    audioOff();
    if (m_view->channel() != channel)
        rebindAudio(channel);
    m_view->setChannel(channel);
    m_pageIndex = pageIndex;
    m_curChannel = channel;
    selectRows(channel);
    updataPage();
}

void AlarmVideoNewScreen::selectRows(kvChannelData *channel)
{
    QListWidget *list = m_form.m_pListWidget;
    for (QListWidgetItem *row : list->findItems(channel->itemName(), Qt::MatchFixedString)) {
        if (row->type() == int(channel->getID()))
            list->setCurrentItem(row);
    }
}

void AlarmVideoNewScreen::updataList()
{
    QListWidget *list = m_form.m_pListWidget;
    list->clear();
    const QIcon icon(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_online"), true, QStringLiteral("svg")));
    int rows = 0;
    for (auto it = m_map.constEnd(); it != m_map.constBegin() && rows < kMaxListRows; ++rows) {
        --it;
        kvChannelData *channel = it.key();
        auto *row = new QListWidgetItem(icon, channel->itemName(), list, int(channel->getID()));
        row->setToolTip(channel->itemName());
        row->setSizeHint(QSize(kRowWidth, kRowHeight));
        row->setData(kChannelRole, QVariant::fromValue(quintptr(channel)));
        if (channel == m_curChannel)
            list->setCurrentItem(row);
    }
}

void AlarmVideoNewScreen::listdoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QListWidgetItem *row = m_form.m_pListWidget->item(index.row());
    if (!row)
        return;
    for (kvChannelData *channel : m_map.keys()) {
        if (sameRow(row, channel))
            setChannelPreview(channel);
    }
}

void AlarmVideoNewScreen::onPrevClicked()
{
    kvChannelData *shown = shownChannel();
    if (!shown)
        return;
    if (m_pageIndex > 1) {
        --m_pageIndex;
        updataPage();
        return;
    }
    if (m_map.isEmpty())
        return;
    auto it = m_map.find(shown);
    auto entry = (it == m_map.end() || it == m_map.begin()) ? std::prev(m_map.end()) : std::prev(it);
    if (entry->isEmpty()) {
        updataPage();
        return;
    }
    if (m_form.m_pListWidget->findItems(entry.key()->itemName(), Qt::MatchFixedString).isEmpty())
        entry = std::prev(m_map.end());
    selectRows(entry.key());
    // Straight to the entry's last item: the first one is not shown on the way.
    showChannel(entry.key(), entry->size());
}

void AlarmVideoNewScreen::onNextClicked()
{
    kvChannelData *shown = shownChannel();
    if (!shown)
        return;
    if (m_pageIndex < m_itemCount) {
        ++m_pageIndex;
        updataPage();
        return;
    }
    QListWidget *list = m_form.m_pListWidget;
    auto it = m_map.find(shown);
    if (it != m_map.end() && std::next(it) != m_map.end()) {
        auto entry = std::next(it);
        if (entry->isEmpty())
            return;
        m_pageIndex = 1;
        setChannelPreview(entry.key());
        if (list->findItems(entry.key()->itemName(), Qt::MatchFixedString).isEmpty())
            list->setCurrentRow(-1);
        else
            selectRows(entry.key());
        return;
    }
    // The last channel of the map: on to the channel of the list's bottom row.
    if (list->count() == 0)
        return;
    QListWidgetItem *bottom = list->item(list->count() - 1);
    for (kvChannelData *channel : m_map.keys()) {
        if (sameRow(bottom, channel)) {
            list->setCurrentItem(bottom);
            m_pageIndex = 1;
            setChannelPreview(channel);
            return;
        }
    }
}

void AlarmVideoNewScreen::setAutoUpdate(int state) { m_autoUpdate = state == Qt::Checked; }

void AlarmVideoNewScreen::setClearAll(int state) { m_clearAll = state == Qt::Checked; }

void AlarmVideoNewScreen::removeItems(QList<BlackListInfo *> &list, bool all)
{
    for (int i = list.size() - 1; i >= 0; --i) {
        BlackListInfo *item = list.at(i);
        if (!all && !item->viewed)
            continue;
        if (item == m_curItem)
            m_curItem = nullptr;
        delete list.takeAt(i);
    }
}

void AlarmVideoNewScreen::stopPreview()
{
    for (auto it = m_map.begin(); it != m_map.end();) {
        removeItems(*it, m_clearAll);
        if (it->isEmpty())
            it = m_map.erase(it);
        else
            ++it;
    }
    if (m_view) {
        audioOff();
        m_view->stopPreview();
    }
}

void AlarmVideoNewScreen::onExitClicked()
{
    stopPreview();
    emit allPreviewStop();
}

void AlarmVideoNewScreen::longOutChannel(kvChannelData *channel)
{
    if (!channel || !m_view)
        return;
    QListWidget *list = m_form.m_pListWidget;
    kvChannelData *shown = shownChannel();
    if (!shown) {
        stopPreview();
        emit allPreviewStop();
    } else if (shown == channel) {
        audioOff();
        m_view->stopPreview();
        if (list->count() <= 1) {
            stopPreview();
            emit allPreviewStop();
        } else {
            const int row = list->currentRow();
            if (row + 1 < list->count())
                list->setCurrentRow(row + 1);
            delete list->takeItem(row);
        }
    } else {
        for (QListWidgetItem *row : list->findItems(channel->itemName(), Qt::MatchFixedString)) {
            if (row->type() == int(channel->getID()))
                delete list->takeItem(list->row(row));
        }
    }
    dropChannel(channel);
}
