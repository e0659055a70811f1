// The IP speaker manager over a recording double of the speaker library:
// which use of a speaker wins, the queue of alarm files, the library's
// reports and the manager's own (offline, object gone).
#include "RecordingIPsound.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "IPSpeakerManager.h"
#include "KvEquipmentModel.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kvspeaker;

using namespace ipsound_double;

// One emission of ipSpeakerStatusSig as the fixture's lambda stores it. The device and the last
// int of the signal are not kept. The receiver is compared by address and never dereferenced here.
struct Report {
    QObject *receiver;
    int code;
    QString text;
    int value1;
};

// Each test gets a fresh recording library, model and manager, with the speaker "Hall" (id 77)
// already in the model. Manager reports collect in reports; calls into the library are read back
// through library(), which is shared state behind a lock.
class SpeakerManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The texts are loaded just when text 1 is still empty, so a process running several tests
        // does not load them again for each one. Expected texts are looked up by id rather than
        // spelled out, so the tests do not depend on the wording.
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
        install();
        model = std::make_unique<KvEquipmentModel>();
        speaker = makeSpeaker(77, QStringLiteral("Hall"));
        model->addDeviceInfo(speaker, false);
        manager = std::make_unique<IPSpeakerManager>(model.get());
        // The manager is also the context object, so the connection ends with it. Emitter and
        // context live in the same thread, so a report emitted there is in reports as soon as the
        // manager's call returns; only what the library reports needs deliver() first.
        QObject::connect(manager.get(), &IPSpeakerManager::ipSpeakerStatusSig, manager.get(),
                         [this](QObject *r, DeviceIteminfo *, int code, QString text, int v1, int) {
                             reports.push_back(Report{r, code, text, v1});
                         });
        // The popup is reached through the global Msg(), so text left by an earlier test would
        // otherwise be read as this one's message.
        clearMessage();
    }
    void TearDown() override
    {
        // The manager goes first, while the model and the speakers it was given still exist. With
        // the speakers destroyed first, a live manager would answer each one in use with a 103
        // report. The event loop then runs once to drain what was queued, before the model and the
        // devices go.
        manager.reset();
        QCoreApplication::processEvents();
        model.reset();
        owned.clear();
        uninstall();
    }
    // owned keeps the device and the caller gets a plain pointer. Growing the vector moves the
    // unique_ptrs, not the devices, so earlier pointers stay valid. The new device is not added to
    // the model; SetUp does that for "Hall" alone.
    DeviceIteminfo *makeSpeaker(quint64 id, const QString &name)
    {
        auto dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_id = qlonglong(id);
        dev->m_name = name;
        dev->m_address = QStringLiteral("127.0.0.1");
        dev->m_user = QStringLiteral("admin");
        dev->m_password = QStringLiteral("123456");
        dev->m_devType = 1000;
        dev->m_connectStatus = 1;
        owned.push_back(std::move(dev));
        return owned.back().get();
    }
    // Delivers what the library thread queued to the GUI thread.
    static void deliver() { QCoreApplication::processEvents(); }
    // Reports on the handle lastHandle() gives, so a test that needs an earlier connection must
    // have saved its handle. A failed ASSERT leaves this helper but not the calling test.
    void libraryReports(int status, int value1 = 0)
    {
        ASSERT_TRUE(report(lastHandle(), status, value1));
        deliver();
    }
    static std::vector<std::string> playedPaths()
    {
        // The paths are copied under the lock and returned by value, so the caller compares them
        // without holding it. A test must not hold the lock itself when calling this, startCount()
        // or openCount(): std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> guard(library().lock);
        std::vector<std::string> paths;
        for (const PlayCall &p : library().plays)
            paths.push_back(p.path);
        return paths;
    }
    static size_t startCount()
    {
        std::lock_guard<std::mutex> guard(library().lock);
        return library().starts.size();
    }
    static size_t openCount()
    {
        std::lock_guard<std::mutex> guard(library().lock);
        return library().open.size();
    }
    // Files still waiting, in queue order; the one being played is not among them. The list is
    // empty both for a speaker without an entry and for an entry with nothing waiting, so tests
    // that care check entry() as well.
    QStringList pendingPaths() const
    {
        QStringList paths;
        if (const SpeakerTalkInfo *info = manager->entry(speaker))
            for (const SpeakerPlayTask &t : info->tasks)
                paths << t.filePath;
        return paths;
    }
    static QString message() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    static void clearMessage()
    {
        if (Msg()->popup())
            Msg()->popup()->textLabel()->setText(QString());
    }
    int reportsTo(QObject *r, int code) const
    {
        int n = 0;
        // Each match adds 1, as the comparison converts to int.
        for (const Report &rep : reports)
            n += rep.receiver == r && rep.code == code;
        return n;
    }

    std::vector<std::unique_ptr<DeviceIteminfo>> owned;
    std::unique_ptr<KvEquipmentModel> model;
    std::unique_ptr<IPSpeakerManager> manager;
    DeviceIteminfo *speaker = nullptr;
    std::vector<Report> reports;
    QObject windowA;
    QObject windowB;
    QString error;
};

TEST_F(SpeakerManager, three_alarm_files_during_an_intercom_leave_the_second_and_third_and_the_second_plays_first)
{
    ASSERT_TRUE(manager->startIntercom(speaker, 5, error, &windowA));
    manager->insertPlayTask(speaker, 9, QStringLiteral("/a1.wav"), 1);
    manager->insertPlayTask(speaker, 9, QStringLiteral("/a2.wav"), 2);
    manager->insertPlayTask(speaker, 9, QStringLiteral("/a3.wav"), 3);
    // Three inserts leave two waiting: the oldest, /a1.wav, is gone and the other two keep their
    // order. Nothing reaches the library while the intercom holds the speaker.
    EXPECT_EQ(pendingPaths(), (QStringList{QStringLiteral("/a2.wav"), QStringLiteral("/a3.wav")}));
    EXPECT_TRUE(playedPaths().empty());
    EXPECT_EQ(manager->entry(speaker)->playModel, IPSpeaker_Intercom);

    // Ending the intercom starts the next waiting file within the call, with no event loop run in
    // between. The occupant changes from the intercom's 5 to the alarm's 9.
    manager->stopIntercom(speaker);
    EXPECT_EQ(playedPaths(), (std::vector<std::string>{"/a2.wav"}));
    EXPECT_EQ(manager->entry(speaker)->playModel, IPSpeaker_AlarmPlay);
    EXPECT_EQ(manager->entry(speaker)->occupantId, 9);
    {
        // The inner block gives the lock back before playedPaths() below takes it again.
        std::lock_guard<std::mutex> guard(library().lock);
        EXPECT_TRUE(library().starts.back().playFile);
        EXPECT_EQ(library().plays.back().playCount, 2);
    }
    // The end of one file starts the next: /a2.wav ends and /a3.wav plays. When that ends too,
    // nothing waits and the whole entry is removed.
    libraryReports(IPSpeakerManager::StatusPlayed);
    EXPECT_EQ(playedPaths(), (std::vector<std::string>{"/a2.wav", "/a3.wav"}));
    libraryReports(IPSpeakerManager::StatusPlayed);
    EXPECT_EQ(manager->entry(speaker), nullptr);
    EXPECT_EQ(openCount(), 0u) << "every file connection is closed";
}

TEST_F(SpeakerManager, an_intercom_over_a_broadcast_tells_the_broadcasting_window_103_and_keeps_the_alarm_files)
{
    // The speaker is idle, so the first file starts at once and only the second waits. The
    // broadcast then cuts the first off without putting it back in the queue, which is why
    // /alarm2.wav is what plays after the intercom.
    manager->insertPlayTask(speaker, 9, QStringLiteral("/alarm1.wav"), 1);
    manager->insertPlayTask(speaker, 9, QStringLiteral("/alarm2.wav"), 1);
    ASSERT_TRUE(manager->startPlayAudioFile(speaker, 5, error, QStringLiteral("/voice.wav"), 3, &windowA));
    EXPECT_EQ(pendingPaths(), QStringList{QStringLiteral("/alarm2.wav")});

    ASSERT_TRUE(manager->startIntercom(speaker, 6, error, &windowB));
    ASSERT_EQ(reportsTo(&windowA, IPSpeakerManager::StatusTakenOver), 1);
    EXPECT_TRUE(reports.back().text.isEmpty());
    EXPECT_EQ(pendingPaths(), QStringList{QStringLiteral("/alarm2.wav")});
    EXPECT_TRUE(manager->querySpeakerOccupancyStatus(speaker, 6, IPSpeaker_Intercom));

    manager->stopIntercom(speaker);
    EXPECT_EQ(playedPaths().back(), "/alarm2.wav");
}

TEST_F(SpeakerManager, a_broadcast_during_an_intercom_is_refused_with_2800_and_changes_nothing)
{
    ASSERT_TRUE(manager->startIntercom(speaker, 5, error, &windowA));
    // Taken before the refused call: an unchanged count shows that the refusal comes before the
    // library is asked for a connection, and the one open connection is still the intercom's.
    const size_t starts = startCount();
    EXPECT_FALSE(manager->startPlayAudioFile(speaker, 6, error, QStringLiteral("/voice.wav"), 1, &windowB));
    EXPECT_EQ(error, LoadStringFromID(2800));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(startCount(), starts);
    EXPECT_EQ(openCount(), 1u);
    EXPECT_TRUE(manager->querySpeakerOccupancyStatus(speaker, 5, IPSpeaker_Intercom));
    EXPECT_EQ(manager->entry(speaker)->receiver.data(), &windowA);
}

TEST_F(SpeakerManager, a_second_broadcast_replaces_the_first_silently_and_a_late_report_of_the_first_is_dropped)
{
    ASSERT_TRUE(manager->startPlayAudioFile(speaker, 5, error, QStringLiteral("/one.wav"), 3, &windowA));
    // Saved now, because after the second broadcast starts lastHandle() no longer gives this
    // connection.
    void *first = lastHandle();
    // The first file ends just as the second broadcast starts: its report
    // is still queued when the connection is replaced.
    ASSERT_TRUE(report(first, IPSpeakerManager::StatusPlayed));
    ASSERT_TRUE(manager->startPlayAudioFile(speaker, 6, error, QStringLiteral("/two.wav"), 2, &windowB));
    deliver();
    EXPECT_TRUE(reports.empty()) << "neither window hears of the first broadcast's end";
    EXPECT_EQ(manager->entry(speaker)->playModel, IPSpeaker_Broadcast);
    EXPECT_EQ(manager->entry(speaker)->receiver.data(), &windowB);
    std::lock_guard<std::mutex> guard(library().lock);
    // Exactly one stop, for the replaced connection: the late report must not have stopped the
    // second one.
    EXPECT_EQ(library().stops, std::vector<void *>{first});
}

TEST_F(SpeakerManager, reports_during_a_broadcast_are_only_relayed)
{
    const struct {
        int code;
        int textId; // 0: empty text
    } cases[] = {{1, 2801}, {101, 0}, {100, 0}, {2, 2802}, {3, 2803}, {102, 2859}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        reports.clear();
        // The alarm file starts and the broadcast takes the speaker from it. An alarm play has no
        // receiver to tell, so the single report expected below can only be the library's.
        manager->insertPlayTask(speaker, 9, QStringLiteral("/alarm.wav"), 1);
        ASSERT_TRUE(manager->startPlayAudioFile(speaker, 5, error, QStringLiteral("/voice.wav"), 3, &windowA));
        void *handle = lastHandle();
        ASSERT_TRUE(report(handle, c.code, 2));
        deliver();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].receiver, &windowA);
        EXPECT_EQ(reports[0].code, c.code);
        EXPECT_EQ(reports[0].value1, 2);
        EXPECT_EQ(reports[0].text, c.textId ? LoadStringFromID(c.textId) : QString());
        ASSERT_NE(manager->entry(speaker), nullptr);
        EXPECT_EQ(manager->entry(speaker)->playModel, IPSpeaker_Broadcast);
        // The same handle is still in place, even for codes 2, 3 and 102, which end the entry
        // during alarm play. In a broadcast that decision is left to the receiver.
        EXPECT_EQ(manager->entry(speaker)->handle, handle);
        manager->clearPlayTask(speaker);
    }
}

TEST_F(SpeakerManager, a_connection_ending_during_alarm_play_drops_the_queue_with_a_message)
{
    const struct {
        int code;
        int textId;
    } cases[] = {{2, 2802}, {3, 2803}, {102, 2859}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        clearMessage();
        manager->insertPlayTask(speaker, 9, QStringLiteral("/a1.wav"), 1);
        manager->insertPlayTask(speaker, 9, QStringLiteral("/a2.wav"), 1);
        // The first file's connection ends and the second is not tried: the entry is gone and no
        // connection is open. With no window to report to, the user gets a message that starts
        // with the speaker's name.
        libraryReports(c.code);
        EXPECT_EQ(manager->entry(speaker), nullptr);
        EXPECT_EQ(openCount(), 0u);
        EXPECT_EQ(message(), QStringLiteral("Hall:") + LoadStringFromID(c.textId));
    }
    EXPECT_TRUE(reports.empty()) << "alarm plays have no receiver";
}

TEST_F(SpeakerManager, a_refused_connection_reports_its_text_and_starts_the_pending_alarm_files)
{
    const struct {
        bool broadcast;
        int textId;
    } cases[] = {{false, 2799}, {true, 2798}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.broadcast);
        // The speaker is busy (an intercom, or an alarm file) while another
        // alarm file waits.
        if (c.broadcast)
            manager->insertPlayTask(speaker, 9, QStringLiteral("/running.wav"), 1);
        else
            ASSERT_TRUE(manager->startIntercom(speaker, 5, error, &windowA));
        manager->insertPlayTask(speaker, 9, QStringLiteral("/waiting.wav"), 1);
        // Refuses one start only. The new intercom or broadcast uses it up, so the start of
        // /waiting.wav right after it succeeds.
        library().refuseStarts = 1;
        error.clear();
        const bool started =
            c.broadcast ? manager->startPlayAudioFile(speaker, 6, error, QStringLiteral("/voice.wav"), 1, &windowB)
                        : manager->startIntercom(speaker, 6, error, &windowB);
        EXPECT_FALSE(started);
        EXPECT_EQ(error, LoadStringFromID(c.textId));
        ASSERT_NE(manager->entry(speaker), nullptr);
        EXPECT_EQ(manager->entry(speaker)->playModel, IPSpeaker_AlarmPlay);
        // The alarm play must not inherit the window of the refused request, or later reports
        // would go to it.
        EXPECT_EQ(manager->entry(speaker)->receiver.data(), nullptr);
        EXPECT_EQ(playedPaths().back(), "/waiting.wav");
        // The refused broadcast's own file is not played as an alarm file.
        libraryReports(IPSpeakerManager::StatusPlayed);
        EXPECT_EQ(manager->entry(speaker), nullptr);
        for (const std::string &path : playedPaths())
            EXPECT_NE(path, "/voice.wav");
        EXPECT_EQ(openCount(), 0u);
    }
}

TEST_F(SpeakerManager, alarm_files_that_cannot_start_drop_the_entry_with_a_message)
{
    library().refuseStarts = 1;
    manager->insertPlayTask(speaker, 9, QStringLiteral("/alarm.wav"), 1);
    EXPECT_EQ(manager->entry(speaker), nullptr);
    EXPECT_EQ(message(), QStringLiteral("Hall:") + LoadStringFromID(2798));
    // A null speaker is ignored. The one start counted below is the refused one, since the library
    // double records refused starts too.
    manager->insertPlayTask(nullptr, 9, QStringLiteral("/alarm.wav"), 1);
    EXPECT_EQ(startCount(), 1u);
}

TEST_F(SpeakerManager, a_speaker_going_offline_is_reported_104_only_during_intercom_or_broadcast)
{
    const struct {
        int mode; // 0 intercom, 1 broadcast, 2 alarm play
        bool reported;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        reports.clear();
        // The previous round left the speaker offline.
        speaker->m_connectStatus = 1;
        if (c.mode == 0)
            ASSERT_TRUE(manager->startIntercom(speaker, 5, error, &windowA));
        else if (c.mode == 1)
            ASSERT_TRUE(manager->startPlayAudioFile(speaker, 5, error, QStringLiteral("/v.wav"), 1, &windowA));
        else
            manager->insertPlayTask(speaker, 9, QStringLiteral("/a.wav"), 1);
        emit model->devConnectStatusChange(77); // still online: nothing
        EXPECT_TRUE(reports.empty());
        // The signal carries just the id, so the new state must be in the device before it is
        // emitted; the emission above with state 1 shows that the manager reads it from there.
        speaker->m_connectStatus = 0;
        emit model->devConnectStatusChange(77);
        if (c.reported) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].receiver, &windowA);
            EXPECT_EQ(reports[0].code, IPSpeakerManager::StatusOffline);
            EXPECT_EQ(reports[0].text, LoadStringFromID(2858));
        } else {
            EXPECT_TRUE(reports.empty());
        }
        EXPECT_NE(manager->entry(speaker), nullptr) << "the receiver ends the use, not the manager";
        // Without an id list this ends the running use as well. An intercom left over from the
        // first round would make the broadcast of the second be refused.
        manager->clearPlayTask(speaker);
    }
}

TEST_F(SpeakerManager, a_destroyed_speaker_object_closes_its_connection_and_tells_its_window_103)
{
    DeviceIteminfo *other = makeSpeaker(78, QStringLiteral("Gate"));
    ASSERT_TRUE(manager->startPlayAudioFile(other, 5, error, QStringLiteral("/v.wav"), 1, &windowA));
    void *handle = lastHandle();
    ASSERT_TRUE(report(handle, IPSpeakerManager::StatusProgress, 1)); // queued, not yet delivered
    // Destroys the speaker made last, which is other. It was never added to the model, so the
    // manager has to notice its end without the model's help, and the 103 report arrives during
    // this call. From here on other is no more than an address to look up.
    owned.pop_back();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].receiver, &windowA);
    EXPECT_EQ(reports[0].code, IPSpeakerManager::StatusTakenOver);
    EXPECT_EQ(manager->entry(other), nullptr);
    EXPECT_EQ(openCount(), 0u);
    deliver();
    EXPECT_EQ(reports.size(), 1u) << "a report queued before the object went is dropped";
}

TEST_F(SpeakerManager, occupancy_matches_the_use_and_the_channel)
{
    // The uses combine as flags, so one call can ask about two of them. The answer is yes only if
    // the running use is among them and the channel is the occupant's: channel 9 fails on the use
    // during its alarm play, channel 8 on the channel during the intercom of 7.
    const IPSpeaker_playModels talkOrBroadcast(IPSpeaker_Intercom | IPSpeaker_Broadcast);
    EXPECT_EQ(int(talkOrBroadcast), 0x110);
    EXPECT_FALSE(manager->querySpeakerOccupancyStatus(speaker, 9, talkOrBroadcast));
    manager->insertPlayTask(speaker, 9, QStringLiteral("/a.wav"), 1);
    EXPECT_FALSE(manager->querySpeakerOccupancyStatus(speaker, 9, talkOrBroadcast));
    EXPECT_TRUE(manager->querySpeakerOccupancyStatus(speaker, 9, IPSpeaker_AlarmPlay));
    ASSERT_TRUE(manager->startIntercom(speaker, 7, error, &windowA));
    EXPECT_TRUE(manager->querySpeakerOccupancyStatus(speaker, 7, talkOrBroadcast));
    EXPECT_FALSE(manager->querySpeakerOccupancyStatus(speaker, 8, talkOrBroadcast));
}

TEST_F(SpeakerManager, the_id_list_clear_removes_only_those_channels_pending_files)
{
    ASSERT_TRUE(manager->startIntercom(speaker, 5, error, &windowA));
    manager->insertPlayTask(speaker, 1, QStringLiteral("/one.wav"), 1);
    manager->insertPlayTask(speaker, 2, QStringLiteral("/two.wav"), 1);
    // With an id list only waiting files are touched: channel 1's file goes, channel 2's stays,
    // and channel 5's intercom keeps its connection.
    manager->clearPlayTask(speaker, QList<qint64>{1});
    EXPECT_EQ(pendingPaths(), QStringList{QStringLiteral("/two.wav")});
    EXPECT_EQ(manager->entry(speaker)->playModel, IPSpeaker_Intercom);
    EXPECT_EQ(openCount(), 1u);
}

TEST_F(SpeakerManager, stopping_a_speaker_never_seen_leaves_no_entry)
{
    DeviceIteminfo *stranger = makeSpeaker(79, QStringLiteral("Yard"));
    // Each of these calls has to look the speaker up without creating an entry for it.
    manager->stopIntercom(stranger);
    manager->stopPlayAudioFile(stranger);
    manager->clearPlayTask(stranger, QList<qint64>{1});
    EXPECT_EQ(manager->entry(stranger), nullptr);
    EXPECT_EQ(startCount(), 0u);
}

TEST_F(SpeakerManager, the_library_gets_the_speakers_address_port_554_and_a_hashed_stream_path)
{
    // Set again here although makeSpeaker() uses the same value, so the digits expected in the
    // path below stay next to the password they come from.
    speaker->m_password = QStringLiteral("123456");
    ASSERT_TRUE(manager->startIntercom(speaker, 5, error, &windowA));
    // Held to the end of the test because call refers into the library's own list.
    std::lock_guard<std::mutex> guard(library().lock);
    const StartCall &call = library().starts.back();
    EXPECT_EQ(call.address, "127.0.0.1");
    EXPECT_EQ(call.port, "554");
    EXPECT_EQ(call.user, "admin");
    EXPECT_EQ(call.password, "123456");
    EXPECT_FALSE(call.playFile);
    EXPECT_EQ(call.url, "/MainStream?username=admin&password=e14fcd72fc01736928c70c08a0328de5");
}

TEST_F(SpeakerManager, the_stream_path_carries_32_lower_case_hex_digits_for_any_password)
{
    const QRegularExpression form(QStringLiteral("^/MainStream\\?username=admin&password=[0-9a-f]{32}$"));
    // Plain, non-ASCII and empty passwords all give the same form; an empty one still yields 32
    // digits and not an empty field.
    for (const QString &password : {QStringLiteral("Secret!"), QStringLiteral("密码"), QString()})
        EXPECT_TRUE(form.match(IPSpeakerManager::streamPath(QStringLiteral("admin"), password)).hasMatch());
    EXPECT_EQ(IPSpeakerManager::streamPath(QStringLiteral("admin"), QString()),
              QStringLiteral("/MainStream?username=admin&password=d47674ac2c7e54972b55dccb0338e717"));
}

TEST_F(SpeakerManager, the_manager_closes_every_open_connection_when_it_goes)
{
    DeviceIteminfo *other = makeSpeaker(78, QStringLiteral("Gate"));
    ASSERT_TRUE(manager->startIntercom(speaker, 5, error, &windowA));
    ASSERT_TRUE(manager->startPlayAudioFile(other, 6, error, QStringLiteral("/v.wav"), -1, &windowB));
    EXPECT_EQ(openCount(), 2u);
    // Both kinds of connection, intercom and file, are closed inside the destructor, before any
    // event is processed. TearDown then finds the manager already empty, which does no harm.
    manager.reset();
    EXPECT_EQ(openCount(), 0u);
}

} // namespace
