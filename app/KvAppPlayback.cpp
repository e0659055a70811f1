#include "KvAppPlayback.h"

#include "KvShellServices.h"
#include "Widget_Playback.h"

namespace kvplayback {

namespace {
constexpr int kPlaybackPage = 1;
} // namespace

void installPage()
{
    KvShellServices::instance()->registerPage(kPlaybackPage,
                                              [](QWidget *parent) -> QWidget * { return new Widget_Playback(parent); });
}

} // namespace kvplayback
