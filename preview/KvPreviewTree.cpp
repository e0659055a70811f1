// The live view page's reactions to its left panel: the device tree's click
// kinds, the channel list of direct device login, open and stop all, login
// and logout from the tree, the first and the automatic opening, and leaving
// and re-entering the page.
#include "CXmlLanguage.h"
#include "KvClock.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvDeviceHooks.h"
#include "KvEquipmentModelEnv.h"
#include "KvEquipmentTable.h"
#include "KvFaceAlarmReport.h"
#include "KvPreview.h"
#include "KvPreviewCommon.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "KvVolumeWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewDevList.h"
#include "PreviewMap.h"
#include "PreviewTree.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "VideoControlBarManager.h"
#include "kvChannelData.h"
#include "kvCustomTreeWidget.h"
#include "kvGroupData.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTimer>

bool KvPreview::s_bAutoOpenDone = false;
int KvPreview::s_nAutoOpenAttempts = 0;

using kvpv::text;

namespace {
DeviceIteminfo *groupDevice(const kvGroupData *group)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    return group && env ? env->deviceByGroupId(group->getID()) : nullptr;
}

constexpr int kFaceGroupQuery = 123;
constexpr int kPlateGroupQuery = 223;

void pageWarn(int id)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text(id), KvPreview::kMsgMs);
}
} // namespace

// Installs the live view's own tree view in the searchable tree widget.
void kvpvInstallPreviewTree()
{
    kvCustomTreeWidget::setPreviewViewFactory([](QWidget *parent, QSortFilterProxyModel *proxy) {
        // The live view shows the client's one device tree model.
        if (!proxy->sourceModel())
            if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
                proxy->setSourceModel(model);
        auto *tree = new PreviewTree(parent);
        tree->setModel(proxy);
        tree->setItemDelegate(new KvPreviewModelDelege(true, tree));
        tree->setProxyModel(proxy);
        return tree;
    });
}

// ---- click kinds ------------------------------------------------------------------------------

void KvPreview::clickGroupRes(kvGroupData *group, int kind)
{
    if (!group)
        return;
    switch (kind) {
    case PreviewTree::OpenAll:
        m_pVideoScreen->openGroupRequest(group, true);
        break;
    case PreviewTree::CloseAll:
        closeAllChannel(group);
        break;
    case PreviewTree::DevTalk:
    case PreviewTree::MobileDev:
    case PreviewTree::SyncNames:
    case PreviewTree::ManualAlarm:
    case PreviewTree::DevInfo:
        OpenDevFormGrp(group, kind);
        break;
    case PreviewTree::Playback:
        OnPlayback(group);
        break;
    case PreviewTree::RemoteConfig:
    case PreviewTree::AiSetup:
    case PreviewTree::AiAlarm:
    case PreviewTree::SerialCommands:
        if (DeviceIteminfo *dev = groupDevice(group))
            emit deviceActionRequest(kind, dev);
        break;
    case PreviewTree::LoginLogout:
        loginOrLogout(group);
        break;
    case PreviewTree::ShowAll:
    case PreviewTree::ShowOnline:
        showOrhideChn(group, kind);
        break;
    default:
        break;
    }
}

void KvPreview::clickChannelRes(kvChannelData *channel, int kind)
{
    if (kind == PreviewTree::Select)
        syncCurrentVideo(channel);
    else if (kind == PreviewTree::Open)
        OnTreeItemDbClick(channel);
}

void KvPreview::OpenDevFormGrp(kvGroupData *group, int kind)
{
    DeviceIteminfo *dev = groupDevice(group);
    if (!dev)
        return;
    if (kind == PreviewTree::SyncNames)
        dev->queryChName(true);
    else if (kind == PreviewTree::DevTalk || kind == PreviewTree::MobileDev || kind == PreviewTree::ManualAlarm ||
             kind == PreviewTree::DevInfo)
        emit deviceActionRequest(kind, dev);
}

void KvPreview::showOrhideChn(kvGroupData *group, int kind)
{
    if (!group || (kind != PreviewTree::ShowAll && kind != PreviewTree::ShowOnline))
        return;
    group->channelsShown = kind == PreviewTree::ShowAll;
    if (m_pDevTree)
        m_pDevTree->updatemodel();
}

// ---- opening and selecting one channel ------------------------------------------------------

void KvPreview::OnTreeItemDbClick(kvChannelData *channel)
{
    if (!channel)
        return;
    if (m_bCruise) {
        pageWarn(1195);
        return;
    }
    for (PreviewVideo *v : PreviewMap::getPreviewVideo(channel)) {
        if (!v || v->grid() != m_pVideoScreen)
            continue;
        if (v->isPlaying()) {
            m_pVideoScreen->controlBar()->hideControlBar();
            m_pVideoScreen->maxmizeOrRestoreVideo(false);
            return;
        }
        break;
    }
    m_pVideoScreen->openChannel(channel);
    const QList<PreviewVideo *> shown = PreviewMap::getPreviewVideo(channel);
    if (!shown.isEmpty() && shown.first())
        doCurVideoStatusChanged(m_pVideoScreen->selectedVideo());
}

static kvChannelData *rowChannel(PreviewDevList *list, QListWidgetItem *item)
{
    DeviceIteminfo *dev = KvPreviewEnv::loginDevice();
    const int row = list && item ? list->row(item) : -1;
    return dev && row >= 0 && row < dev->m_channels.size() ? dev->m_channels[row] : nullptr;
}

void KvPreview::OnChListItemDbClick(QListWidgetItem *item)
{
    kvChannelData *channel = rowChannel(m_pDevList, item);
    if (!channel)
        return;
    const QList<PreviewVideo *> shown = PreviewMap::getPreviewVideo(channel);
    PreviewVideo *first = shown.isEmpty() ? nullptr : shown.first();
    if (first && first->isPlaying()) {
        KvVideoScreen *grid = first->grid() ? first->grid() : m_pVideoScreen;
        grid->controlBar()->hideControlBar();
        grid->maxmizeOrRestoreVideo(false);
        return;
    }
    m_pVideoScreen->openChannel(channel);
    const QList<PreviewVideo *> now = PreviewMap::getPreviewVideo(channel);
    if (!now.isEmpty() && now.first())
        doCurVideoStatusChanged(m_pVideoScreen->selectedVideo());
}

void KvPreview::OnChListItemClick(QListWidgetItem *item) { syncCurrentVideo(rowChannel(m_pDevList, item)); }

void KvPreview::syncCurrentVideo(kvChannelData *channel)
{
    if (!channel) {
        m_pVideoScreen->setSelectedVideo(nullptr);
        return;
    }
    const QList<PreviewVideo *> shown = PreviewMap::getPreviewVideo(channel);
    PreviewVideo *first = shown.isEmpty() ? nullptr : shown.first();
    auto frameOf = [](PreviewVideo *v) { return qobject_cast<PreviewVideoFrame *>(v->parentWidget()); };
    if (!first) {
        m_pVideoScreen->setSelectedVideo(nullptr);
        m_pVideoScreen->controlBar()->hideControlBar();
        return;
    }
    if (first->grid() == m_pVideoScreen) {
        m_pVideoScreen->setSelectedVideo(frameOf(first));
        m_pVideoScreen->controlBar()->hideControlBar();
        return;
    }
    m_pVideoScreen->setSelectedVideo(nullptr);
    if (KvVideoScreen *other = first->grid()) {
        other->setSelectedVideo(frameOf(first));
        other->controlBar()->hideControlBar();
    }
    m_pVideoScreen->controlBar()->hideControlBar();
}

// ---- open all, close all, playback ------------------------------------------------------------

void KvPreview::doOpenAllClicked()
{
    if (deviceLogin())
        m_pVideoScreen->openDevAllPreview(false, false);
    else
        m_pVideoScreen->openAllPreview();
}

void KvPreview::openAllChannel(kvGroupData *group)
{
    if (group)
        m_pVideoScreen->openGroupRequest(group, true);
}

void KvPreview::openAllChannel(DeviceIteminfo *device)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!device || !model)
        return;
    if (kvGroupData *group = model->getGroupByGrpID(device->m_groupId))
        m_pVideoScreen->openGroupRequest(group, true);
}

void KvPreview::closeAllChannel(kvGroupData *group)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!group || !model)
        return;
    const bool custom = group->getGroupType() == 2 || group->getGroupType() == 10;
    for (kvChannelData *ch : model->getAllChannel(group, custom ? 1 : 2))
        for (PreviewVideo *v : PreviewMap::getPreviewVideo(ch))
            if (auto *frame = v ? qobject_cast<PreviewVideoFrame *>(v->parentWidget()) : nullptr)
                frame->stopPreview(true, true);
    m_pVideoScreen->controlBar()->hideControlBar();
    if (m_pVideoScreen->isAllPreviewStop())
        setSoundButtonOff();
}

void KvPreview::OnPlayback(kvGroupData *group)
{
    if (!group)
        return;
    DeviceIteminfo *dev = groupDevice(group);
    if (dev && dev->getfactoryType() == 3) {
        pageWarn(2583);
        return;
    }
    emit playbackRequest(group);
}

// ---- login and logout -------------------------------------------------------------------------

void KvPreview::loginOrLogout(kvGroupData *group)
{
    DeviceIteminfo *dev = groupDevice(group);
    if (!dev)
        return;
    const bool login = group->getStatus() == 1;
    if (login)
        dev->login(true, true, QString());
    else
        dev->logout(false, true, true, true);
    if (kvedition::autoLoginOnly()) {
        dev->m_autoLogin = login;
        KvEquipmentTable table;
        table.modifyDeviceForAutoLogin(dev);
    }
}

// ---- first and automatic opening --------------------------------------------------------------

void KvPreview::FirstOpenDevAllPreview() { FirstOpenDevAllPreview(-1); }

void KvPreview::FirstOpenDevAllPreview(int chNo)
{
    QWidget *top = window();
    if (top && top->isVisible()) {
        if (m_pFirstOpenTimer) {
            m_pFirstOpenTimer->stop();
            delete m_pFirstOpenTimer;
            m_pFirstOpenTimer = nullptr;
        }
        if (!m_bFirstOpenDone && chNo == -1) {
            m_bFirstOpenDone = true;
            m_pVideoScreen->openDevAllPreview(true, true);
        }
        return;
    }
    if (chNo != -1)
        return;
    if (!m_pFirstOpenTimer) {
        m_pFirstOpenTimer = new QTimer(this);
        m_pFirstOpenTimer->setInterval(kv::scaledMs(kFirstOpenRetryMs));
        connect(m_pFirstOpenTimer, &QTimer::timeout, this, qOverload<>(&KvPreview::FirstOpenDevAllPreview),
                Qt::UniqueConnection);
    }
    if (!m_pFirstOpenTimer->isActive())
        m_pFirstOpenTimer->start();
}

void KvPreview::AutoOpenPreview(bool reset, DeviceIteminfo *device)
{
    if (reset) {
        s_bAutoOpenDone = false;
        s_nAutoOpenAttempts = 0;
    } else if (s_bAutoOpenDone) {
        return;
    }
    if (s_nAutoOpenAttempts >= kAutoOpenAttempts)
        return;
    ++s_nAutoOpenAttempts;
    QPointer<KvPreview> self(this);
    auto retry = [self] {
        if (s_nAutoOpenAttempts < kAutoOpenAttempts)
            QTimer::singleShot(kv::scaledMs(kAutoOpenRetryMs), self, [self] {
                if (self)
                    self->AutoOpenPreview(false, nullptr);
            });
    };
    if (!isVisible()) {
        retry();
        return;
    }
    DeviceIteminfo *used = device;
    if (!used) {
        kvTreeEnv *env = kvTreeEnv::instance();
        for (DeviceIteminfo *d : env ? env->devices() : QList<DeviceIteminfo *>())
            if (d && d->isOnlineDev() && d->m_previewStatus) {
                used = d;
                break;
            }
        if (!used) {
            retry();
            return;
        }
    }
    s_bAutoOpenDone = true;
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (used->m_previewStatus && model)
        if (kvGroupData *group = model->getGroupByGrpID(used->m_groupId))
            m_pVideoScreen->openGroupRequest(group, true);
    if (m_pDevTree)
        m_pDevTree->SearchFilter(true);
}

// ---- leaving and re-entering the page ----------------------------------------------------------

void KvPreview::openOrClosePreviewForPageChange(bool leaving)
{
    m_bAway = leaving;
    // The device information panel does not stay over another page; its
    // hiding shows the windows, which are hidden again below.
    if (leaving && m_pDevInfoPanel && m_pDevInfoPanel->isVisible())
        m_pDevInfoPanel->hidewidget();
    const QList<PreviewVideoFrame *> cells = m_pVideoScreen->windows();
    for (PreviewVideoFrame *f : cells)
        f->video()->setVisible(!leaving);
    if (m_bCruise) {
        if (!leaving) {
            m_bCruisePaused = false;
            resumeCruise();
            return;
        }
        m_bCruisePaused = true;
        stopCruiseTimer();
        m_pVideoScreen->stopDelayTime();
    }
    for (PreviewVideoFrame *f : cells)
        if (f->isPlayback(true))
            f->restorePreviewSlot();
    for (PreviewVideoFrame *f : cells) {
        PreviewVideo *v = f->video();
        kvChannelData *ch = v->channel();
        if (!ch)
            continue;
        if (leaving) {
            if (!v->isPlaying() && ch->getPreviewStatus() != 3)
                continue;
            if (m_bCruise) {
                v->stopPreview();
            } else {
                v->pausePlayer(true);
                v->setResumeOnShow(true);
            }
        } else if (v->resumeOnShow() && ch->getPreviewStatus() != 3) {
            v->setResumeOnShow(false);
            v->startPreview(true);
            if (m_pVideoScreen->waitsForItsPage(f))
                v->pausePlayer(true);
        }
    }
    if (!leaving && !deviceLogin()) {
        // The face and plate groups of every device are asked again through
        // the face data services the device hooks reach.
        kvTreeEnv *env = kvTreeEnv::instance();
        if (KvDeviceHooks *face = DeviceIteminfo::hooks())
            for (DeviceIteminfo *d : env ? env->devices() : QList<DeviceIteminfo *>())
                if (d) {
                    face->getGroupInfo(d, QStringLiteral("FDGroup_getInitGroupConfig_VMS"), kFaceGroupQuery);
                    face->getLicensePlateGroup(d, QStringLiteral("PlateGroup_getInitGroupConfig_VMS"), kPlateGroupQuery);
                }
        KvAppSettings *s = KvAppSettings::instance();
        if (s && s->isTolva && m_pDevTree)
            m_pDevTree->SearchFilter(true);
    }
}

