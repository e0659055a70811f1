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

// The remote playback page, opened (or raised, so that the operator sees
// the new tasks) first; it may stand in a detached window.
Widget_Playback *remotePlaybackPage()
{
    auto *main = qobject_cast<MainWindow *>(KvWindBase::s_mainwindow);
    if (!main)
        return nullptr;
    main->openSubWindow(kRemotePlaybackPage, true);
    return qobject_cast<Widget_Playback *>(main->isPageExist(QStringLiteral("Remote_PlayBack")));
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
