#include "KvAppLiveView.h"

#include "widget_channel_modify.h"

#include "KvEquipmentModel.h"
#include "KvMonitorManage.h"
#include "KvPreview.h"
#include "KvPreviewEnv.h"
#include "KvShellServices.h"
#include "KvVideoScreen.h"
#include "MainWindow.h"
#include "Model_ServiceLocator.h"
#include "PreviewMap.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "VideoControlBarManager.h"
#include "Widget_Playback.h"
#include "kvChannelData.h"
#include "kvCustomTreeWidget.h"
#include "kvGroupData.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QApplication>
#include <QPointer>

namespace kvliveview {

namespace {

constexpr int kRemotePlaybackPage = 1;

// Every live window of every grid, grids shown full screen included.
QList<PreviewVideo *> liveWindows()
{
    QList<PreviewVideo *> out;
    QList<KvVideoScreen *> grids;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *g = qobject_cast<KvVideoScreen *>(top))
            grids << g;
        grids << top->findChildren<KvVideoScreen *>();
    }
    for (KvVideoScreen *g : qAsConst(grids))
        for (PreviewVideoFrame *f : g->windows())
            if (!out.contains(f->video()))
                out << f->video();
    return out;
}

kvItemData *treeNode(const QModelIndex &source)
{
    const auto *model = qobject_cast<const kvTreeModel *>(source.model());
    return model ? model->objectPointFromIndex(source) : nullptr;
}

// The searchable device trees (the live view's, the e-map page's) filter by
// their kind through the device tree's own proxy (a group shows all its
// channels or only the online ones) and name the device of their selected row
// (a device's group or one of its channels) for the panel buttons that act on
// "the selected device".
void installLiveTree()
{
    kvTreeModelProxy::installForTreeWidgets();
    kvCustomTreeWidget::NodeAccess access;
    access.itemType = [](const QModelIndex &source) {
        const kvItemData *node = treeNode(source);
        return node ? node->getTreeItemType() : 0;
    };
    access.channelDevice = [](const QModelIndex &source) -> DeviceIteminfo * {
        const auto *channel = dynamic_cast<const kvChannelData *>(treeNode(source));
        return channel ? channel->getDevice() : nullptr;
    };
    access.groupId = [](const QModelIndex &source) -> quint64 {
        const kvItemData *node = treeNode(source);
        return node ? node->getID() : 0;
    };
    access.deviceByGroupId = [](quint64 groupId) -> DeviceIteminfo * {
        const KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
        return devices ? devices->getDevItemByGrpID(groupId) : nullptr;
    };
    kvCustomTreeWidget::setNodeAccess(std::move(access));
}

// The live windows' main-stream switch weighs the resource monitor's last
// processor and graphics figures, and a channel opens the stream its device
// forces on it.
void installWindowSources()
{
    KvPreviewEnv::setLoadSource([] {
        KvPreviewEnv::Load load;
        load.cpu = MonitorManage::s_cpuUsageRate;
        load.gpu = MonitorManage::s_gpuUsageRate;
        return load;
    });
    KvPreviewEnv::setForcedStreamSource(
        [](kvChannelData *channel) { return channel ? channel->getForcedStream() : qint64(-1); });
}

} // namespace

void installPage()
{
    installLiveTree();
    installWindowSources();
    KvShellServices::instance()->registerPage(0, [](QWidget *parent) -> QWidget * {
        auto *page = new KvPreview(parent);
        // With a local account the live view's AI alarm entry opens the alarm configuration page.
        if (auto *main = qobject_cast<MainWindow *>(parent); main && Model_ServiceLocator::kv_nLoginType == 0)
            QObject::connect(page, &KvPreview::OpenAIAlarmConfig, main, &MainWindow::OpenAlarmConfigPage,
                             Qt::UniqueConnection);
        if (KvWindBase::s_mainwindow)
            QObject::connect(KvWindBase::s_mainwindow, &KvWindBase::show19201280Sig, page, &KvPreview::relayoutPage);
        // The tree's playback entry opens the remote playback page on the group.
        if (auto *main = qobject_cast<MainWindow *>(parent))
            QObject::connect(page, &KvPreview::playbackRequest, main, [main](kvGroupData *group) {
                main->openSubWindow(kRemotePlaybackPage, true);
                QObject *found = main->isPageExist(QStringLiteral("Remote_PlayBack"));
                if (auto *playback = qobject_cast<Widget_Playback *>(found))
                    playback->openDragDevResp(group);
            });
        return page;
    });
    kvpvInstallChannelEditor();
    kvpvInstallLightBridge();
    VideoControlBarManager::setPanelHiders(&KvWindBase::hideAllPrevPtz, &KvWindBase::hideAllPrevFisheye);
    kvpvInstallTreeHooks();
}

namespace {
// Every window that shows a channel, in the channel map's order, once each:
// what the overload guard looks at and stops.
QList<PreviewVideo *> mappedWindows()
{
    QList<PreviewVideo *> out;
    for (PreviewVideo *v : PreviewMap::getAllPreviewVideo())
        if (!out.contains(v))
            out << v;
    return out;
}
} // namespace

void installWindowSource(MainWindow &window)
{
    window.setLiveWindowSource(
        [] {
            QList<kvshell::LiveWindowState> states;
            for (PreviewVideo *v : mappedWindows()) {
                kvshell::LiveWindowState s;
                s.starting = v->isStarting();
                s.playing = v->isPlaying();
                s.startedMs = v->startTime().isValid() ? v->startTime().toMSecsSinceEpoch() : 0;
                states << s;
            }
            return states;
        },
        [](const QList<int> &indexes) {
            // One look at the windows for all of them: a stopped window may
            // leave the channel map and move the others up.
            QList<QPointer<PreviewVideo>> windows;
            for (PreviewVideo *v : mappedWindows())
                windows << v;
            for (int index : indexes)
                if (index >= 0 && index < windows.size() && windows[index] && windows[index]->frame())
                    windows[index]->frame()->stopPreview(true, false);
        });
}

bool anyLiveWindow()
{
    for (PreviewVideo *v : liveWindows())
        if (v->isPlaying() || v->isStarting())
            return true;
    return false;
}

void stopLiveWindows()
{
    for (PreviewVideo *v : liveWindows())
        if ((v->isPlaying() || v->isStarting()) && v->frame())
            v->frame()->stopPreview(true, false);
}

} // namespace kvliveview
