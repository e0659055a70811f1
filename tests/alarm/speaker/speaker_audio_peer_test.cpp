// Local tries of the alarm audio page on the workstation: QMediaPlayer and
// QTextToSpeech (flite) play into a PulseAudio null sink that the test starts
// in a temporary folder and waits for until it answers. Remote tries on a
// speaker that logged in through the speaker role of http_peers.py.
#include "PulseNullSink.h"
#include "SpeakerFixture.h"
#include "SpeakerLoginPeer.h"
#include "WrapperTestDevice.h"

#include "KvClientSvgPushBtn.h"
#include "KvComboBox.h"
#include "KvXPComboBox.h"
#include "kvAlarmSpkAudioConfig.h"

#include <QDataStream>
#include <QLineEdit>
#include <QSignalSpy>

#include <cmath>

// Drives the real audio page through its buttons and checks which try is running after each step.
// The local group really plays: generated WAV files and spoken texts go to a sink started once for
// the whole group, and the tests wait until the page reports no running try. The remote group logs
// a device in to the simulated speaker, but its play requests end in the fixture's recording
// backend, so the test itself has to signal their end. Both groups build the page after the base
// set-up and destroy it before the base tear-down.
KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using spktest::SpeakerTest;

constexpr int kSoundWaitMs = 30000;

// A mono 16-bit WAV of a 440 Hz tone.
bool writeTone(const QString &path, int milliseconds)
{
    const int rate = 16000;
    // For 600 ms this gives 16000 * 600 / 1000 = 9600 samples, so 19200 data bytes and a RIFF size
    // of 19236. Multiplying before dividing keeps lengths below one second from becoming zero.
    const int samples = rate * milliseconds / 1000;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&f);
    // WAV numbers are little-endian, whereas QDataStream writes big-endian by default. The tags go
    // through writeRawData because it adds no length prefix.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The 36 bytes besides the samples are "WAVE" (4), the fmt chunk with its header (24) and the
    // header of the data chunk (8).
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (int i = 0; i < samples; ++i)
        out << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    return true;
}

class SpeakerLocalTries : public SpeakerTest {
protected:
    static void SetUpTestSuite()
    {
        sink = new speakertest::PulseNullSink;
        // The result is kept instead of asserted here, so each test of the group reports a missing
        // server from its own SetUp.
        started = sink->start();
    }
    static void TearDownTestSuite()
    {
        delete sink;
        sink = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(started) << "the test's PulseAudio server did not answer";
        SpeakerTest::SetUp();
        ASSERT_TRUE(writeTone(tone(), 600));
        page = std::make_unique<kvAlarmSpkAudioConfig>();
        page->show();
        // Speaker-1 is online only by the fixture's setting, without a login; that is enough
        // because remote tries reach the recording backend.
        page->setCurIpSpeaker(device(9));
    }
    void TearDown() override
    {
        page.reset();
        SpeakerTest::TearDown();
    }
    QString tone() const { return speech.path() + QStringLiteral("/tone.wav"); }
    void setText(int row, const QString &text)
    {
        // The row is switched from file to text by the label in the loaded language, so this works
        // only after the base SetUp has loaded it.
        page->audioTypeBox(row)->setCurrentText(LoadStringFromID(2809));
        page->textEdit(row)->setText(text);
    }

    static speakertest::PulseNullSink *sink;
    static bool started;
    std::unique_ptr<kvAlarmSpkAudioConfig> page;
};

speakertest::PulseNullSink *SpeakerLocalTries::sink = nullptr;
bool SpeakerLocalTries::started = false;

TEST_F(SpeakerLocalTries, a_file_plays_to_its_end_one_try_at_a_time)
{
    page->fileBox(3)->setCurrentText(tone());
    page->fileBox(5)->setCurrentText(tone());
    // The spy is attached before the click so that no status change of the first try is missed.
    QSignalSpy status(page->mediaPlayer(), &QMediaPlayer::mediaStatusChanged);
    page->localButton(3)->click();
    EXPECT_EQ(page->runningLocalTry(), page->localButton(3));
    page->localButton(5)->click();
    EXPECT_EQ(page->runningLocalTry(), page->localButton(3)) << "a second try waits for the first";
    // A local and a remote try run side by side.
    page->remoteButton(5)->click();
    // The backend accepts the play and nothing reports its end, so this remote try stays on for
    // the rest of the test. That is what the later check relies on, after the local try has
    // finished.
    EXPECT_EQ(page->runningRemoteTry(), page->remoteButton(5));
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->runningLocalTry() == nullptr; }, kSoundWaitMs));
    bool reachedEnd = false;
    // The whole history is searched because EndOfMedia need not be the last status. It tells a
    // tone that played out from a try that ended on an error.
    for (const QList<QVariant> &s : status)
        reachedEnd = reachedEnd || s.at(0).value<QMediaPlayer::MediaStatus>() == QMediaPlayer::EndOfMedia;
    EXPECT_TRUE(reachedEnd) << page->mediaPlayer()->errorString().toStdString();
    EXPECT_EQ(page->runningRemoteTry(), page->remoteButton(5));
    // Now row 5 may try.
    page->localButton(5)->click();
    EXPECT_EQ(page->runningLocalTry(), page->localButton(5));
    // A second click on the button of the running try stops it at once, hence no wait before the
    // check.
    page->localButton(5)->click();
    EXPECT_EQ(page->runningLocalTry(), nullptr);
}

TEST_F(SpeakerLocalTries, a_file_that_is_no_audio_ends_its_try_instead_of_staying_on)
{
    const QString bogus = speech.path() + QStringLiteral("/notes.wav");
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("these are no samples");
    // Closing flushes the buffered text to disk before the player opens the file; the QFile object
    // itself lives until the end of the test.
    f.close();
    page->fileBox(4)->setCurrentText(bogus);
    page->localButton(4)->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->runningLocalTry() == nullptr; }, kSoundWaitMs));
    // Shows that the try ended because the player rejected the content, not because something was
    // played.
    EXPECT_EQ(page->mediaPlayer()->mediaStatus(), QMediaPlayer::InvalidMedia);
}

TEST_F(SpeakerLocalTries, a_text_is_spoken_to_its_end_and_hiding_the_page_stops_it)
{
    ASSERT_NE(page->speech(), nullptr);
    QSignalSpy states(page->speech(), &QTextToSpeech::stateChanged);
    setText(2, QStringLiteral("Motion at the gate"));
    page->localButton(2)->click();
    EXPECT_EQ(page->runningLocalTry(), page->localButton(2));
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->runningLocalTry() == nullptr; }, kSoundWaitMs));
    // Fatal on purpose: first() on an empty spy would be invalid.
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.first().at(0).value<QTextToSpeech::State>(), QTextToSpeech::Speaking);
    EXPECT_EQ(page->speech()->state(), QTextToSpeech::Ready);

    setText(2, QStringLiteral("This is a long announcement that keeps the speech engine busy for a while, "
                              "long enough for the page to be hidden before it ends."));
    states.clear();
    page->localButton(2)->click();
    // Hiding must hit a running speech, so the test first waits for the engine to start speaking.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->speech()->state() == QTextToSpeech::Speaking; }, kSoundWaitMs));
    page->hide();
    EXPECT_EQ(page->runningLocalTry(), nullptr);
    // The page gives up its try as soon as it is hidden, while the engine may report Ready only
    // later, hence the wait here and none above.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->speech()->state() == QTextToSpeech::Ready; }, kSoundWaitMs));
}

// The page's remote tries on Speaker-2, logged in through the simulator: it
// plays while the speaker is online; once the speaker is gone the try is
// refused with 2858 and nothing reaches the manager.
class SpeakerRemoteTries : public SpeakerTest {
protected:
    void SetUp() override
    {
        SpeakerTest::SetUp();
        ASSERT_TRUE(peer.start(QStringLiteral("admin"), QStringLiteral("secret")));
        // These must equal the user and password the role was started with, since the device logs
        // in with its own fields.
        device(8)->m_user = QStringLiteral("admin");
        device(8)->m_password = QStringLiteral("secret");
        page = std::make_unique<kvAlarmSpkAudioConfig>();
        page->show();
    }
    void TearDown() override
    {
        // The page goes first because it was given this device, then the session is closed while
        // the role can still answer. Both later steps also cope with a test that has already
        // stopped the role.
        page.reset();
        spktest::SpeakerLoginPeer::logout(device(8));
        peer.stop();
        SpeakerTest::TearDown();
    }

    spktest::SpeakerLoginPeer peer;
    std::unique_ptr<kvAlarmSpkAudioConfig> page;
};

TEST_F(SpeakerRemoteTries, a_logged_in_speaker_plays_and_a_speaker_gone_offline_refuses_with_2858)
{
    // login() first resets the connection status that the fixture had set to online, so being
    // online afterwards comes from the real login.
    ASSERT_TRUE(peer.login(device(8))) << "status " << device(8)->m_connectStatus << " type " << device(8)->m_devType;
    const QStringList paths = peer.paths();
    EXPECT_TRUE(paths.contains(QStringLiteral("/API/Login/DeviceInfo/Get"))) << paths.join(' ').toStdString();
    const QString wav = speech.path() + QStringLiteral("/tone.wav");
    ASSERT_TRUE(writeTone(wav, 200));
    page->setCurIpSpeaker(device(8));
    page->fileBox(1)->setCurrentText(wav);
    page->remoteButton(1)->click();
    // The recorded fields are speaker 8, id -1 in place of a channel id, the file name without its
    // folder, and a play count of 1.
    EXPECT_EQ(log.calls, QStringList{"play 8 -1 tone.wav 1"});
    EXPECT_EQ(page->runningRemoteTry(), page->remoteButton(1));
    // The backend only records the play, so the test emits the manager's status signal itself,
    // addressed to this page and speaker. With the value 100 the try ends.
    emit IPSpeakerManager::getIPSpeakerManager()->ipSpeakerStatusSig(page.get(), device(8), 100, QString(), 0, 0);
    EXPECT_EQ(page->runningRemoteTry(), nullptr);

    // The speaker goes away: the device object notices and the next try is refused.
    peer.stop();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !device(8)->isOnlineDev(); }, spktest::kSpeakerLoginWaitMs));
    // Cleared so that the checks below see only what the second click causes.
    log.calls.clear();
    spktest::clearMessage();
    page->remoteButton(1)->click();
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(2858));
    EXPECT_EQ(page->runningRemoteTry(), nullptr);
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(',').toStdString();
}

} // namespace
