#include "KvAppPlayback.h"

#include "KvShellServices.h"
#include "KvStatusBar.h"
#include "KvWindBase.h"
#include "MainWindow.h"
#include "Widget_Config.h"
#include "Widget_Playback.h"
#include "kvPlayVideoBackupWidget.h"

namespace kvplayback {

namespace {
constexpr int kPlaybackPage = 1;
constexpr int kConfigPage = 11;
} // namespace

void installPage()
{
    // The backup page's storage settings: the file and path page of the
    // local configuration window.
    kvPlayVideoBackupWidget::setStorageSettingsOpener([] {
        auto *main = qobject_cast<MainWindow *>(KvWindBase::s_mainwindow);
        if (!main)
            return;
        main->openSubWindow(kConfigPage, true);
        if (auto *config = qobject_cast<Widget_Config *>(main->isPageExist(QStringLiteral("System_Config"))))
            config->SwitchFileWidget();
    });
    KvShellServices::instance()->registerPage(kPlaybackPage, [](QWidget *parent) -> QWidget * {
        auto *page = new Widget_Playback(parent);
        // The window that opens the page: its moves, and its alarm bar that
        // follows smart playback.
        if (auto *window = qobject_cast<KvWindBase *>(parent)) {
            QObject::connect(window, &KvWindBase::windowBaseMove, page, &Widget_Playback::windowBaseMoveRes,
                             Qt::UniqueConnection);
            if (auto *bar = window->findChild<Widget_StatusBar *>())
                QObject::connect(page, &Widget_Playback::smartPlayBackSig, bar, &Widget_StatusBar::smartPalyBackResp,
                                 Qt::UniqueConnection);
        }
        return page;
    });
}

} // namespace kvplayback
