#include "KvAppFaceSearch.h"

#include "KvBackupFaceRecordWidget.h"
#include "KvFaceID.h"
#include "KvRepeatVisitors.h"
#include "KvShellServices.h"
#include "License_Plate_Dection.h"
#include "MainWindow.h"
#include "Widget_Playback.h"
#include "kvFaceSearch.h"

namespace kvappfacesearch {

namespace {
constexpr int kRemotePlaybackPage = 1;

// The remote playback page, opened first when it is not open yet.
Widget_Playback *remotePlaybackPage()
{
    auto *main = qobject_cast<MainWindow *>(KvWindBase::s_mainwindow);
    if (!main)
        return nullptr;
    auto *playback = main->findChild<Widget_Playback *>();
    if (!playback) {
        main->openSubWindow(kRemotePlaybackPage, true);
        playback = main->findChild<Widget_Playback *>();
    }
    return playback;
}
} // namespace

void install()
{
    KvShellServices::instance()->registerPage(
        KvFaceID::kPageNumber, [](QWidget *parent) -> QWidget * { return new KvFaceID(true, nullptr, parent); });
    KvShellServices::instance()->registerPage(kvFaceSearch::kPageNumber,
                                              [](QWidget *parent) -> QWidget * { return new kvFaceSearch(parent); });
    kvFaceSearch::setPlateTabFactory([](QWidget *parent) -> QWidget * { return new License_Plate_Dection(parent); });
    kvFaceSearch::setRepeatVisitorsTabFactory(
        [](QWidget *parent) -> QWidget * { return new KvRepeatVisitors(parent); });
    KvBackupFaceRecordWidget::setPlaybackHandOff(
        [](DeviceIteminfo *device, const QList<_KvFaceRecordTimeInfo> &spans, bool encrypt) {
            // The page shows its backup tab with the new tasks.
            if (Widget_Playback *playback = remotePlaybackPage())
                playback->addFaceRecordBackup(device, spans, encrypt);
        });
}

} // namespace kvappfacesearch
