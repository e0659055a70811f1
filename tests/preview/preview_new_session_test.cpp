// What the windows beside the live grid do when their device's session is
// replaced by a new one (Edit Device and Save, the new login after the
// device ended its session, a refused login and the operator's next edit),
// through the device's own logins on the fake device library: an e-map
// window, the fisheye window, the video settings dialog's picture and the
// instant playback keep their channel, end their stream with the old session
// and play again on the new one; a logout for good ends them. In a live
// window the operator's local recording goes on in a new file and the
// broadcast on the linked IP speaker starts again, both told.
#include "NewSessionFixture.h"

#include "FisheyeWidget.h"
#include "KvEmapVideoScreen.h"
#include "KvIpSpeakerFacade.h"
#include "KvPreview.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "KvVideoscreenVoiceEdit.h"
#include "PreviewVideoSetting.h"
#include "previewTalkWidget.h"
#include "simpPlayback.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <functional>

using namespace pvtest;

namespace {

// An e-map window (the e-map page's cells; the alarm screens' live view is
// the same window) keeps its channel across a new session of its device and
// plays again on it, while waiting shows nothing playing and starts nothing;
// a logout for good lets its channel go.
TEST_F(NewSession, an_emap_window_plays_again_on_the_new_session)
{
    for (const How how : kAllWays) {
        SCOPED_TRACE(name(how));
        PreviewVideoFrameForEmap cell;
        cell.resize(320, 240);
        cell.show();
        cell.setChannel(ch(101));
        settleWorker();
        ASSERT_TRUE(cell.video()->isPlaying());
        const size_t before = starts().size();
        whileWaiting = [&] {
            EXPECT_FALSE(cell.video()->isPlaying());
            EXPECT_EQ(cell.video()->channel(), ch(101)) << "the window keeps its channel";
            EXPECT_EQ(starts().size(), before) << "nothing starts before the new session is logged in";
        };
        afterRefusal = whileWaiting;
        const bool again = replace(how);
        settleWorker();
        if (!again) {
            EXPECT_FALSE(cell.video()->isPlaying());
            EXPECT_EQ(cell.video()->channel(), nullptr);
            sessions->logBackIn(d);
            settleWorker();
            EXPECT_EQ(starts().size(), before) << "a window let go of does not start";
            continue;
        }
        EXPECT_TRUE(cell.video()->isPlaying());
        EXPECT_EQ(cell.video()->channel(), ch(101));
        EXPECT_EQ(startsTo(before, sessions->lastSession()), 1u);
        EXPECT_EQ(starts().size(), before + 1);
        cell.setChannel(nullptr);
        settleWorker();
    }
}

// The fisheye window plays its channel again on the new session, in the
// de-warp mode the operator had chosen; a logout for good ends it.
TEST_F(NewSession, the_fisheye_window_plays_again_on_the_new_session_in_its_mode)
{
    for (const How how : kAllWays) {
        SCOPED_TRACE(name(how));
        FisheyeWidget window(ch(101));
        ASSERT_NE(window.session(), nullptr);
        const FISHEYE_COMB_TYPE_E mode = FISHEYE_COMB_TYPE_E(2); // a mode other than none
        window.setFisheyeModeRsp(mode);
        const size_t before = starts().size();
        const size_t modesBefore = FakeSdk::instance().count("kv_set_fishsye_mode");
        whileWaiting = [&] {
            EXPECT_EQ(window.session(), nullptr);
            EXPECT_EQ(window.channel(), ch(101));
            EXPECT_EQ(starts().size(), before);
        };
        afterRefusal = whileWaiting;
        const bool again = replace(how);
        settleWorker();
        if (!again) {
            EXPECT_EQ(window.session(), nullptr);
            EXPECT_EQ(window.channel(), nullptr);
            sessions->logBackIn(d);
            EXPECT_EQ(starts().size(), before);
            continue;
        }
        EXPECT_NE(window.session(), nullptr);
        EXPECT_EQ(window.channel(), ch(101));
        EXPECT_EQ(startsTo(before, sessions->lastSession()), 1u);
        ASSERT_EQ(FakeSdk::instance().count("kv_set_fishsye_mode"), modesBefore + 1) << "the mode sent again";
        window.stopPreview();
    }
}

// The video settings dialog's picture plays again on the new session; the
// dialog stays open meanwhile. A logout for good stops it, as before.
TEST_F(NewSession, the_video_settings_picture_plays_again_on_the_new_session)
{
    for (const How how : kAllWays) {
        SCOPED_TRACE(name(how));
        PreviewVideoSetting dialog;
        dialog.setChannel(d->m_conn, ch(101));
        ASSERT_NE(dialog.previewHandle(), nullptr);
        const size_t before = starts().size();
        whileWaiting = [&] {
            EXPECT_EQ(dialog.previewHandle(), nullptr);
            EXPECT_EQ(starts().size(), before);
        };
        afterRefusal = whileWaiting;
        const bool again = replace(how);
        settleWorker();
        if (!again) {
            EXPECT_EQ(dialog.previewHandle(), nullptr);
            sessions->logBackIn(d);
            EXPECT_EQ(starts().size(), before);
            continue;
        }
        EXPECT_NE(dialog.previewHandle(), nullptr);
        EXPECT_EQ(startsTo(before, sessions->lastSession()), 1u);
        ASSERT_FALSE(starts().empty());
        EXPECT_NE(starts().back().picture, nullptr) << "the dialog's picture stream";
    }
}

// Instant playback in a live cell goes on on the new session from the second
// it had reached, paused when it was; a search still running searches again;
// a logout for good ends it.
TEST_F(NewSession, instant_playback_goes_on_on_the_new_session_where_it_was)
{
    std::intptr_t nextPlay = 0x7100;
    void *playDevice = nullptr;
    FakeSdk::instance().script("kv_start_remote_playback", [&](FakeCall &c) {
        playDevice = static_cast<remote_playback_param *>(c.pointers.at(0))->device;
        return std::intptr_t(++nextPlay);
    });
    const QString reached = QStringLiteral("2024-05-01 10:01:07");
    FakeSdk::instance().script("kv_get_current_time", [&](FakeCall &c) {
        qstrncpy(static_cast<char *>(c.pointers.at(1)), reached.toLatin1().constData(), size_t(c.numbers.at(0)));
        return std::intptr_t(0);
    });
    const QDateTime begin = QDateTime::fromString(QStringLiteral("2024-05-01 10:00:00"), "yyyy-MM-dd hh:mm:ss");
    struct Phase {
        const char *what;
        bool playing;
        bool paused;
        bool sound = false;
    };
    for (const Phase phase : {Phase{"playing", true, false}, Phase{"paused", true, true},
                              Phase{"playing with sound", true, false, true}, Phase{"searching", false, false}})
        for (const How how : {How::Edited, How::RefusedThenEdited, How::LoggedOutForGood}) {
            SCOPED_TRACE(std::string(phase.what) + ", " + name(how));
            QWidget cell;
            QFrame frame(&cell);
            simpPlayback pb(&cell);
            pb.startSearch(&frame, ch(101), begin, begin.addSecs(600));
            ASSERT_NE(pb.searchHandle(), nullptr);
            const size_t searches = FakeSdk::instance().count("kv_search_record_by_day");
            if (phase.playing) {
                const FakeCall c = FakeSdk::instance().callsOf("kv_search_record_by_day").back();
                auto cb = reinterpret_cast<kv_status_callback>(c.pointers.at(1));
                const QByteArray span = "{\"time\":\"2024-05-01 10:00:00 - 2024-05-01 10:05:00\"}";
                cb(span.constData(), c.pointers.at(2));
                cb("{}", c.pointers.at(2)); // the search's end
                QCoreApplication::processEvents();
                pb.OnTimer(); // the records are in: it plays
                ASSERT_NE(pb.playHandle(), nullptr);
                if (phase.paused)
                    pb.playback();
                if (phase.sound)
                    pb.OpenSoundOn();
            }
            const size_t plays = FakeSdk::instance().count("kv_start_remote_playback");
            const size_t seeks = FakeSdk::instance().count("kv_seek_by_time");
            whileWaiting = [&] {
                EXPECT_EQ(pb.playHandle(), nullptr);
                EXPECT_EQ(pb.searchHandle(), nullptr);
                EXPECT_TRUE(pb.isPlaying(&frame)) << "the cell stays in instant playback";
            };
            afterRefusal = whileWaiting;
            const bool again = replace(how);
            settleWorker();
            if (!again) {
                EXPECT_FALSE(pb.isPlaying(&frame));
                sessions->logBackIn(d);
                EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), plays);
                continue;
            }
            if (!phase.playing) {
                EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), searches + 1) << "searched again";
                EXPECT_NE(pb.searchHandle(), nullptr);
                pb.stopPlayback();
                pb.stopSearch();
                continue;
            }
            ASSERT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), plays + 1);
            EXPECT_EQ(playDevice, sessions->lastSession());
            ASSERT_EQ(FakeSdk::instance().count("kv_seek_by_time"), seeks + 1);
            EXPECT_EQ(QJsonDocument::fromJson(
                          QByteArray::fromStdString(FakeSdk::instance().callsOf("kv_seek_by_time").back().texts.at(0)))
                          .object()
                          .value("curDateTime")
                          .toString(),
                      reached);
            EXPECT_EQ(pb.playState(), phase.paused ? simpPlayback::kStatePaused : simpPlayback::kStatePlaying);
            // Sound the operator had on is on again on the new session (the
            // button still shows it on); none is opened for one without.
            const std::vector<FakeCall> opened = FakeSdk::instance().callsOf("kv_open_sound");
            const bool openedOnNew =
                !opened.empty() && opened.back().pointers.at(0) == reinterpret_cast<void *>(nextPlay);
            EXPECT_EQ(openedOnNew, phase.sound);
            pb.stopPlayback();
        }
}

// The speaker library as a recording fake: the channel's related speaker and
// the broadcasts started and stopped on it, installed while it lives.
struct SpeakerFake {
    DeviceIteminfo *const speaker;
    kvChannelData *const camera;
    QStringList calls;
    QString playedPath;
    int plays = 0;
    // What an intercom start answers (read at the start).
    bool intercomTaken = false;
    SpeakerFake(DeviceIteminfo *speakerDevice, kvChannelData *cameraChannel) : speaker(speakerDevice), camera(cameraChannel)
    {
        KvIpSpeakerBackend b;
        b.relatedSpeaker = [this](kvChannelData *c) { return c == camera ? speaker : nullptr; };
        b.startIntercom = [this](DeviceIteminfo *, qint64, QString &, QObject *) {
            calls << QStringLiteral("startIntercom");
            return intercomTaken;
        };
        b.stopIntercom = [this](DeviceIteminfo *) { calls << QStringLiteral("stopIntercom"); };
        b.startPlayAudioFile = [this](DeviceIteminfo *, qint64, QString &, const QString &path, int n, QObject *) {
            calls << QStringLiteral("startPlay");
            playedPath = path;
            plays = n;
            return true;
        };
        b.stopPlayAudioFile = [this](DeviceIteminfo *) { calls << QStringLiteral("stopPlay"); };
        b.textToAudioFile = [](const QString &) { return QStringLiteral("/tmp/spoken.wav"); };
        b.removeText = [](const QString &) {};
        b.existedAudioText = [](const QString &) { return false; };
        IPSpeakerManager::setBackend(b);
    }
    ~SpeakerFake() { IPSpeakerManager::setBackend(KvIpSpeakerBackend()); }
};

// The page shown with a live window opened on `channel`, once the device
// worker has started it.
PreviewVideoFrame *openLiveWindow(KvPreview &p, kvChannelData *channel)
{
    p.show();
    p.grid()->openChannel(channel);
    NewSession::settleWorker();
    return p.grid()->windows()[0];
}

// A live window that plays again on its device's new session starts the
// operator's local recording again, into a new file, and the broadcast on
// the linked IP speaker, from the plays it had done; the end and each start
// are told. A refused login first ends both, told, and starts nothing until
// the right one; a logout for good starts nothing again.
TEST_F(NewSession, a_live_windows_recording_and_broadcast_go_on_on_the_new_session_told)
{
    kvtest::OwnMessageHelper messages;
    SpeakerFake speakers(dev(2), ch(101));
    enum class What { Recording, Broadcast };
    for (const What what : {What::Recording, What::Broadcast})
        for (const How how : kAllWays) {
            SCOPED_TRACE(std::string(what == What::Recording ? "recording, " : "broadcast, ") + name(how));
            KvPreview &p = makePage();
            PreviewVideoFrame *f = openLiveWindow(p, ch(101));
            ASSERT_TRUE(f->video()->isPlaying());
            PreviewVideo *v = f->video();
            const size_t recordStarts = FakeSdk::instance().count("kv_start_record");
            const size_t recordStops = FakeSdk::instance().count("kv_stop_record_ex");
            BroadcastInfo info;
            info.isAudioFile = true;
            info.content = QStringLiteral("/tmp/warning.wav");
            info.playCount = 5;
            if (what == What::Recording) {
                f->startOrStopRecord();
                ASSERT_TRUE(v->isRecording());
            } else {
                KvVideoscreenVoiceEditWidget::s_BroadcastInfo = info;
                v->openOrCloseVoiceBroadcast(info);
                ASSERT_TRUE(v->isBroadcastOpen());
                // Two of the five plays done.
                emit IPSpeakerManager::getIPSpeakerManager()->ipSpeakerStatusSig(v, speakers.speaker, 101, QString(),
                                                                                  2, 5);
            }
            const QString firstFile = v->recordFile();
            speakers.calls.clear();
            const auto endedTold = [&] {
                EXPECT_FALSE(v->isRecording());
                EXPECT_FALSE(v->isBroadcastOpen());
                if (what == What::Recording) {
                    EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), recordStops + 1) << "the file is closed";
                    EXPECT_EQ(kvtest::takeShownMessage(messages),
                              LoadStringFromID(PreviewVideo::kMsgRecordEndedForSession));
                } else {
                    EXPECT_TRUE(speakers.calls.contains(QStringLiteral("stopIntercom")));
                }
            };
            afterRefusal = [&] {
                endedTold();
                EXPECT_EQ(FakeSdk::instance().count("kv_start_record"), recordStarts + (what == What::Recording ? 1 : 0));
                EXPECT_FALSE(speakers.calls.contains(QStringLiteral("startPlay")));
            };
            bool endChecked = false;
            whileWaiting = [&] {
                if (how != How::RefusedThenEdited)
                    endedTold();
                endChecked = true;
            };
            const bool again = replace(how);
            settleWorker();
            if (!again) {
                EXPECT_FALSE(v->isRecording());
                EXPECT_FALSE(v->isBroadcastOpen());
                sessions->logBackIn(d);
                EXPECT_EQ(FakeSdk::instance().count("kv_start_record"), recordStarts + (what == What::Recording ? 1 : 0));
                EXPECT_FALSE(speakers.calls.contains(QStringLiteral("startPlay")));
                p.grid()->stopAllPreview();
                settleWorker();
                continue;
            }
            EXPECT_TRUE(endChecked);
            ASSERT_TRUE(v->isPlaying());
            if (what == What::Recording) {
                EXPECT_TRUE(v->isRecording());
                EXPECT_EQ(FakeSdk::instance().count("kv_start_record"), recordStarts + 2);
                EXPECT_NE(v->recordFile(), firstFile) << "a new file";
                EXPECT_EQ(kvtest::takeShownMessage(messages), LoadStringFromID(PreviewVideo::kMsgRecordAgain));
                f->startOrStopRecord();
            } else {
                EXPECT_TRUE(v->isBroadcastOpen());
                EXPECT_TRUE(speakers.calls.contains(QStringLiteral("startPlay")));
                EXPECT_EQ(speakers.playedPath, info.content);
                EXPECT_EQ(speakers.plays, 3) << "the plays not yet done";
                EXPECT_EQ(kvtest::takeShownMessage(messages), LoadStringFromID(PreviewVideo::kMsgBroadcastAgain));
                v->openOrCloseVoiceBroadcast(info);
            }
            p.grid()->stopAllPreview();
            settleWorker();
        }
    KvVideoscreenVoiceEditWidget::s_BroadcastInfo = BroadcastInfo();
    PreviewVideo::m_nOpenTalk = 0;
}

// The talks started through the device library, and the sessions they
// went to.
std::vector<void *> talkStarts()
{
    std::vector<void *> out;
    for (const char *kind : {"kv_start_talk_to_device", "kv_start_talk_to_channel"})
        for (const FakeCall &c : FakeSdk::instance().callsOf(kind))
            out.push_back(const_cast<void *>(c.pointers.at(0)));
    return out;
}

// A live window's talk, with the device or on the linked IP speaker, ends
// with the device's session, told, and opens again on the new session, told;
// a refused login first starts nothing until the right one; a logout for
// good opens nothing again.
TEST_F(NewSession, a_live_windows_talk_opens_again_on_the_new_session_told)
{
    kvtest::OwnMessageHelper messages;
    SpeakerFake speakers(dev(2), ch(101));
    speakers.intercomTaken = true;
    for (const bool intercom : {false, true})
        for (const How how : kAllWays) {
            SCOPED_TRACE(std::string(intercom ? "intercom, " : "device talk, ") + name(how));
            KvPreview &p = makePage();
            PreviewVideo *v = openLiveWindow(p, ch(101))->video();
            ASSERT_TRUE(v->isPlaying());
            const auto open = [&] { return intercom ? v->isIpSpeakerTalkOpen() : v->isTalkOpen(); };
            if (intercom)
                v->openIpSpeakerTalk();
            else
                v->openTalk(true);
            ASSERT_TRUE(open());
            const size_t starts = talkStarts().size();
            const size_t stops = FakeSdk::instance().count("kv_stop_talk");
            speakers.calls.clear();
            kvtest::takeShownMessage(messages);
            const auto endedTold = [&] {
                EXPECT_FALSE(open());
                if (intercom)
                    EXPECT_TRUE(speakers.calls.contains(QStringLiteral("stopIntercom")));
                else
                    EXPECT_EQ(FakeSdk::instance().count("kv_stop_talk"), stops + 1) << "stopped on the old session";
                EXPECT_EQ(kvtest::takeShownMessage(messages), LoadStringFromID(PreviewVideo::kMsgTalkEndedForSession));
            };
            const auto nothingOpened = [&] {
                EXPECT_FALSE(open());
                EXPECT_EQ(talkStarts().size(), starts);
                EXPECT_FALSE(speakers.calls.contains(QStringLiteral("startIntercom")));
            };
            afterRefusal = [&] {
                endedTold();
                nothingOpened();
            };
            whileWaiting = [&] {
                if (how != How::RefusedThenEdited)
                    endedTold();
                nothingOpened();
            };
            const bool again = replace(how);
            settleWorker();
            if (!again) {
                sessions->logBackIn(d);
                settleWorker();
                nothingOpened();
                p.grid()->stopAllPreview();
                settleWorker();
                continue;
            }
            ASSERT_TRUE(v->isPlaying());
            EXPECT_TRUE(open());
            if (intercom) {
                EXPECT_TRUE(speakers.calls.contains(QStringLiteral("startIntercom")));
            } else {
                ASSERT_EQ(talkStarts().size(), starts + 1);
                EXPECT_EQ(talkStarts().back(), sessions->lastSession()) << "on the new session";
            }
            EXPECT_EQ(kvtest::takeShownMessage(messages), LoadStringFromID(PreviewVideo::kMsgTalkAgain));
            p.grid()->stopAllPreview();
            settleWorker();
            EXPECT_FALSE(open());
        }
    PreviewVideo::m_nOpenTalk = 0;
}

// The live view page's talk with a whole device ends with the device's
// session: stopped on that session and told, its icon off; it opens again
// on a new session that replaces it, told, and not after a logout for good.
TEST_F(NewSession, the_pages_device_talk_ends_with_the_session_and_opens_again_on_the_new_one)
{
    kvtest::OwnMessageHelper messages;
    constexpr int kTalkClosed = 166;
    for (const How how : kAllWays) {
        SCOPED_TRACE(name(how));
        KvPreview &p = makePage();
        p.show();
        settleWorker();
        p.openDevTalkForDev(d);
        ASSERT_TRUE(KvPreview::s_bOpenDevTalk);
        const size_t starts = talkStarts().size();
        const std::vector<FakeCall> started = FakeSdk::instance().callsOf("kv_stop_talk");
        const size_t stops = started.size();
        kvtest::takeShownMessage(messages);
        const auto endedTold = [&](int text) {
            EXPECT_FALSE(KvPreview::s_bOpenDevTalk) << "the icon is off";
            EXPECT_EQ(FakeSdk::instance().count("kv_stop_talk"), stops + 1) << "stopped on the old session";
            EXPECT_EQ(kvtest::takeShownMessage(messages), LoadStringFromID(text));
            EXPECT_EQ(talkStarts().size(), starts);
        };
        afterRefusal = [&] { endedTold(KvPreview::kMsgTalkEndedForSession); };
        whileWaiting = [&] {
            if (how != How::RefusedThenEdited)
                endedTold(KvPreview::kMsgTalkEndedForSession);
            EXPECT_EQ(talkStarts().size(), starts);
        };
        const bool again = replace(how);
        settleWorker();
        if (!again) {
            endedTold(kTalkClosed);
            sessions->logBackIn(d);
            settleWorker();
            EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
            EXPECT_EQ(talkStarts().size(), starts) << "a talk let go of does not open";
            continue;
        }
        EXPECT_TRUE(KvPreview::s_bOpenDevTalk);
        ASSERT_EQ(talkStarts().size(), starts + 1);
        EXPECT_EQ(talkStarts().back(), sessions->lastSession()) << "on the new session";
        EXPECT_EQ(kvtest::takeShownMessage(messages), LoadStringFromID(KvPreview::kMsgTalkAgain));
        // The operator's stop ends the talk on the new session.
        p.openDevTalkForDev(d);
        EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
        EXPECT_EQ(FakeSdk::instance().count("kv_stop_talk"), stops + 2);
    }
}

// One talk at a time: a talk that would open again on its device's new
// session leaves a talk the operator opened meanwhile alone (another
// window's, or the page's talk with another device), does not open, and
// says so; the talk opened meanwhile goes on.
TEST_F(NewSession, a_talk_that_would_open_again_leaves_a_talk_opened_meanwhile_alone)
{
    kvtest::OwnMessageHelper messages;
    enum class Talk { Window, Page };
    struct Case {
        const char *what;
        Talk ended;
        Talk meanwhile;
    };
    const Case cases[] = {
        {"a window's talk, another window's meanwhile", Talk::Window, Talk::Window},
        {"a window's talk, the page's with another device meanwhile", Talk::Window, Talk::Page},
        {"the page's talk, a window's meanwhile", Talk::Page, Talk::Window},
    };
    for (const Case &c : cases)
        for (const How how : {How::EndedByDevice, How::Edited, How::RefusedThenEdited}) {
            SCOPED_TRACE(std::string(c.what) + ", " + name(how));
            KvPreview &p = makePage();
            PreviewVideo *first = openLiveWindow(p, ch(101))->video();
            PreviewVideoFrame *second = p.grid()->windows()[1];
            second->setChannel(ch(201), true, true);
            settleWorker();
            ASSERT_TRUE(second->video()->isPlaying());
            if (c.ended == Talk::Window)
                first->openTalk(true);
            else
                p.openDevTalkForDev(d);
            ASSERT_TRUE(c.ended == Talk::Window ? first->isTalkOpen() : KvPreview::s_bOpenDevTalk);
            const auto otherOpen = [&] {
                return c.meanwhile == Talk::Window ? second->video()->isTalkOpen() : KvPreview::s_bOpenDevTalk;
            };
            size_t startsMeanwhile = 0;
            whileWaiting = [&] {
                if (c.meanwhile == Talk::Window)
                    second->video()->openTalk(true);
                else
                    p.openDevTalkForDev(dev(2));
                ASSERT_TRUE(otherOpen());
                startsMeanwhile = talkStarts().size();
                kvtest::takeShownMessage(messages);
            };
            ASSERT_TRUE(replace(how));
            settleWorker();
            EXPECT_EQ(talkStarts().size(), startsMeanwhile) << "nothing opens beside the talk opened meanwhile";
            if (c.ended == Talk::Window)
                EXPECT_FALSE(first->isTalkOpen());
            EXPECT_TRUE(otherOpen());
            EXPECT_EQ(PreviewVideo::m_nOpenTalk + (KvPreview::s_bOpenDevTalk ? 1 : 0), 1) << "one talk open";
            EXPECT_EQ(kvtest::takeShownMessage(messages), LoadStringFromID(PreviewVideo::kMsgTalkNotAgain));
            if (c.meanwhile == Talk::Window)
                second->video()->openTalk(true);
            else
                p.openDevTalkForDev(dev(2));
            EXPECT_FALSE(otherOpen());
            p.grid()->stopAllPreview();
            settleWorker();
            whileWaiting = [] {};
        }
    PreviewVideo::m_nOpenTalk = 0;
}

} // namespace
