#pragma once
// What the playback dialog of an AI page showed while the test played the
// operator: how often a dialog ran, its title, the recordings its player
// found and the channel it plays.
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvTestSupport.h"
#include "KvVideoSink.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_Video.h"
#include "kvChannelData.h"
#include "kvRecordBars.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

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

// The pictures `renderers` was given for one native window, in order.
inline std::vector<kv::RecordedPicture> picturesOf(const kv::NullVideoRendererFactory &renderers, void *window)
{
    std::vector<kv::RecordedPicture> out;
    for (const kv::RecordedPicture &p : renderers.pictures())
        if (p.window == window)
            out.push_back(p);
    return out;
}

// `picture` is the simulated device's 320 x 240 test pattern, decoded: its
// size, and light and dark areas rather than one flat colour. Its grey
// picture is saved as `name`.png among the test pictures.
inline void expectTestPattern(const kv::RecordedPicture &picture, const QString &name)
{
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 240);
    ASSERT_GE(picture.i420.size(), size_t(picture.width * picture.height));
    const auto luma = std::minmax_element(picture.i420.begin(), picture.i420.begin() + picture.width * picture.height);
    EXPECT_GT(int(*luma.second) - int(*luma.first), 64);
    QImage grey(picture.i420.data(), picture.width, picture.height, picture.width, QImage::Format_Grayscale8);
    grey.copy().save(kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace aitest
