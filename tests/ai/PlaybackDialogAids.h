#pragma once
// What the playback dialog of an AI page showed while the test played the
// operator: how often a dialog ran, its title, the recordings its player
// found and the channel it plays.
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_Video.h"
#include "kvChannelData.h"
#include "kvRecordBars.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace aitest {

struct PlaybackSeen {
    int runs = 0;
    QString title;
    QStringList found;
    kvChannelData *channel = nullptr;
    int searches = 0; // the device's day searches while it ran
};

// Every dialog the page runs from now on is noted in `out` (and handed to
// `also`), then closed as the operator's close button would.
inline void watchPlaybackDialogs(PlaybackSeen &out, std::function<void(Dialog_Base *)> also = {})
{
    kvwidgets::setDialogRunner([&out, also](Dialog_Base *frame) {
        ++out.runs;
        if (also)
            also(frame);
        out.title = frame->getDialogTitle()->title();
        if (auto *w = frame->findChild<Widget_Playback_Fisheye *>()) {
            for (const _recfile_info_t &f : w->foundFiles())
                out.found << kvrecordbars::dateTimeText(f.detail.begin);
            out.channel = w->video()->getChannel();
        }
        return int(ResultCancelled);
    });
}

} // namespace aitest
