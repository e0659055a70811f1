#include "KvAppLiveView.h"

#include "widget_channel_modify.h"

#include "KvPreview.h"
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
#include "kvGroupData.h"
#include "kvTreeEnv.h"

#include <QApplication>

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

} // namespace

void installPage()
{
    KvShellServices::instance()->registerPage(0, [](QWidget *parent) -> QWidget * {
        auto *page = new KvPreview(parent);
        // With a local account the live view's AI alarm entry opens the alarm configuration page.
        if (auto *main = qobject_cast<MainWindow *>(parent); main && Model_ServiceLocator::kv_nLoginType == 0)
            QObject::connect(page, &KvPreview::OpenAIAlarmConfig, main, &MainWindow::OpenAlarmConfigPage,
                             Qt::UniqueConnection);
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
    VideoControlBarManager::setPanelHiders(&KvWindBase::hideAllPrevPtz, &KvWindBase::hideAllPrevFisheye);
    kvTreeEnv::setPreviewHooks(
        [](kvChannelData *channel) { return PreviewMap::getPreviewVideo(channel).size(); },
        [](kvChannelData *channel) {
            for (PreviewVideo *v : PreviewMap::getPreviewVideo(channel))
                if (v->isVisible() && !v->isPlaying())
                    v->startPreview(true);
        });
}

void installWindowSource(MainWindow &window)
{
    window.setLiveWindowSource(
        [] {
            QList<kvshell::LiveWindowState> states;
            for (PreviewVideo *v : liveWindows()) {
                kvshell::LiveWindowState s;
                s.starting = v->isStarting();
                s.playing = v->isPlaying();
                s.startedMs = v->startTime().isValid() ? v->startTime().toMSecsSinceEpoch() : 0;
                states << s;
            }
            return states;
        },
        [](int index) {
            const QList<PreviewVideo *> windows = liveWindows();
            if (index >= 0 && index < windows.size() && windows[index]->frame())
                windows[index]->frame()->stopPreview(true, true);
        },
        [] {
            for (PreviewVideo *v : liveWindows())
                if (KvVideoScreen *g = v->grid())
                    return g->windowsPerPage() == 1;
            return false;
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
