// Sound of the pages when the window shows another one: routed by the
// page's name.
#include "KvWindBase.h"

#include "Widget_Playback.h"

void KvWindBase::openOrCloseSound(QWidget *page, bool close)
{
    if (!page)
        return;
    if (page->objectName() == QLatin1String("Remote_PlayBack")) {
        if (auto *playback = qobject_cast<Widget_Playback *>(page))
            playback->openOrCloseSoundForPageChange(close);
    }
}
