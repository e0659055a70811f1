#include "KvAppPlayback.h"

#include "KvShellServices.h"
#include "KvStatusBar.h"
#include "KvWindBase.h"
#include "Widget_Playback.h"

namespace kvplayback {

namespace {
constexpr int kPlaybackPage = 1;
} // namespace

void installPage()
{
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
