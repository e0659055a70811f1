// End to end against the device role of the simulator: an entry edited in
// the plate dialog gets a file prompt and a spoken text prompt on the voice
// prompts page; both reach the device, play back from it to their end, and
// the entry carries the rows when the dialog saves.
#include "PlateTestAids.h"
#include "KvTestSupport.h"
#include "KvClientSvgPushBtn.h"
#include "PulseNullSink.h"
#include "KvFileDialog.h"
#include "KvXPComboBox.h"
#include "TimeList.h"
#include "Widget_VoicePrompts.h"
#include "Widget_VoicePrompts_set.h"
#include "Widget_VoicePrompts_upload.h"
#include "httpObj.h"
#include "kvModifyLPInfoWidget.h"

#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sstream>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kToneSeconds = 6;

// The waits cover two or three of the rows' start waits and a prompt's
// length, so they grow with the machine's load as those do.
bool wait(const std::function<bool()> &pred) { return kvtest::waitUntil(pred, kWaitMs * kvtest::machineLoadFactor()); }

class VoicePeer : public platetest::Fixture {
protected:
    void SetUp() override
    {
        platetest::Fixture::SetUp();
        // The players play into a null sink of the test's own PulseAudio
        // server: without one, what plays (or fails to) depends on the
        // audio outputs the machine happens to have.
        ASSERT_TRUE(pulse.start()) << "the test's PulseAudio server did not answer";
        ASSERT_TRUE(dir.isValid());
        logPath = dir.filePath("peer.log");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KV_VOICE_KNOBS", knobs);
        peer.setProcessEnvironment(env);
        peer.setProgram(kvtest::systemPython());
        peer.setArguments({kvtest::sourceDir() + "/devsim/http_peers.py", "device", "--log", logPath});
        peer.start();
        port = int(kvtest::readFirstLine(peer, 10000).toUInt());
        ASSERT_GT(port, 0);

        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        dev = platetest::device(16, 3);
        dev->m_realIp = dev->m_address = QStringLiteral("127.0.0.1");
        dev->m_realPort = dev->m_port = port;
        dev->m_realProtocol = 0;
        dev->m_cookie = QStringLiteral("session=5f2c1e9d");
        dev->m_token = QStringLiteral("tok-81af");
        dev->m_httpObj = new httpObj(dev.get(), dev.get());
        QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev.get(), &DeviceIteminfo::recHttpResp);

        // Long enough that a second play, a round trip to the device away,
        // finds the prompt still playing on a loaded machine.
        tone = dir.filePath("tone.mp3");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i",
                                QStringLiteral("sine=frequency=440:duration=%1").arg(kToneSeconds * kvtest::slowdown()),
                                "-codec:a", "libmp3lame", "-b:a", "32k", tone});
        ASSERT_TRUE(ffmpeg.waitForFinished(kvtest::deadlineMs(kWaitMs)));
        ASSERT_EQ(ffmpeg.exitCode(), 0);
        // A prompt that starts slowly on a loaded machine is not taken for a
        // stalled one: the start wait grows with the machine's load.
        TimeList::setPromptStartWaitMs(kvtest::programWaitMs(TimeList::kPromptStartWaitMs));
    }
    void TearDown() override
    {
        TimeList::setPromptStartWaitMs(0);
        KvFileDialog::setDialogRunner(nullptr);
        delete dev->m_httpObj;
        dev->m_httpObj = nullptr;
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        peer.kill();
        peer.waitForFinished(kvtest::deadlineMs(10000));
    }
    // The Set bodies the device logged, as "data" objects.
    QList<QJsonObject> setBodies() const
    {
        QList<QJsonObject> out;
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("voice").toString() == "/API/AlarmConfig/VoicePrompts/Set")
                out << o.value("body").toObject().value("data").toObject();
        }
        return out;
    }
    QByteArray fetch(const QString &path)
    {
        QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path))));
        wait([&] { return reply->isFinished(); });
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }
    // Plays the row's prompt and waits for its end. A prompt the player does
    // not start (now and then, on a loaded machine, GStreamer's player sits
    // prerolled at position 0 with no error) is played again by the row
    // itself; a prompt that never plays to its end fails the case.
    static bool playsToEnd(TimeList *row)
    {
        row->soundButton()->click();
        const bool ended = wait([&] { return row->player() && row->player()->mediaStatus() == QMediaPlayer::EndOfMedia; });
        if (!ended && row->player())
            ADD_FAILURE() << describe(row->player());
        return ended;
    }
    static std::string describe(QMediaPlayer *player)
    {
        std::ostringstream what;
        what << "player state " << player->state() << ", media status " << player->mediaStatus() << ", position "
             << player->position() << " of " << player->duration() << " ms, buffer " << player->bufferStatus()
             << ", error " << player->errorString().toStdString();
        return what.str();
    }

    speakertest::PulseNullSink pulse; // declared first: ends after everything that plays
    QString knobs = QStringLiteral("{}"); // how the device answers (see http_voice_peer.py)
    QTemporaryDir dir;
    QString logPath;
    QString tone;
    QProcess peer;
    int port = 0;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<DeviceIteminfo> dev;
};

TEST_F(VoicePeer, prompts_set_on_the_page_reach_the_device_play_back_and_stay_in_the_entry)
{
    // An entry of the device's database: the page names it by its stored number.
    _LICENSEPLATEINFO info;
    info.strPlate = QStringLiteral("AB12");
    kvModifyLPInfoWidget dialog(&info, dev.get(), 0, false);
    QTest::keyClicks(dialog.plateEdit(), QStringLiteral("c"));

    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        d->selectFile(tone);
        return int(QDialog::Accepted);
    });
    platetest::Runner runner;
    int items = 0;
    bool uploadDone = false;
    runner.on("Widget_VoicePrompts_upload", [&](Dialog_Base *, QWidget *content) {
        auto *up = qobject_cast<Widget_VoicePrompts_upload *>(content);
        up->uploadButton()->click();
        uploadDone = wait([&] { return up->progressBar()->value() == up->progressBar()->maximum(); });
        return -1;
    });
    runner.on("Widget_VoicePrompts_set", [&](Dialog_Base *, QWidget *content) {
        auto *item = qobject_cast<Widget_VoicePrompts_set *>(content);
        if (items++ == 0) {
            item->modeBox()->setCurrentIndex(item->modeBox()->findData("File"));
            item->importButton()->click(); // the file dialog and the upload dialog above
        } else {
            item->modeBox()->setCurrentIndex(item->modeBox()->findData("LocalText"));
            QTest::keyClicks(item->textEdit(), QStringLiteral("-Gate open"));
            item->importButton()->click();
            wait([&] { return item->removeButton()->isEnabled(); });
        }
        return -1;
    });
    QByteArray served;
    bool played0 = false;
    bool played1 = false;
    bool stoppedByPlay = false;
    runner.on("Widget_VoicePrompts", [&](Dialog_Base *, QWidget *content) {
        auto *page = qobject_cast<Widget_VoicePrompts *>(content);
        if (!wait([&] { return !page->getReply().isEmpty() && !page->rangeReply().isEmpty(); }))
            return -1;
        EXPECT_EQ(page->promptUrl(), QStringLiteral("http://127.0.0.1:%1/voice/FileName").arg(port));
        TimeList *row0 = page->rows().value(0);
        row0->changeTime(QTime(8, 0), QTime(9, 0));
        row0->setButton()->click();
        if (!wait([&] { return row0->hasAudio(); }))
            return -1;
        page->addButton()->click();
        TimeList *row1 = page->rows().value(1);
        row1->changeTime(QTime(12, 0), QTime(13, 0));
        row1->setButton()->click();
        if (!wait([&] { return row1->hasAudio(); }))
            return -1;
        // A second play while the prompt plays stops it instead of restarting.
        row0->soundButton()->click();
        stoppedByPlay = wait([&] { return row0->player() && row0->player()->state() == QMediaPlayer::PlayingState; });
        row0->soundButton()->click();
        stoppedByPlay = stoppedByPlay && wait([&] { return row0->player()->state() == QMediaPlayer::StoppedState; }) &&
                        row0->player()->mediaStatus() != QMediaPlayer::EndOfMedia;
        played0 = playsToEnd(row0);
        served = fetch("/voice/00.mp3");
        played1 = playsToEnd(row1);
        QSignalSpy done(page, &Widget_DialogBase::doneRequest);
        page->okButton()->click();
        return done.isEmpty() ? -1 : done.at(0).at(0).toInt();
    });
    dialog.promptsButton()->click();
    EXPECT_EQ(runner.classes, (QStringList{"Widget_VoicePrompts", "Widget_VoicePrompts_set",
                                           "Widget_VoicePrompts_upload", "Widget_VoicePrompts_set"}));
    EXPECT_TRUE(uploadDone);
    EXPECT_TRUE(stoppedByPlay);
    EXPECT_TRUE(played0);
    EXPECT_TRUE(played1);
    QFile file(tone);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(served, file.readAll());

    QSignalSpy saved(&dialog, &Widget_DialogBase::doneRequest);
    dialog.saveButton()->click();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(info.strPlate, "AB12C");
    EXPECT_EQ(info.VoicePromptsChn.at(0).toInt(), 0);
    EXPECT_EQ(info.VoicePromptsChn.at(1).toInt(), 1);
    EXPECT_EQ(info.VoicePromptsChn.at(2).toInt(), 255);
    EXPECT_EQ(info.VoicePromptsTm.at(0).toObject().value("StartHour").toInt(), 8);
    EXPECT_EQ(info.VoicePromptsTm.at(1).toObject().value("EndHour").toInt(), 13);
    EXPECT_EQ(info.VoicePromptsSel, (QJsonArray{1, 0, 0, 0}));

    // The device saw the packets of the file, the text and the page's end.
    ASSERT_TRUE(wait([&] {
        const QList<QJsonObject> b = setBodies();
        return !b.isEmpty() && b.last().value("command").toString() == "Exit";
    }));
    const QList<QJsonObject> bodies = setBodies();
    QList<int> packets;
    QString text;
    for (const QJsonObject &d : bodies) {
        EXPECT_EQ(d.value("control_type").toString(), "AiPlate");
        EXPECT_EQ(d.value("license_plate").toString(), "AB12");
        if (d.value("convert_mode").toString() == "File")
            packets << d.value("packet_index").toInt();
        if (d.value("convert_mode").toString() == "LocalText")
            text = d.value("text").toString();
    }
    const int count = int((file.size() + 2) / 3 * 4 + 4095) / 4096;
    ASSERT_GT(count, 1);
    QList<int> expected;
    for (int i = 0; i < count; ++i)
        expected << i;
    EXPECT_EQ(packets, expected);
    EXPECT_EQ(text, "-Gate open");
}

class RefusingVoicePeer : public VoicePeer {
protected:
    RefusingVoicePeer() { knobs = QStringLiteral(R"({"fail": {"Upload": "no_space", "Transform": ""}})"); }
};

TEST_F(RefusingVoicePeer, refused_upload_and_play_leave_the_row_without_audio_and_play_nothing)
{
    _LICENSEPLATEINFO info;
    info.pDevice = dev.get();
    // Opened as a face editor opens it: the device's replies relayed to the page.
    Widget_VoicePrompts page(&info, 1);
    QObject::connect(dev.get(), &DeviceIteminfo::sendPromptsPageRes, &page, &Widget_VoicePrompts::ParseSendJson);
    ASSERT_TRUE(wait([&] { return !page.getReply().isEmpty() && !page.rangeReply().isEmpty(); }));
    TimeList *row = page.rows().value(0);
    platetest::Runner runner;
    QString shown;
    runner.on("Widget_VoicePrompts_set", [&](Dialog_Base *, QWidget *content) {
        auto *item = qobject_cast<Widget_VoicePrompts_set *>(content);
        item->modeBox()->setCurrentIndex(item->modeBox()->findData("NetworkText"));
        item->languageBox()->setCurrentText("Chinese");
        QTest::keyClicks(item->textEdit(), QStringLiteral("closed"));
        platetest::clearMessage();
        item->importButton()->click();
        wait([&] { return !platetest::lastMessage().isEmpty() && platetest::lastMessage() != aitest::T(2295); });
        shown = platetest::lastMessage();
        return -1;
    });
    row->setButton()->click();
    EXPECT_EQ(shown, "no_space");
    EXPECT_FALSE(row->hasAudio());
    // A play the device refuses still plays the row's URL, where nothing is served.
    row->SetAudioStatus(true);
    row->soundButton()->click();
    ASSERT_TRUE(wait([&] { return row->player() != nullptr; }));
    EXPECT_TRUE(wait([&] { return row->player()->mediaStatus() == QMediaPlayer::InvalidMedia ||
                                  row->player()->error() != QMediaPlayer::NoError; }));
    const QList<QJsonObject> bodies = setBodies();
    ASSERT_GE(bodies.size(), 2);
    EXPECT_EQ(bodies.at(0).value("convert_mode").toString(), "NetworkText");
    EXPECT_EQ(bodies.at(0).value("language").toString(), "Chinese");
    EXPECT_EQ(bodies.at(0).value("control_type").toString(), "AiFace");
    EXPECT_EQ(bodies.at(1).value("command").toString(), "Transform");
    EXPECT_EQ(fetch("/voice/00.mp3"), QByteArray());
}

// The prompt files of a device whose web server stalls: the first `stalls`
// fetches get the answer's head and the start of an ID3 tag that never ends,
// a byte now and then, so that the player waits on a live connection and
// never starts; the later ones get the whole file.
class StallingPromptServer : public QObject {
public:
    explicit StallingPromptServer(int stalls) : m_stalls(stalls)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &StallingPromptServer::accept);
        connect(&m_trickle, &QTimer::timeout, this, [this] {
            for (QTcpSocket *s : m_stalled)
                if (s)
                    s->write(QByteArray(1, '\0'));
        });
        m_trickle.start(500);
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    int port() const { return m_server.serverPort(); }
    int fetches() const { return m_fetches; }
    QByteArray file;

private:
    void accept()
    {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
                request->append(s->readAll());
                if (!request->contains("\r\n\r\n") || request->startsWith("done"))
                    return;
                request->prepend("done");
                answer(s);
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }
    void answer(QTcpSocket *s)
    {
        if (++m_fetches <= m_stalls) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: 100000000\r\n\r\n");
            s->write(QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10));
            m_stalled << s;
            return;
        }
        s->write(QStringLiteral("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: %1\r\n"
                                "Connection: close\r\n\r\n").arg(file.size()).toLatin1());
        s->write(file);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QTimer m_trickle;
    QList<QPointer<QTcpSocket>> m_stalled;
    int m_stalls = 0;
    int m_fetches = 0;
};

// The device's prompt URL names the stalling server.
class StallingVoicePeer : public VoicePeer, public ::testing::WithParamInterface<int> {
protected:
    StallingVoicePeer() : prompts(GetParam())
    {
        if (prompts.listen())
            knobs = QStringLiteral(R"({"url": "http://IP:%1/voice/FileName"})").arg(prompts.port());
    }
    void SetUp() override
    {
        ASSERT_GT(prompts.port(), 0);
        VoicePeer::SetUp();
        QFile f(tone);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        prompts.file = f.readAll();
    }
    StallingPromptServer prompts;
};

// A prompt that does not start is played once more by its row and plays to
// its end; one that does not start twice is stopped and shown as failed.
TEST_P(StallingVoicePeer, a_prompt_that_does_not_start_is_played_again_once)
{
    const int stalls = GetParam();
    _LICENSEPLATEINFO info;
    info.pDevice = dev.get();
    Widget_VoicePrompts page(&info, 2);
    QObject::connect(dev.get(), &DeviceIteminfo::sendPromptsPageRes, &page, &Widget_VoicePrompts::ParseSendJson);
    ASSERT_TRUE(wait([&] { return !page.getReply().isEmpty() && !page.rangeReply().isEmpty(); }));
    TimeList *row = page.rows().value(0);
    row->SetAudioStatus(true);
    platetest::clearMessage();
    row->soundButton()->click();
    ASSERT_TRUE(wait([&] { return row->player() != nullptr && prompts.fetches() == 1; }));
    QMediaPlayer *player = row->player();
    if (stalls == 1) {
        EXPECT_TRUE(wait([&] { return player->mediaStatus() == QMediaPlayer::EndOfMedia; })) << describe(player);
        // A third fetch only when the player then sat at position 0 with
        // the prompt in (now and then on a loaded machine): that is played
        // again on its own account.
        EXPECT_GE(prompts.fetches(), 2);
        EXPECT_LE(prompts.fetches(), 3);
        EXPECT_TRUE(platetest::lastMessage().isEmpty()) << platetest::lastMessage().toStdString();
    } else {
        ASSERT_TRUE(wait([&] { return platetest::lastMessage() == aitest::T(TimeList::kPlayFailedText); }))
            << describe(player) << ", message " << platetest::lastMessage().toStdString();
        EXPECT_EQ(player->state(), QMediaPlayer::StoppedState);
        EXPECT_EQ(prompts.fetches(), 2);
    }
    // One press, one play request: the row plays again by itself.
    int plays = 0;
    for (const QJsonObject &d : setBodies())
        plays += d.value("command").toString() == "Transform" ? 1 : 0;
    EXPECT_EQ(plays, 1);
}

INSTANTIATE_TEST_SUITE_P(Stalls, StallingVoicePeer, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &p) { return p.param == 1 ? "once" : "twice"; });

} // namespace
