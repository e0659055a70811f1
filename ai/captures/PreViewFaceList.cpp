#include "PreViewFaceList.h"

#include "CXmlLanguage.h"
#include "AddFaceToGrpWidget.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvDialogRunner.h"
#include "KvLicensePlateInfo.h"
#include "KvWidgetAction.h"
#include "Model_ServiceLocator.h"
#include "PreViewFaceListItem.h"
#include "Widget_Playback_Fisheye.h"
#include "httpObj.h"
#include "kvChannelData.h"
#include "kvModifyLPInfoWidget.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QJsonArray>
#include <QMouseEvent>
#include <QScrollBar>

#include <QDebug>
#include <QJsonDocument>

namespace {

enum ActionIndex { kModify = 0, kAddToGroup, kDetails, kPlayback };
constexpr int kActionTexts[] = {919, 720, 920, 2173};
const QSize kActionSize(240, 40);
constexpr int kPlaybackWindowType = 4;
const QSize kPlaybackSize(1027, 768);
constexpr int kMainStream = 1;
constexpr int kPlaybackTitle = 422;
constexpr int kLiveMediaProtocol = 2;
constexpr int kUnlistedPlateGroup = 3;
enum DetailsMode { kDetailsModify = 0, kDetailsAdd = 1, kDetailsFace = 2, kDetailsObject = 3 };
constexpr int kPlateAddType = 224;
constexpr int kPlateModifyType = 228;
constexpr int kPlateTimeoutSec = 20;
constexpr int kPlateOption = 1;
constexpr int kPlateDialogTitle = 2608;
constexpr int kGroupDialogTitle = 720;
constexpr int kStrangerGroupId = 4;
constexpr int kTextNoDevice = 61;
constexpr int kTextModified = 922;
constexpr int kTextAdded = 923;
constexpr int kTextNoGroup = 2238;
constexpr int kTextPlateSaved = 1017;
constexpr int kTextPlateFailed = 1061;
enum GroupKind { kFaceGroups = 0, kPlateGroups = 1 };

// The window searching recordings of a snapshot; it reports to the list.
void startPlaybackSearch(PreViewFaceList *list, kvChannelData *channel, const QDateTime &begin,
                         const QDateTime &end)
{
    auto *window = new Widget_Playback_Fisheye(list, kPlaybackWindowType);
    window->setFixedSize(kPlaybackSize);
    QObject::connect(window, &Widget_Playback_Fisheye::getRecSuccess, list, &PreViewFaceList::openFisheyeVideo,
                     Qt::UniqueConnection);
    window->searchRecFile(channel, 0, begin, end, kMainStream);
}

} // namespace

PreViewFaceList::PreViewFaceList(QWidget *parent) : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    init();
    setContentsMargins(kMargin, 0, kMargin, 0);
    setSpacing(kSpacing);
}

PreViewFaceList::~PreViewFaceList() { closedialog(); }

void PreViewFaceList::init()
{
    kvlivefaces::Env &e = kvlivefaces::env();
    m_feed = e.feed ? e.feed() : nullptr;
    for (int i = 0; i < 4; ++i) {
        auto *a = new KvWidgetAction(this);
        a->setActionSize(kActionSize);
        a->hideIcon();
        a->setText(LoadStringFromID(kActionTexts[i]));
        m_actions[i] = a;
    }
    connect(m_actions[kModify], &QAction::triggered, this, &PreViewFaceList::slotModifyInfo);
    connect(m_actions[kAddToGroup], &QAction::triggered, this, &PreViewFaceList::slotAdd);
    connect(m_actions[kDetails], &QAction::triggered, this, &PreViewFaceList::slotShowInfo);
    connect(m_actions[kPlayback], &QAction::triggered, this, &PreViewFaceList::slotPlayback);
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &kvTreeModel::removeFaceList, this, &PreViewFaceList::removeFaceListByDev);
    if (m_feed) {
        connect(m_feed, &FaceOperateObj::previewFaceAlarm, this, &PreViewFaceList::receiveFaceAlarm);
        connect(this, &PreViewFaceList::mouseMoveinList, m_feed, &FaceOperateObj::PauseFaceTimer);
        connect(this, &PreViewFaceList::mouseMoveoutList, m_feed, &FaceOperateObj::RestartFaceTimer);
    }
}

QAction *PreViewFaceList::modifyAction() const { return m_actions[kModify]; }
QAction *PreViewFaceList::addAction() const { return m_actions[kAddToGroup]; }
QAction *PreViewFaceList::detailsAction() const { return m_actions[kDetails]; }
QAction *PreViewFaceList::playbackAction() const { return m_actions[kPlayback]; }

PreViewFaceListItem *PreViewFaceList::entryAt(int row) const
{
    return qobject_cast<PreViewFaceListItem *>(itemWidget(item(row)));
}

void PreViewFaceList::receiveFaceAlarm(QJsonObject record)
{
    const bool face = record.value(QLatin1String("alarmType")).toString() == QLatin1String("FaceInfo");
    if (face && !record.contains(QLatin1String("GrpId")) && !record.contains(QLatin1String("Id")))
        return;
    bool picture = false;
    for (const char *key : {"Image2", "ObjectImage", "Background", "PlateImg"})
        picture = picture || record.contains(QLatin1String(key));
    if (!picture || !isDevExist(record))
        return;
    addFaceItem(new PreViewFaceListItem(record));
}

bool PreViewFaceList::isDevExist(const QJsonObject &record) const
{
    if (!record.contains(QLatin1String("devId")))
        return false;
    bool ok = false;
    const quint64 id = record.value(QLatin1String("devId")).toVariant().toString().toULongLong(&ok, 10);
    if (!ok || Model_ServiceLocator::kv_nLoginType != 0)
        return false;
    kvlivefaces::Env &e = kvlivefaces::env();
    return e.findDevice && e.findDevice(id);
}

void PreViewFaceList::addFaceItem(PreViewFaceListItem *entry)
{
    const int n = count();
    const int v = verticalScrollBar()->value();
    if (n >= kCapacity) {
        int row = n - 1;
        if (m_curItem && entryAt(row) == m_curItem)
            row = n - 2;
        QListWidgetItem *gone = takeItem(row);
        if (gone) {
            delete itemWidget(gone);
            delete gone;
        }
    }
    auto *row = new QListWidgetItem;
    row->setSizeHint(entry->size());
    insertItem(0, row);
    setItemWidget(row, entry);
    dealWithCurScrollVal(v);
    entry->setFixedWidth(entryWidth());
}

void PreViewFaceList::dealWithCurScrollVal(int v)
{
    QScrollBar *bar = verticalScrollBar();
    if (v == 0 || v == bar->maximum())
        bar->setValue(v);
    else
        bar->setValue(v + 1);
}

int PreViewFaceList::entryWidth()
{
    if (!m_scrollBarWidth && verticalScrollBar()->isVisible())
        m_scrollBarWidth = verticalScrollBar()->width();
    const int bar = verticalScrollBar()->isVisible() ? m_scrollBarWidth : 0;
    return width() - bar - kWidthSlack;
}

void PreViewFaceList::resizeEvent(QResizeEvent *event)
{
    const int w = entryWidth();
    for (int i = 0; i < count(); ++i)
        if (QWidget *entry = itemWidget(item(i)))
            entry->setFixedWidth(w);
    QListWidget::resizeEvent(event);
}

void PreViewFaceList::diskReadFinishResp(const QList<QJsonObject> &records)
{
    if (!records.isEmpty())
        m_curObj = records.first();
}

void PreViewFaceList::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    QWidget *under = childAt(mapFromGlobal(event->globalPos()));
    PreViewFaceListItem *entry = nullptr;
    for (QWidget *w = under; w && w != this && !entry; w = w->parentWidget())
        entry = qobject_cast<PreViewFaceListItem *>(w);
    if (event->button() == Qt::RightButton && m_curItem)
        emit mouseMoveinList();
    if (!entry)
        return;
    if (m_curItem && m_curItem->m_pDevice)
        disconnect(m_curItem->m_pDevice, &DeviceIteminfo::addPlatePicRes, this, nullptr);
    m_curItem = entry;
    if (entry->m_pDevice)
        connect(entry->m_pDevice, &DeviceIteminfo::addPlatePicRes, this, &PreViewFaceList::analysisDataInfo,
                Qt::UniqueConnection);
    if (event->button() != Qt::LeftButton)
        m_curObj = entry->getObj();
}

void PreViewFaceList::mouseMoveEvent(QMouseEvent *) {}

void PreViewFaceList::customEvent(QEvent *) {}

kvPopMenuWidget *PreViewFaceList::prepareMenu()
{
    if (!m_curItem || m_curObj.isEmpty())
        return nullptr;
    if (!m_menu) {
        m_menu = new kvPopMenuWidget(this);
        connect(m_menu, &QMenu::aboutToHide, this, &PreViewFaceList::onMenuHidden, Qt::UniqueConnection);
    } else {
        m_menu->clear();
    }
    const int mode = m_curItem->m_nItemMode;
    DeviceIteminfo *device = m_curItem->m_pDevice;
    const QJsonValue id = m_curObj.value(QLatin1String("Id"));
    if (mode == PreViewFaceListItem::Plate) {
        const bool http = device && device->m_realProtocol != kLiveMediaProtocol;
        if (!id.toVariant().toString().isEmpty() && http) {
            const int group = m_curObj.value(QLatin1String("GrpId")).toInt();
            m_menu->addAction(group == kUnlistedPlateGroup || group == -1 ? m_actions[kAddToGroup]
                                                                          : m_actions[kModify]);
        }
    } else if (mode == PreViewFaceListItem::FaceMatch) {
        if (id.toVariant().toLongLong() != 0)
            m_menu->addAction(m_actions[kModify]);
    } else if (mode == PreViewFaceListItem::FaceNoMatch) {
        m_menu->addAction(m_actions[kAddToGroup]);
    }
    m_menu->addAction(m_actions[kDetails]);
    m_menu->addAction(m_actions[kPlayback]);
    return m_menu;
}

void PreViewFaceList::contextMenuEvent(QContextMenuEvent *event)
{
    QListWidget::contextMenuEvent(event);
    if (kvPopMenuWidget *menu = prepareMenu()) {
        kvlivefaces::Env &e = kvlivefaces::env();
        if (e.runMenu)
            e.runMenu(menu, QCursor::pos());
    }
}

void PreViewFaceList::onMenuHidden()
{
    if (!m_menu || !m_menu->activeAction())
        emit mouseMoveoutList();
}

void PreViewFaceList::hideEvent(QHideEvent *event)
{
    if (m_menu)
        m_menu->hide();
    QListWidget::hideEvent(event);
}

void PreViewFaceList::removeFaceListByDev(DeviceIteminfo *device)
{
    if (!device)
        return;
    emit mouseMoveinList();
    for (int row = 0; row < count();) {
        PreViewFaceListItem *entry = entryAt(row);
        if (!entry || entry->m_pDevice != device) {
            ++row;
            continue;
        }
        if (entry == m_curItem)
            m_curItem = nullptr;
        QListWidgetItem *gone = takeItem(row);
        delete entry;
        delete gone;
    }
    emit mouseMoveoutList();
}

QPair<QDateTime, QDateTime> PreViewFaceList::playbackWindow(uint start, uint end)
{
    qint64 from = start;
    qint64 to = end;
    const qint64 d = to - from;
    if (d < kMinPlaybackSecs) {
        const qint64 pad = (kMinPlaybackSecs - d + 1) / 2;
        from -= pad;
        to += pad;
    }
    // The player shows one day of the device's clock: a window that would
    // cross midnight stays in the day the snapshot began, still at least
    // kMinPlaybackSecs long, or the day search finds nothing to show.
    const qint64 dayStart = qint64(start) - qint64(start) % kSecsPerDay;
    const qint64 dayEnd = dayStart + kSecsPerDay - 1;
    if (from < dayStart) {
        from = dayStart;
        to = qMax(to, dayStart + kMinPlaybackSecs);
    }
    if (to > dayEnd) {
        to = dayEnd;
        from = qMin(from, dayEnd - kMinPlaybackSecs);
    }
    return {QDateTime::fromSecsSinceEpoch(from, Qt::UTC), QDateTime::fromSecsSinceEpoch(to, Qt::UTC)};
}

void PreViewFaceList::slotPlayback()
{
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    if (m_curItem && m_curItem->m_pDevice && tree) {
        QList<kvChannelData *> channels;
        tree->getChsForDev(m_curItem->m_pDevice->deviceId(), channels,
                           m_curObj.value(QLatin1String("Chn")).toInt(), kvTreeModel::DeviceGroupChs);
        if (!channels.isEmpty()) {
            const auto window = playbackWindow(uint(m_curObj.value(QLatin1String("StartTime")).toDouble()),
                                               uint(m_curObj.value(QLatin1String("EndTime")).toDouble()));
            kvlivefaces::Env &e = kvlivefaces::env();
            if (e.openPlayback)
                e.openPlayback(this, channels.first(), window.first, window.second);
            else
                startPlaybackSearch(this, channels.first(), window.first, window.second);
        }
    }
    emit mouseMoveoutList();
}

void PreViewFaceList::openFisheyeVideo(bool found)
{
    auto *window = qobject_cast<Widget_Playback_Fisheye *>(sender());
    if (!window)
        return;
    if (!found) {
        window->deleteLater();
        return;
    }
    closedialog();
    auto *dialog = new Dialog_Base(window, LoadStringFromID(kPlaybackTitle), this, true, 0);
    dialog->setObjectName(QStringLiteral("WidgetNeedSetFlagByControlBar"));
    dialog->setWindowModality(Qt::WindowModal);
    m_dialog = dialog;
    dialog->activateWindow();
    dialog->raise();
    kvwidgets::runDialog(dialog);
    if (m_dialog == dialog) {
        dialog->setParent(nullptr);
        delete dialog;
    }
}

void PreViewFaceList::closedialog()
{
    if (!m_dialog)
        return;
    Dialog_Base *dialog = m_dialog;
    m_dialog = nullptr;
    dialog->close();
    dialog->deleteLater();
}

void PreViewFaceList::runDetails(int mode, int group)
{
    kvlivefaces::Env &e = kvlivefaces::env();
    if (e.runFaceItemInfo)
        e.runFaceItemInfo(this, mode, m_curItem->m_pDevice, m_curObj, group);
}

void PreViewFaceList::slotShowInfo()
{
    if (m_curItem) {
        if (!m_curItem->m_pDevice) {
            kvlivefaces::env().notice(LoadStringFromID(kTextNoDevice), false);
        } else {
            const int mode = m_curItem->m_nItemMode;
            runDetails(mode == PreViewFaceListItem::Object || mode == PreViewFaceListItem::Plate ? kDetailsObject
                                                                                                 : kDetailsFace,
                       mode == PreViewFaceListItem::FaceMatch ? 1 : 0);
        }
    }
    emit mouseMoveoutList();
}

_LICENSEPLATEINFO PreViewFaceList::plateFromRecord(const QJsonObject &r)
{
    _LICENSEPLATEINFO p;
    auto text = [&r](const char *key) { return r.value(QLatin1String(key)).toVariant().toString(); };
    p.strPlate = text("Id");
    p.nColor = r.value(QLatin1String("PlateColor")).toInt();
    p.strCarBrand = text("CarBrand");
    p.strCarType = text("CarType");
    p.strOwner = text("Owner");
    p.nSex = r.value(QLatin1String("Sex")).toInt();
    p.strIdCode = text("IdCode");
    p.strPhone = text("Phone");
    p.strDomicile = text("Domicile");
    p.strJob = text("Job");
    p.strRemark = text("Remark");
    // Both keys carry the alarm channels; the second one wins.
    p.EnableChnAlarm = r.value(QLatin1String("EnableChnAlarm")).toArray();
    if (r.contains(QLatin1String("Enablechannelarray")))
        p.EnableChnAlarm = r.value(QLatin1String("Enablechannelarray")).toArray();
    p.VoicePromptsChn = r.value(QLatin1String("VoicePromptsChn")).toArray();
    p.VoicePromptsSel = r.value(QLatin1String("VoicePromptsSel")).toArray();
    p.VoicePromptsTm = r.value(QLatin1String("VoicePromptsTm")).toArray();
    return p;
}

int PreViewFaceList::runPlateDialog(_LICENSEPLATEINFO *record, bool isNew, qint64 group)
{
    auto *editor = new kvModifyLPInfoWidget(record, m_curItem->m_pDevice, kPlateOption, isNew);
    editor->m_groupId = group;
    Dialog_Base frame(editor, LoadStringFromID(kPlateDialogTitle), this, true, 0);
    return kvwidgets::runDialog(&frame);
}

void PreViewFaceList::slotModifyInfo()
{
    kvlivefaces::Env &e = kvlivefaces::env();
    if (m_curItem && m_curItem->m_nItemMode != PreViewFaceListItem::Plate) {
        if (e.runFaceItemInfo
            && e.runFaceItemInfo(this, kDetailsModify, m_curItem->m_pDevice, m_curObj, 0) == ResultAccepted)
            e.notice(LoadStringFromID(kTextModified), true);
    } else if (m_curItem && m_curItem->m_pDevice) {
        _LICENSEPLATEINFO record = plateFromRecord(m_curObj);
        const int group = m_curObj.value(QLatin1String("GrpId")).toInt();
        if (runPlateDialog(&record, false, group) == ResultAccepted && m_curItem)
            AddLPInfo(&record, group, false);
    }
    emit mouseMoveoutList();
}

bool PreViewFaceList::groupCheck(bool plate) const
{
    const DeviceIteminfo *device = m_curItem->m_pDevice;
    const QMap<qint64, QJsonObject> &groups = plate ? device->m_plateGroups : device->m_faceGroups;
    if (groups.isEmpty())
        return true;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (plate && it.key() != kUnlistedPlateGroup)
            return true;
        if (!plate && it.key() != kStrangerGroupId
            && it.value().value(QLatin1String("Name")).toString() != QLatin1String("Stranger"))
            return true;
    }
    return false;
}

void PreViewFaceList::slotAdd()
{
    kvlivefaces::Env &e = kvlivefaces::env();
    if (m_curItem && m_curItem->m_pDevice) {
        const bool plate = m_curItem->m_nItemMode == PreViewFaceListItem::Plate;
        if (!groupCheck(plate)) {
            e.notice(LoadStringFromID(kTextNoGroup), false);
        } else {
            auto *picker = new AddFaceToGrpWidget(m_curItem->m_pDevice, plate ? kPlateGroups : kFaceGroups);
            QPointer<AddFaceToGrpWidget> guard(picker);
            Dialog_Base frame(picker, LoadStringFromID(kGroupDialogTitle), this, true, 0);
            const bool chosen = kvwidgets::runDialog(&frame) == ResultAccepted && guard;
            const int group = chosen ? guard->getGrpId() : 0;
            if (chosen && m_curItem && m_curItem->m_pDevice) {
                if (plate) {
                    _LICENSEPLATEINFO record;
                    record.strPlate = m_curObj.value(QLatin1String("SnapId")).toString();
                    if (runPlateDialog(&record, true, group) == ResultAccepted && m_curItem)
                        AddLPInfo(&record, group, true);
                } else if (e.runFaceItemInfo
                           && e.runFaceItemInfo(this, kDetailsAdd, m_curItem->m_pDevice, m_curObj, group)
                                  == ResultAccepted) {
                    e.notice(LoadStringFromID(kTextAdded), true);
                }
            }
        }
    }
    emit mouseMoveoutList();
}

void PreViewFaceList::AddLPInfo(_LICENSEPLATEINFO *p, long long group, bool add)
{
    const QJsonObject plate{{QStringLiteral("Id"), p->strPlate},
                            {QStringLiteral("GrpId"), qint64(group)},
                            {QStringLiteral("PlateColor"), p->nColor},
                            {QStringLiteral("CarBrand"), p->strCarBrand},
                            {QStringLiteral("CarType"), p->strCarType},
                            {QStringLiteral("Owner"), p->strOwner},
                            {QStringLiteral("Sex"), p->nSex},
                            {QStringLiteral("IdCode"), p->strIdCode},
                            {QStringLiteral("Phone"), p->strPhone},
                            {QStringLiteral("Domicile"), p->strDomicile},
                            {QStringLiteral("Job"), p->strJob},
                            {QStringLiteral("Remark"), p->strRemark},
                            {QStringLiteral("EnableChnAlarm"), p->EnableChnAlarm},
                            {QStringLiteral("Enablechannelarray"), p->EnableChnAlarm},
                            {QStringLiteral("VoicePromptsChn"), p->VoicePromptsChn},
                            {QStringLiteral("VoicePromptsSel"), p->VoicePromptsSel},
                            {QStringLiteral("VoicePromptsTm"), p->VoicePromptsTm}};
    const QJsonObject body{{QStringLiteral("data"), QJsonObject{{QStringLiteral("PlateInfo"), QJsonArray{plate}}}}};
    // The record carries owner and identity data: the log gets its size only.
    qDebug() << "AddLPInfo" << __LINE__ << "modify LPinfo json:"
             << QJsonDocument(body).toJson(QJsonDocument::Compact).size() << "bytes";
    DeviceIteminfo *device = m_curItem ? m_curItem->m_pDevice : nullptr;
    if (!device || !device->m_httpObj)
        return;
    device->m_httpObj->postAPI(add ? QStringLiteral("/API/AI/Plates/Add") : QStringLiteral("/API/AI/Plates/Modify"),
                               body, add ? kPlateAddType : kPlateModifyType, kPlateTimeoutSec, -1);
}

void PreViewFaceList::analysisDataInfo(int type, QJsonObject reply, int)
{
    if (type != kPlateAddType && type != kPlateModifyType)
        return;
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const int n = data.value(QLatin1String("Count")).toInt();
    const int code = data.value(QLatin1String("Result")).toArray().at(0).toInt();
    kvlivefaces::Env &e = kvlivefaces::env();
    if (n == 1 && code == 0)
        e.notice(LoadStringFromID(kTextPlateSaved), true);
    else if (code != 0)
        e.notice(LoadStringFromID(kTextPlateFailed), false);
}
