// Sound of the pages when the window shows another one, and the side panels
// of the live-view pages: routed by the page's name.
#include "KvWindBase.h"

#include "KvPreview.h"
#include "Widget_LocalPlayback.h"
#include "Widget_Playback.h"

#include <QStackedWidget>

namespace {

// The live-view pages of every sub window, then of the main window.
QList<KvPreview *> livePages(KvWindBase *main)
{
    QList<KvPreview *> pages;
    if (!main)
        return pages;
    // This is a copy, so adding the main window below leaves the list of sub windows itself
    // unchanged.
    QList<KvWindBase *> windows = main->subWindows();
    windows.append(main);
    for (KvWindBase *w : qAsConst(windows)) {
        // A null window, or one without a stack, gives a null stack here, and the loop's condition
        // then skips it.
        QStackedWidget *stack = w ? w->pageStack() : nullptr;
        for (int i = 0; stack && i < stack->count(); ++i) {
            QWidget *page = stack->widget(i);
            // The name picks out the live-view pages; the cast then leaves out a widget of another
            // class under the same name, such as the empty page opened when no creator gives one.
            if (page->objectName() == QLatin1String("Mainview"))
                if (auto *live = qobject_cast<KvPreview *>(page))
                    pages << live;
        }
    }
    return pages;
}

} // namespace

void KvWindBase::hideAllPrevPtz()
{
    for (KvPreview *page : livePages(s_mainwindow))
        page->hidePtzPanel();
}

void KvWindBase::hideAllPrevFisheye()
{
    for (KvPreview *page : livePages(s_mainwindow))
        page->hideFisheyePanel();
}

// The flag goes on unchanged to the page's own handler. A null page, or one with another name, is
// left alone, so callers need not check the kind of page first.
void KvWindBase::openOrCloseSound(QWidget *page, bool close)
{
    if (!page)
        return;
    const QString name = page->objectName();
    if (name == QLatin1String("Mainview")) {
        if (auto *live = qobject_cast<KvPreview *>(page))
            live->openOrCloseSoundForPageChange(close);
    } else if (name == QLatin1String("Remote_PlayBack")) {
        if (auto *playback = qobject_cast<Widget_Playback *>(page))
            playback->openOrCloseSoundForPageChange(close);
    } else if (name == QLatin1String("Local_PlayBack")) {
        if (auto *local = qobject_cast<Widget_LocalPlayback *>(page))
            local->openOrCloseVideoForPageChange(close);
    }
}

void KvWindBase::playbackStateChanged(QWidget *page)
{
    if (auto *playback = qobject_cast<Widget_Playback *>(page))
        playback->updateSmartWidgetSate();
}
